// The shipped art: every sprite the tables, rows and screens ask for exists, every drawing keeps to
// what the engine's SVG reader understands, and each one rasterises through the real renderer to
// something visible. Set PULSEGYM_ART_SHEET=<file.png> to also write a contact sheet of the art.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/res/Resources.h"
#include "engine/res/Sprite.h"
#include "game/assets/ObjectPool.h"
#include "game/tables/ExercisesType.h"
#include "game/tables/GroupUpgradeType.h"
#include "game/tables/RefGift.h"
#include "game/tables/RefPersonData.h"
#include "game/tables/RefSign.h"
#include "game/tables/RefSpin.h"
#include "support/GameRunFixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(PULSEGYM_SOURCE_DIR);
const fs::path kResources = kSourceRoot / "resources";
const std::vector<std::string> kArtAtlases = {"Common", "Exercise", "Upgrade", "People", "Big"};

// Sprites of the atlas "Common" that code asks for by a fixed name (row and pop-up buttons, the
// boost offers, the flying coin and diamond).
const std::vector<std::string> kCommonNamedByCode = {
    "btn_02", "btn_02_grey", "btn_06", "btn_06_grey", "Bonus_1B", "Bonus_2B", "Bonus_3B", "Coin", "Diamond"};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ArtFile {
  std::string atlas;
  std::string name;
  fs::path file;
};

std::vector<ArtFile> ArtOf(const std::vector<std::string>& atlases) {
  std::vector<ArtFile> art;
  for (const std::string& atlas : atlases) {
    const fs::path folder = kResources / "Atlas" / atlas;
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".svg")
        art.push_back({atlas, entry.path().stem().string(), entry.path()});
    }
  }
  std::sort(art.begin(), art.end(), [](const ArtFile& a, const ArtFile& b) {
    return std::tie(a.atlas, a.name) < std::tie(b.atlas, b.name);
  });
  return art;
}

// The interface atlases this guide lists.
std::vector<ArtFile> InterfaceArt() {
  return ArtOf(kArtAtlases);
}

// Every atlas folder, the gym's and the effects' too: all of it goes through the same reader.
std::vector<ArtFile> AllArt() {
  std::vector<std::string> atlases;
  for (const auto& entry : fs::directory_iterator(kResources / "Atlas")) {
    if (entry.is_directory()) atlases.push_back(entry.path().filename().string());
  }
  return ArtOf(atlases);
}

// "Atlas/Name" pairs of the sprite tables in docs/ART.md (rows beginning with | `Atlas/Name` |).
std::set<std::string> DocumentedSprites() {
  std::set<std::string> names;
  const std::string doc = ReadFile(kSourceRoot / "docs/ART.md");
  const std::regex row(R"(\| `([A-Za-z]+/[A-Za-z0-9_]+)` \|)");
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), row); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

// What the reader silently drops or gets wrong; a drawing using it would look different in game.
std::vector<std::string> FormatProblems(const std::string& svg) {
  std::vector<std::string> problems;
  const std::regex root(R"re(<svg[^>]*\bviewBox="0 0 ([0-9.]+) ([0-9.]+)"[^>]*>)re");
  std::smatch m;
  if (!std::regex_search(svg, m, root)) {
    problems.push_back("the root element has no viewBox \"0 0 W H\"");
  } else {
    const std::string head = m[0];
    if (head.find("width=\"" + m[1].str() + "\"") == std::string::npos ||
        head.find("height=\"" + m[2].str() + "\"") == std::string::npos)
      problems.push_back("width and height differ from the viewBox");
  }
  for (const char* unsupported : {"<text", "<use", "<symbol", "<image", "<style", "<clipPath", "<mask",
                                  "<filter", "<pattern", "class=", "href="}) {
    if (svg.find(unsupported) != std::string::npos) problems.push_back(std::string("uses ") + unsupported);
  }
  const std::regex gradient(R"(<(linear|radial)Gradient[^>]*>)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), gradient); it != std::sregex_iterator(); ++it) {
    if (it->str().find("gradientUnits=\"userSpaceOnUse\"") == std::string::npos)
      problems.push_back("a gradient without gradientUnits=\"userSpaceOnUse\"");
  }
  return problems;
}

// Every string field whose key names a sprite, in every template of the resources.
std::vector<std::pair<fs::path, std::string>> TemplateSpriteReferences() {
  std::vector<std::pair<fs::path, std::string>> refs;
  const std::regex field(R"re("[A-Za-z]*[Ss]prite"\s*:\s*"([^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(kResources)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    const std::string text = ReadFile(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator(); ++it)
      refs.emplace_back(entry.path(), (*it)[1]);
  }
  return refs;
}

class ArtTest : public GameRunFixture {
 protected:
  void SetUp() override {
    engine::Resources::SetRoot(kResources);
    GameRunFixture::SetUp();
  }

  // Looks the sprite up the way the rows and windows do; false, with the pool's log line, when
  // it is missing.
  static bool Exists(const std::string& atlas, const std::string& name) {
    return ObjectPool::GetSprite(atlas, name) != nullptr;
  }
};

TEST_F(ArtTest, EverySpriteTheTablesAndScreensNameExists) {
  Boot(1);
  std::vector<std::pair<std::string, std::string>> wanted;
  for (const std::string& name : kCommonNamedByCode) wanted.emplace_back("Common", name);
  for (const RefSign& r : RefSign::cacheMap.Values()) wanted.emplace_back("Common", r.ImgName);
  for (const RefGift& r : RefGift::cacheMap.Values()) wanted.emplace_back("Common", r.ImgName);
  for (const RefSpin& r : RefSpin::cacheMap.Values()) wanted.emplace_back("Common", r.ImgName);
  for (std::string_view name : EnumTraits<ExercisesType>::names)
    wanted.emplace_back("Exercise", std::string(name));
  for (std::string_view name : EnumTraits<GroupUpgradeType>::names)
    wanted.emplace_back("Upgrade", std::string(name));
  std::set<std::string> portraits;
  for (const RefPersonData& p : RefPersonData::cacheMap.Values()) {
    wanted.emplace_back("People", p.ImageName);
    wanted.emplace_back("Big", p.ImageName + "C");
    portraits.insert(p.ImageName);
  }
  EXPECT_EQ(portraits.size(), RefPersonData::cacheMap.size()) << "two people share a portrait";

  for (const auto& [atlas, name] : wanted) EXPECT_TRUE(Exists(atlas, name)) << atlas << "/" << name;
}

TEST_F(ArtTest, EverySpriteATemplateNamesExists) {
  for (const auto& [file, name] : TemplateSpriteReferences()) {
    const std::string path = name.starts_with("Atlas/") ? name : "Atlas/" + name;
    EXPECT_NE(engine::Resources::LoadSprite(path), nullptr)
        << fs::relative(file, kResources) << " names " << name;
  }
}

TEST_F(ArtTest, TheArtGuideListsExactlyTheShippedSprites) {
  std::set<std::string> shipped;
  for (const ArtFile& art : InterfaceArt()) shipped.insert(art.atlas + "/" + art.name);
  const std::set<std::string> documented = DocumentedSprites();
  for (const std::string& name : documented)
    EXPECT_TRUE(shipped.contains(name)) << name << " is listed but not drawn";
  for (const std::string& name : shipped)
    EXPECT_TRUE(documented.contains(name)) << name << " is drawn but not listed";
}

TEST_F(ArtTest, EveryDrawingKeepsToWhatTheSvgReaderKnows) {
  const std::vector<ArtFile> art = AllArt();
  ASSERT_FALSE(art.empty());
  for (const ArtFile& a : art) {
    for (const std::string& problem : FormatProblems(ReadFile(a.file)))
      ADD_FAILURE() << a.atlas << "/" << a.name << ": " << problem;
  }
}

// One cell of the sheet per sprite, kept to its aspect; completion pictures get larger cells.
// Cells shrink until the whole sheet fits one reference screen.
struct Cell {
  const engine::Sprite* sprite;
  engine::Rect box;
};

std::vector<Cell> LayOut(const std::vector<const engine::Sprite*>& sprites, float cellScale) {
  constexpr float kWidth = 1080.0f;
  constexpr float kTop = 1910.0f;
  std::vector<Cell> cells;
  float x = 10.0f;
  float y = kTop;
  float rowHeight = 0.0f;
  for (const engine::Sprite* sprite : sprites) {
    const bool big = sprite->path.starts_with("Atlas/Big/");
    const float cellW = (big ? 260.0f : 116.0f) * cellScale;
    const float cellH = (big ? 330.0f : 116.0f) * cellScale;
    if (x + cellW > kWidth) {
      x = 10.0f;
      y -= rowHeight + 2.0f;
      rowHeight = 0.0f;
    }
    const float scale = std::min({(cellW - 10.0f) / sprite->size.x, (cellH - 10.0f) / sprite->size.y, 1.0f});
    const engine::Vec2 size{sprite->size.x * scale, sprite->size.y * scale};
    cells.push_back(
        {sprite, engine::Rect{x + (cellW - size.x) / 2, y - cellH + (cellH - size.y) / 2, size.x, size.y}});
    x += cellW + 2.0f;
    rowHeight = std::max(rowHeight, cellH);
  }
  if (y - rowHeight < 0.0f && cellScale > 0.3f) return LayOut(sprites, cellScale * 0.9f);
  return cells;
}

void Draw(engine::DrawList& list, const engine::Sprite* sprite, const engine::Rect& r, engine::Color color) {
  list.AddQuad(sprite, {r.width, r.height}, {r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, color);
}

// The sprite fitted into a 400-pixel box, as large as the art is usually shown.
engine::Rect ProbeBox(const engine::Sprite* sprite) {
  const float scale = 400.0f / std::max(sprite->size.x, sprite->size.y);
  return {40.0f, 40.0f, std::max(4.0f, sprite->size.x * scale), std::max(4.0f, sprite->size.y * scale)};
}

void WriteContactSheet(engine::SdlRenderer& renderer, const std::vector<const engine::Sprite*>& sprites,
                       const char* file) {
  engine::DrawList list;
  list.background = engine::Color{0.60f, 0.65f, 0.73f, 1.0f};
  for (const Cell& cell : LayOut(sprites, 1.0f)) {
    const engine::Rect back{cell.box.x - 4, cell.box.y - 4, cell.box.width + 8, cell.box.height + 8};
    Draw(list, nullptr, back, engine::Color{0.92f, 0.95f, 1.0f, 1.0f});
    Draw(list, cell.sprite, cell.box, engine::Color::White());
  }
  renderer.Draw(list);
  EXPECT_TRUE(renderer.SaveScreenshot(file)) << file;
}

TEST_F(ArtTest, EveryDrawingRasterisesToSomethingVisible) {
  std::vector<const engine::Sprite*> sprites;
  for (const ArtFile& a : AllArt()) {
    const engine::Sprite* sprite = engine::Resources::LoadSprite("Atlas/" + a.atlas + "/" + a.name);
    ASSERT_NE(sprite, nullptr) << a.atlas << "/" << a.name;
    EXPECT_GT(sprite->size.x, 0.0f);
    EXPECT_GT(sprite->size.y, 0.0f);
    sprites.push_back(sprite);
  }
  auto renderer = engine::SdlRenderer::Offscreen(1080, 1920);
  ASSERT_NE(renderer, nullptr);

  // A backdrop no drawing uses, so any pixel that differs was painted by the sprite (even a faint
  // shadow moves a channel by more than a few steps).
  const engine::Color backdrop{0.55f, 0.0f, 0.55f, 1.0f};
  for (const engine::Sprite* sprite : sprites) {
    const engine::Rect box = ProbeBox(sprite);
    engine::DrawList list;
    list.background = backdrop;
    Draw(list, sprite, box, engine::Color::White());
    renderer->Draw(list);
    const engine::Pixels pixels = renderer->ReadPixels();
    ASSERT_FALSE(pixels.Empty());
    int painted = 0;
    const int x0 = static_cast<int>(box.x);
    const int y0 = pixels.height - static_cast<int>(box.y + box.height);
    for (int y = y0; y < y0 + static_cast<int>(box.height); ++y) {
      for (int x = x0; x < x0 + static_cast<int>(box.width); ++x) {
        const engine::Pixels::Rgba c = pixels.At(x, y);
        if (std::abs(c.r - 140) > 6 || c.g > 6 || std::abs(c.b - 140) > 6) ++painted;
      }
    }
    EXPECT_GT(painted, 20) << sprite->path << " drew nothing";
  }
  EXPECT_EQ(log_.Count("sprite could not be drawn"), 0u);

  if (const char* sheet = std::getenv("PULSEGYM_ART_SHEET"); sheet && *sheet)
    WriteContactSheet(*renderer, sprites, sheet);
}

}  // namespace
