#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/res/Resources.h"
#include "engine/res/Template.h"
#include "game/screens/EffectWindow.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(PULSEGYM_SOURCE_DIR) / "resources";

// Resource paths (relative, without extension) of every template the game ships.
std::vector<std::string> ShippedTemplates() {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(kResources)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    fs::path relative = fs::relative(entry.path(), kResources);
    relative.replace_extension();
    paths.push_back(relative.generic_string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The window classes whose templates ship under ui/ as Win_<class>.
std::vector<std::string> ShippedWindows() {
  std::vector<std::string> windows;
  for (const std::string& path : ShippedTemplates()) {
    const std::string prefix = "ui/Win_";
    if (path.rfind(prefix, 0) == 0) windows.push_back(path.substr(prefix.size()));
  }
  return windows;
}

std::string Problems(const engine::LogCapture& log) {
  std::string lines;
  for (const engine::LogLine& line : log.Lines()) {
    if (line.level == engine::LogLevel::Error || line.level == engine::LogLevel::Warning)
      lines += line.text + "\n";
  }
  return lines;
}

class ShippedTemplatesTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    if (HasFatalFailure()) return;
    engine::Resources::SetRoot(kResources);
  }
};

// A broken template shows up as a missing control, sprite, component or field in the log; a
// shipped one must come up clean, in a running game where every component type is known.
TEST_F(ShippedTemplatesTest, EveryTemplateInstantiatesWithoutAProblemLine) {
  Boot(5);
  const std::size_t before = log_.Lines().size();
  const std::vector<std::string> templates = ShippedTemplates();
  ASSERT_GT(templates.size(), 10u);
  for (const std::string& path : templates) {
    SCOPED_TRACE(path);
    const engine::Template* shipped = engine::Resources::LoadTemplate(path);
    ASSERT_NE(shipped, nullptr);
    engine::GameObject* object = shipped->Instantiate();
    ASSERT_NE(object, nullptr);
    Host().Frames(2);
    engine::DestroyImmediate(object);
  }
  std::string problems;
  for (std::size_t i = before; i < log_.Lines().size(); ++i) {
    const engine::LogLine& line = log_.Lines()[i];
    if (line.level == engine::LogLevel::Error || line.level == engine::LogLevel::Warning)
      problems += line.text + "\n";
  }
  EXPECT_EQ(problems, "");
}

TEST_F(ShippedTemplatesTest, EveryShippedWindowOpensHeadless) {
  Boot(5);
  const std::vector<std::string> windows = ShippedWindows();
  ASSERT_FALSE(windows.empty());
  for (const std::string& name : windows) {
    SCOPED_TRACE(name);
    if (name == "EffectWindow") {
      // The touch-effect layer is put up by start-up itself and never listed among open windows.
      EXPECT_NE(EffectWindow::Instance(), nullptr);
      continue;
    }
    WindowMgr::Instance().OpenWindow(name);
    Host().Advance(1.0);
    EXPECT_TRUE(WindowMgr::Instance().IsOpen(name));
  }
  EXPECT_EQ(Problems(log_), "");
}

}  // namespace
