#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "game/windows/BaseWindow.h"
#include "game/windows/BaseWindowWrapper.h"
#include "game/windows/WindowMgr.h"
#include "support/ShippedResources.h"

// A window that writes down every hook it receives, for checking their order.
class RecordingWindow : public BaseWindow {
 public:
  std::vector<std::string> calls;

  void InitCtrl() override { calls.push_back("InitCtrl"); }
  void OnPreOpen() override { calls.push_back("OnPreOpen"); }
  void InitMsg() override { calls.push_back(gameObject()->activeSelf() ? "InitMsg(shown)" : "InitMsg"); }
  void InitBtn() override { calls.push_back("InitBtn"); }
  void OnOpen() override { calls.push_back("OnOpen"); }
  void ClearMsg() override { calls.push_back("ClearMsg"); }
  void OnPreClose() override { calls.push_back("OnPreClose"); }
  void OnClose() override {
    calls.push_back("OnClose");
    BaseWindow::OnClose();
  }
};

// A screen class as the game writes them, reached through Instance().
class ProbeWindow : public BaseWindowWrapper<ProbeWindow> {};

// A run with its own resource folder, so each test writes exactly the window templates it needs.
// The mask and close-on-empty templates are the shipped ones.
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot_ = ShippedResources();
    root_ =
        std::filesystem::path(::testing::TempDir()) /
        ("pulsegym_windows_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "ui" / "Prefab");
    const std::filesystem::path shipped =
        std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources" / "ui" / "Prefab";
    for (const char* name : {"WindowMask.json", "WindowClose.json"}) {
      std::filesystem::copy_file(shipped / name, root_ / "ui" / "Prefab" / name);
    }
    engine::Resources::SetRoot(root_);
    engine::ComponentRegistry::Register<RecordingWindow>("RecordingWindow");
    ProbeWindow::RegisterWindowType();
    app_.BeginRun();
  }

  void TearDown() override {
    app_.EndRun();
    engine::Time::SetTimeScale(1.0f);
    engine::Resources::SetRoot(previousRoot_);
    std::filesystem::remove_all(root_);
  }

  // "ui/Win_<name>" with a WindowInfo of the given fields (JSON members), the window script and the
  // given children (JSON objects; by default one empty "Content").
  void WriteWindow(const std::string& name, const std::string& infoFields,
                   const std::string& script = "RecordingWindow",
                   const std::string& children = R"({"name": "Content"})") {
    std::ofstream out(root_ / "ui" / ("Win_" + name + ".json"));
    out << R"({"name": "Win_)" << name
        << R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},)"
        << R"("components": [{"type": "WindowInfo")" << (infoFields.empty() ? "" : ", ") << infoFields << "}";
    if (!script.empty()) out << R"(, {"type": ")" << script << R"("})";
    out << R"(], "children": [)" << children << "]}";
  }

  RecordingWindow* Window(const std::string& name) {
    return dynamic_cast<RecordingWindow*>(WindowMgr::Instance().GetWindow(name));
  }

  // Real seconds in frames of 1/60 s, whatever the time scale.
  void Play(double seconds) { app_.Advance(seconds); }

  engine::LogCapture log_;
  engine::Application app_;
  std::filesystem::path root_;
  std::filesystem::path previousRoot_;
};
