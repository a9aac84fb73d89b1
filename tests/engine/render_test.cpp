#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLayout.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/render/sdl/SdlSpriteCache.h"
#include "engine/res/Resources.h"
#include "engine/res/Sprite.h"
#include "engine/res/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenComposer.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiRoot.h"

using engine::Pixels;

namespace {

namespace fs = std::filesystem;

const fs::path kFixtureRoot = fs::path(PULSEGYM_SOURCE_DIR) / "tests/data/resources";
const fs::path kShippedRoot = fs::path(PULSEGYM_SOURCE_DIR) / "resources";

// A screen of every kind of thing a window shows: a backdrop, a plain image, a sprite button with
// a label, a title, and a list of rows inside a clipped scroll view (rows past the view hidden).
constexpr const char* kProbeScreen = R"json({
  "name": "RenderProbe",
  "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
  "children": [
    { "name": "Backdrop",
      "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
      "components": [ { "type": "Image", "color": "203040FF" } ] },
    { "name": "Badge",
      "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "anchoredPosition": [100, 1600], "sizeDelta": [200, 200] },
      "components": [ { "type": "Image", "color": "E02020FF" } ] },
    { "name": "Title",
      "rect": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                "anchoredPosition": [0, -400], "sizeDelta": [0, 160] },
      "components": [ { "type": "Text", "text": "PULSE GYM", "fontSize": 120, "color": "FFFFFFFF",
                        "align": "center" } ] },
    { "name": "Btn",
      "rect": { "anchoredPosition": [0, 240], "sizeDelta": [480, 192] },
      "components": [ { "type": "Image", "sprite": "Common/btn_02" }, { "type": "Button" } ],
      "children": [
        { "name": "Label",
          "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          "components": [ { "type": "Text", "text": "TRAIN", "fontSize": 64, "color": "FFFFFFFF",
                            "align": "center" } ] } ] },
    { "name": "List",
      "rect": { "anchoredPosition": [0, -360], "sizeDelta": [800, 600] },
      "components": [ { "type": "Image", "color": "101010FF" }, { "type": "RectMask2D" },
                      { "type": "ScrollRect", "content": "Content" } ],
      "children": [
        { "name": "Content",
          "rect": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 1500] },
          "components": [ { "type": "VerticalLayoutGroup", "spacing": 20, "childForceExpandHeight": false } ],
          "children": [
            { "name": "Row0", "rect": { "sizeDelta": [800, 130] },
              "components": [ { "type": "Image", "color": "F0C020FF" } ] },
            { "name": "Row1", "rect": { "sizeDelta": [800, 130] },
              "components": [ { "type": "Image", "color": "F0C020FF" } ] },
            { "name": "Row2", "rect": { "sizeDelta": [800, 130] },
              "components": [ { "type": "Image", "color": "F0C020FF" } ] },
            { "name": "Row3", "rect": { "sizeDelta": [800, 130] },
              "components": [ { "type": "Image", "color": "F0C020FF" } ] },
            { "name": "Row4", "rect": { "sizeDelta": [800, 130] },
              "components": [ { "type": "Image", "color": "F0C020FF" } ] },
            { "name": "Row5", "rect": { "sizeDelta": [800, 130] },
              "components": [ { "type": "Image", "color": "F0C020FF" } ] },
            { "name": "Row6", "rect": { "sizeDelta": [800, 130] },
              "components": [ { "type": "Image", "color": "F0C020FF" } ] } ] } ] }
  ]
})json";

// Reference pixels (origin bottom-left) to the pixels of a 540x960 output (origin top-left).
Pixels::Rgba At(const Pixels& p, float referenceX, float referenceY) {
  return p.At(static_cast<int>(referenceX * 0.5f), static_cast<int>((1920.0f - referenceY) * 0.5f));
}

bool Near(Pixels::Rgba c, int r, int g, int b, int tolerance = 12) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

std::string Describe(Pixels::Rgba c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Resources::SetRoot(kFixtureRoot);
    engine::RegisterUiComponents();
    app_.BeginRun();
    shot_ = fs::temp_directory_path() / ("pulsegym-render-" + std::to_string(::getpid()) + ".png");
  }
  void TearDown() override {
    app_.EndRun();
    engine::Resources::SetRoot(kShippedRoot);
    std::error_code ec;
    fs::remove(shot_, ec);
  }

  engine::GameObject* ShowProbe() {
    auto tmpl = engine::Template::Parse(kProbeScreen, "RenderProbe");
    if (!tmpl) return nullptr;
    templates_.push_back(std::move(tmpl));
    return templates_.back()->Instantiate(
        engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal)->transform());
  }

  void Draw(engine::SdlRenderer& renderer) {
    engine::DrawList list;
    engine::ScreenComposer::Compose(app_.GetScene(), list);
    renderer.Draw(list);
  }

  engine::LogCapture log_;
  engine::Application app_;
  std::vector<std::unique_ptr<engine::Template>> templates_;
  fs::path shot_;
};

TEST_F(RenderTest, AScreenOfImagesTextsAButtonAndAListRendersOffScreenToAPng) {
  ASSERT_TRUE(ShowProbe());
  auto renderer = engine::SdlRenderer::Offscreen(540, 960);
  ASSERT_TRUE(renderer);
  Draw(*renderer);
  ASSERT_TRUE(renderer->SaveScreenshot(shot_));
  const Pixels png = engine::Screenshot::ReadPng(shot_);
  ASSERT_EQ(png.width, 540);
  ASSERT_EQ(png.height, 960);
  EXPECT_TRUE(png.data == renderer->ReadPixels().data) << "the file holds what was drawn";

  EXPECT_TRUE(Near(At(png, 20, 20), 0x20, 0x30, 0x40)) << Describe(At(png, 20, 20));
  EXPECT_TRUE(Near(At(png, 200, 1700), 0xE0, 0x20, 0x20)) << Describe(At(png, 200, 1700));
  // The button's sprite (#3cb371), left of its label.
  EXPECT_TRUE(Near(At(png, 340, 1200), 0x3C, 0xB3, 0x71)) << Describe(At(png, 340, 1200));
  // The first rows of the list show; the list's own backdrop shows between them; nothing of the
  // rows below the view spills out.
  EXPECT_TRUE(Near(At(png, 540, 830), 0xF0, 0xC0, 0x20)) << Describe(At(png, 540, 830));
  EXPECT_TRUE(Near(At(png, 540, 760), 0x10, 0x10, 0x10)) << Describe(At(png, 540, 760));
  EXPECT_TRUE(Near(At(png, 540, 280), 0x20, 0x30, 0x40)) << Describe(At(png, 540, 280));

  // The texts left light pixels in their boxes (a font from the system's packages).
  int light = 0;
  for (int y = 200; y < 280; ++y) {
    for (int x = 0; x < 540; ++x) {
      const Pixels::Rgba c = png.At(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++light;
    }
  }
  EXPECT_GT(light, 500) << "the title was not drawn";
  EXPECT_GT(renderer->CachedTextLines(), 0u);
}

// A sprite stretched over most of the screen (a pop-up's panel) fills its whole rectangle off
// screen too, upright or turned: no stray corners or strips where the backdrop shows through.
TEST_F(RenderTest, AScreenSizedPanelFillsItsRectangleOffScreen) {
  struct Case {
    float rotation;
    int left, right, bottom, top;  // output pixels that must show the panel
  };
  for (const Case& c : {Case{0.0f, 140, 940, 300, 1620}, Case{5.0f, 300, 780, 500, 1420}}) {
    SCOPED_TRACE(c.rotation);
    engine::GameObject* go = engine::GameObject::Create(
        "Panel", engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal)->transform());
    go->transform()->sizeDelta = {960, 1500};
    go->transform()->localRotation = c.rotation;
    auto* image = go->AddComponent<engine::Image>();
    image->sprite = engine::Resources::LoadSprite("Atlas/Common/btn_02");
    ASSERT_NE(image->sprite, nullptr);
    auto renderer = engine::SdlRenderer::Offscreen(1080, 1920);
    ASSERT_TRUE(renderer);
    Draw(*renderer);
    const Pixels pixels = renderer->ReadPixels();
    ASSERT_EQ(pixels.width, 1080);
    int wrong = 0;
    for (int y = c.bottom; y <= c.top; y += 20) {
      for (int x = c.left; x <= c.right; x += 20) {
        if (!Near(pixels.At(x, y), 0x3C, 0xB3, 0x71)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    engine::DestroyImmediate(go);
  }
}

TEST_F(RenderTest, SpritesAreRasterisedPerDrawnSizeAndTextLinesAreReused) {
  engine::GameObject* probe = ShowProbe();
  ASSERT_TRUE(probe);
  auto renderer = engine::SdlRenderer::Offscreen(540, 960);
  ASSERT_TRUE(renderer);
  Draw(*renderer);
  Draw(*renderer);
  EXPECT_EQ(renderer->CachedSprites(), 1u);
  const std::size_t lines = renderer->CachedTextLines();
  // Twice the size needs a raster of its own; the old one stays for when it shrinks back.
  probe->transform()->Find("Btn")->sizeDelta = {960, 384};
  Draw(*renderer);
  EXPECT_EQ(renderer->CachedSprites(), 2u);
  EXPECT_EQ(renderer->CachedTextLines(), lines);

  struct Case {
    engine::Vec2 drawn;
    engine::Vec2 natural;
    int width;
    int height;
  };
  // Sizes round up to steps of half an octave. The raster keeps the sprite's own aspect at the
  // scale that fits the drawn size, so stretched draws of one scale share a raster; without a
  // natural size the drawn aspect is kept.
  const Case cases[] = {
      {{240, 96}, {240, 96}, 256, 102}, {{250, 100}, {240, 96}, 256, 102},
      {{96, 240}, {96, 240}, 102, 256}, {{1, 1}, {240, 96}, 8, 3},
      {{240, 30}, {240, 96}, 91, 36},   {{240, 40}, {240, 96}, 128, 51},
      {{240, 48}, {240, 96}, 128, 51},  {{96, 240}, {240, 96}, 128, 51},
      {{96, 240}, {}, 102, 256},        {{2000, 216}, {5550, 600}, 2048, 221},
  };
  for (const Case& c : cases) {
    int w = 0;
    int h = 0;
    engine::SdlSpriteCache::RasterSize(c.drawn, c.natural, w, h);
    EXPECT_EQ(w, c.width) << c.drawn.x << "x" << c.drawn.y << " of " << c.natural.x << "x" << c.natural.y;
    EXPECT_EQ(h, c.height) << c.drawn.x << "x" << c.drawn.y << " of " << c.natural.x << "x" << c.natural.y;
  }
}

// Texts are laid out once and the layout kept while the text and its box stay the same. A text
// that moves, changes alignment, size, wrapping, spacing, outline or words draws exactly as a
// renderer that lays it out afresh draws it, and a counter that changes every frame keeps a
// bounded number of layouts and lines while what it draws stays right.
TEST_F(RenderTest, KeptTextLayoutsDrawAsTextsLaidOutAfresh) {
  const auto listOf = [](const std::vector<engine::TextRun>& runs) {
    engine::DrawList list;
    list.background = {0.1f, 0.1f, 0.2f, 1};
    for (const engine::TextRun& run : runs) list.AddText(run);
    return list;
  };
  engine::TextRun base;
  base.text = "Squats with a long label that wraps";
  base.fontSize = 56;
  base.color = {1, 1, 1, 1};
  base.box = {100, 1200, 600, 300};
  base.alignment = engine::TextAnchor::UpperLeft;
  const auto with = [&base](auto change) {
    engine::TextRun run = base;
    change(run);
    return run;
  };
  struct Case {
    const char* what;
    engine::TextRun run;
  };
  const Case cases[] = {
      {"as it was", base},
      {"moved", with([](engine::TextRun& r) {
         r.box.x += 37.5f;
         r.box.y -= 120;
       })},
      {"moved across only", with([](engine::TextRun& r) { r.box.x += 40; })},
      {"moved down only", with([](engine::TextRun& r) { r.box.y -= 40; })},
      {"narrower", with([](engine::TextRun& r) { r.box.width = 300; })},
      {"centred", with([](engine::TextRun& r) { r.alignment = engine::TextAnchor::MiddleCenter; })},
      {"right below", with([](engine::TextRun& r) { r.alignment = engine::TextAnchor::LowerRight; })},
      {"grown", with([](engine::TextRun& r) { r.scale = 1.3f; })},
      {"bigger face", with([](engine::TextRun& r) { r.fontSize = 72; })},
      {"bold", with([](engine::TextRun& r) { r.style = engine::FontStyle::Bold; })},
      {"unwrapped", with([](engine::TextRun& r) { r.wrap = false; })},
      {"spaced", with([](engine::TextRun& r) { r.lineSpacing = 1.6f; })},
      {"cut to the box", with([](engine::TextRun& r) { r.box.height = 70; })},
      {"overflowing", with([](engine::TextRun& r) {
         r.box.height = 70;
         r.truncateVertical = false;
       })},
      {"outlined", with([](engine::TextRun& r) {
         r.outlineColor = engine::Color{0, 0, 0, 1};
       })},
      {"outlined wider", with([](engine::TextRun& r) {
         r.outlineColor = engine::Color{0, 0, 0, 1};
         r.outlineDistance = {3, -3};
       })},
      {"recoloured", with([](engine::TextRun& r) {
         r.color = {1, 0.5f, 0, 0.7f};
       })},
      {"other words", with([](engine::TextRun& r) { r.text = "Bench press"; })},
      {"as it was again", base},
  };
  auto kept = engine::SdlRenderer::Offscreen(540, 960);
  ASSERT_TRUE(kept);
  for (const Case& c : cases) {
    // The same text beside it stays laid out as it was.
    const engine::DrawList list = listOf({c.run, with([](engine::TextRun& r) { r.box.y = 300; })});
    kept->Draw(list);
    auto fresh = engine::SdlRenderer::Offscreen(540, 960);
    ASSERT_TRUE(fresh);
    fresh->Draw(list);
    const Pixels a = kept->ReadPixels();
    const Pixels b = fresh->ReadPixels();
    ASSERT_FALSE(a.Empty());
    EXPECT_TRUE(a.data == b.data) << c.what;
    EXPECT_EQ(kept->TextInk(0), fresh->TextInk(0)) << c.what;
    EXPECT_TRUE(kept->TextInk(0).has_value()) << c.what;
  }

  engine::TextRun counter = with([](engine::TextRun& r) { r.box = {100, 1600, 880, 120}; });
  for (int i = 0; i < 700; ++i) {
    counter.text = std::to_string(100000 + i * 7);
    kept->Draw(listOf({base, counter}));
  }
  EXPECT_LE(kept->CachedTextLayouts(), 300u);
  EXPECT_LE(kept->CachedTextLines(), 300u);
  auto fresh = engine::SdlRenderer::Offscreen(540, 960);
  ASSERT_TRUE(fresh);
  fresh->Draw(listOf({base, counter}));
  EXPECT_TRUE(kept->ReadPixels().data == fresh->ReadPixels().data) << "after many counters";
}

// Layouts are found by a hash of their key and what each slot found the frame before; the fields
// decide. A key that differs in any one of them is not found, not even under the same hash or in
// the same slot, and keys that share a hash are kept apart. A slot never hands out a layout that
// was dropped.
TEST(TextCacheTest, ALayoutIsFoundOnlyForAKeyEqualInEveryField) {
  engine::SdlTextCache cache(nullptr);
  engine::SdlTextCache::LayoutKey key;
  for (std::size_t i = 0; i < key.numbers.size(); ++i) key.numbers[i] = static_cast<std::uint32_t>(i * 11);
  key.font = "Sans";
  key.text = "Squats";
  const std::uint64_t hash = engine::SdlTextCache::Hash(key);
  const auto layoutAt = [](int x0) {
    engine::SdlTextCache::Layout layout;
    layout.bounds = {x0, 0, x0 + 1, 1};
    return layout;
  };
  cache.StoreLayout(0, key, hash, layoutAt(1));
  std::vector<engine::SdlTextCache::LayoutKey> others;
  for (std::size_t i = 0; i < key.numbers.size(); ++i) {
    others.push_back(key);
    others.back().numbers[i] ^= 1;
  }
  others.push_back(key);
  others.back().font = "Serif";
  others.push_back(key);
  others.back().text = "Squat";
  others.push_back(key);
  others.back().font = "SansSquats";  // the same characters, split otherwise
  others.back().text = "";
  for (std::size_t i = 0; i < others.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(engine::SdlTextCache::Hash(others[i]), hash);
    for (std::size_t slot = 0; slot < 2; ++slot) {
      EXPECT_EQ(cache.FindLayout(slot, others[i], engine::SdlTextCache::Hash(others[i])), nullptr);
      EXPECT_EQ(cache.FindLayout(slot, others[i], hash), nullptr) << "the same hash, another key";
    }
  }
  cache.StoreLayout(1, others[3], hash, layoutAt(5));
  for (std::size_t slot = 0; slot < 3; ++slot) {
    const engine::SdlTextCache::Layout* found = cache.FindLayout(slot, key, hash);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->bounds.x0, 1);
    found = cache.FindLayout(slot, others[3], hash);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->bounds.x0, 5);
  }
  EXPECT_EQ(cache.LayoutCount(), 2u);

  // Slot 7 finds the key once, then many other texts come and go until it is dropped.
  ASSERT_NE(cache.FindLayout(7, key, hash), nullptr);
  engine::SdlTextCache::LayoutKey counter = key;
  for (int frame = 0; frame < 400; ++frame) {
    const std::string text = std::to_string(frame);
    counter.text = text;
    cache.StoreLayout(0, counter, engine::SdlTextCache::Hash(counter), layoutAt(frame));
    cache.EndFrame();
  }
  ASSERT_LT(cache.LayoutCount(), 400u) << "idle layouts were dropped";
  EXPECT_EQ(cache.FindLayout(7, key, hash), nullptr);
}

// The pixels of `texture` drawn alone over a cleared 256x256 software target.
std::vector<std::uint32_t> DrawnAlone(SDL_Renderer* sdl, SDL_Surface* surface, SDL_Texture* texture) {
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
  SDL_RenderClear(sdl);
  SDL_RenderCopy(sdl, texture, nullptr, nullptr);
  SDL_RenderFlush(sdl);
  const auto* p = static_cast<const std::uint32_t*>(surface->pixels);
  return {p, p + 256 * 256};
}

// A sprite drawn at ever new sizes (a rope swinging through many heights over a session) keeps a
// bounded number of rasters, and what it draws after old ones were dropped is still right.
TEST_F(RenderTest, ASpriteDrawnAtManySizesKeepsAFewRastersAndStillDrawsRight) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(sdl);
  const engine::Sprite* sprite = engine::Resources::LoadSprite("Atlas/Common/btn_02");
  const engine::Sprite* other = engine::Resources::LoadSprite("Atlas/Common/dot");
  ASSERT_TRUE(sprite && other);
  {
    engine::SdlSpriteCache cache(sdl);
    const std::size_t keep = engine::SdlSpriteCache::kRastersPerSprite;
    ASSERT_TRUE(cache.Get(other, {100, 100}));
    // Every frame a new size: from 8 px up to well past a screen.
    for (int frame = 0; frame < 25; ++frame) {
      const float width = 8.0f * std::pow(1.2f, static_cast<float>(frame));
      ASSERT_TRUE(cache.Get(sprite, {width, width * 0.4f})) << frame;
      cache.Get(other, {100, 100});
      cache.EndFrame();
      EXPECT_LE(cache.TextureCount(), keep + 1) << "after frame " << frame;
    }
    // One frame that draws more sizes than that keeps them all while they are drawn.
    cache.Clear();
    cache.Get(other, {100, 100});
    const std::vector<engine::Vec2> sizes{{20, 8}, {40, 16}, {70, 28}, {150, 60}, {300, 120}, {600, 240}};
    for (engine::Vec2 size : sizes) cache.Get(sprite, size);
    cache.EndFrame();
    EXPECT_EQ(cache.TextureCount(), sizes.size() + 1);
    // The next frame, drawing one more size, trims back to the bound.
    SDL_Texture* again = cache.Get(sprite, {12, 5});
    cache.Get(other, {100, 100});
    cache.EndFrame();
    EXPECT_EQ(cache.TextureCount(), keep + 1) << "the other sprite's raster stays";
    engine::SdlSpriteCache fresh(sdl);
    SDL_Texture* expected = fresh.Get(sprite, {12, 5});
    ASSERT_TRUE(again && expected);
    EXPECT_TRUE(DrawnAlone(sdl, surface, again) == DrawnAlone(sdl, surface, expected));
    // A stretched sprite at many heights of one width shares the rasters of a few scales.
    cache.Clear();
    for (int height = 20; height <= 96; ++height) cache.Get(sprite, {240, static_cast<float>(height)});
    EXPECT_LE(cache.TextureCount(), 5u);
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}
// Rasterised side by side ahead of a frame, sprites come out as they would one at a time.
TEST_F(RenderTest, SpritesPreparedTogetherMatchSpritesLoadedOneByOne) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(sdl);
  const engine::Sprite* sprite = engine::Resources::LoadSprite("Atlas/Common/btn_02");
  ASSERT_TRUE(sprite);
  const std::vector<engine::Vec2> sizes{{240, 96}, {120, 48}, {60, 24}, {250, 100}};
  {
    engine::SdlSpriteCache prepared(sdl);
    engine::SdlSpriteCache oneByOne(sdl);
    std::vector<engine::SdlSpriteCache::Wanted> wanted;
    for (engine::Vec2 size : sizes) wanted.push_back({sprite, size});
    wanted.push_back({nullptr, {10, 10}});
    prepared.Prepare(wanted);
    // 240x96 and 250x100 share a raster.
    EXPECT_EQ(prepared.TextureCount(), 3u);
    for (engine::Vec2 size : sizes) {
      SDL_Texture* a = prepared.Get(sprite, size);
      SDL_Texture* b = oneByOne.Get(sprite, size);
      ASSERT_TRUE(a && b);
      EXPECT_TRUE(DrawnAlone(sdl, surface, a) == DrawnAlone(sdl, surface, b)) << size.x << "x" << size.y;
    }
    EXPECT_EQ(prepared.TextureCount(), 3u) << "nothing rasterised twice";
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}

// A batch of sprites of very different sizes is rasterised biggest first on a few threads; each
// texture still lands under its own sprite and size, and a sprite whose file went missing is
// reported once, as when it is loaded alone, without holding up the others.
TEST_F(RenderTest, ABatchOfSpritesKeepsEachRasterInItsPlaceAndReportsAMissingFileOnce) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(sdl);
  const fs::path button = kFixtureRoot / "Atlas/Common/btn_02.svg";
  const fs::path backdrop = kShippedRoot / "Atlas/Gym/gym_background.svg";
  const fs::path gone = fs::temp_directory_path() / ("pulsegym-gone-" + std::to_string(::getpid()) + ".svg");
  fs::copy_file(button, gone, fs::copy_options::overwrite_existing);
  auto small = engine::Sprite::FromFile(button, "Atlas/Common/btn_02");
  auto large = engine::Sprite::FromFile(backdrop, "Atlas/Gym/gym_background");
  auto missing = engine::Sprite::FromFile(gone, "Atlas/Common/gone");
  ASSERT_TRUE(small && large && missing);
  fs::remove(gone);
  struct Case {
    const engine::Sprite* sprite;
    engine::Vec2 size;
  };
  const std::vector<Case> cases{{small.get(), {60, 24}},   {missing.get(), {120, 48}},
                                {large.get(), {540, 960}}, {small.get(), {240, 96}},
                                {large.get(), {135, 240}}, {missing.get(), {60, 24}},
                                {small.get(), {480, 192}}};
  {
    engine::SdlSpriteCache prepared(sdl);
    engine::SdlSpriteCache oneByOne(sdl);
    std::vector<engine::SdlSpriteCache::Wanted> wanted;
    for (const Case& c : cases) wanted.push_back({c.sprite, c.size});
    prepared.Prepare(wanted);
    EXPECT_EQ(log_.Count("sprite could not be drawn: " + gone.string()), 1u);
    for (const Case& c : cases) {
      SDL_Texture* a = prepared.Get(c.sprite, c.size);
      SDL_Texture* b = oneByOne.Get(c.sprite, c.size);
      if (c.sprite == missing.get()) {
        EXPECT_FALSE(a || b);
        continue;
      }
      ASSERT_TRUE(a && b) << c.size.x << "x" << c.size.y;
      int wa = 0, ha = 0, wb = 0, hb = 0;
      SDL_QueryTexture(a, nullptr, nullptr, &wa, &ha);
      SDL_QueryTexture(b, nullptr, nullptr, &wb, &hb);
      EXPECT_EQ(wa, wb);
      EXPECT_EQ(ha, hb);
      EXPECT_TRUE(DrawnAlone(sdl, surface, a) == DrawnAlone(sdl, surface, b)) << c.size.x << "x" << c.size.y;
    }
    // Loaded alone the missing file is reported once more, by the other cache, and no more.
    EXPECT_EQ(log_.Count("sprite could not be drawn: " + gone.string()), 2u);
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}

// No more rasterising threads than sprites, than cores the process may use, or than the cap.
TEST(SpriteCacheThreadsTest, NoMoreThreadsThanSpritesCoresOrTheCap) {
  struct Case {
    std::size_t jobs;
    unsigned cores;
    unsigned threads;
  };
  const unsigned cap = engine::SdlSpriteCache::kMaxRasterThreads;
  for (const Case& c : std::vector<Case>{
           {0, 8, 0}, {1, 8, 1}, {3, 8, 3}, {40, 2, 2}, {40, 1, 1}, {40, 0, 1}, {40, 15, cap}, {2, 15, 2}}) {
    EXPECT_EQ(engine::SdlSpriteCache::RasterThreads(c.jobs, c.cores), c.threads)
        << c.jobs << " sprites on " << c.cores << " cores";
  }
}

// A sprite reaching far past the output is rasterised only where it shows: the part holds the
// same texels as the whole raster there.
TEST_F(RenderTest, APartOfARasterHoldsTheSameTexelsAsTheWhole) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(sdl);
  const engine::Sprite* sprite = engine::Resources::LoadSprite("Atlas/Common/btn_02");
  ASSERT_TRUE(sprite);
  const engine::Vec2 drawn{2000, 800};
  int width = 0;
  int height = 0;
  engine::SdlSpriteCache::FullRaster(drawn, sprite->size, width, height);
  EXPECT_EQ(width, 2048);
  EXPECT_EQ(height, 819);
  const auto texels = [&](SDL_Texture* texture, const SDL_Rect* from) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    const SDL_Rect to{0, 0, 256, 256};
    SDL_RenderCopy(sdl, texture, from, &to);
    SDL_RenderFlush(sdl);
    const auto* p = static_cast<const std::uint8_t*>(surface->pixels);
    return std::vector<std::uint8_t>(p, p + 256 * 256 * 4);
  };
  {
    engine::SdlSpriteCache cache(sdl);
    SDL_Texture* whole = cache.Get(sprite, drawn);
    ASSERT_TRUE(whole);
    int w = 0;
    int h = 0;
    SDL_QueryTexture(whole, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    // Corners (the rounded edge) and the middle of the sprite.
    for (const engine::SdlSpriteCache::Part part :
         {engine::SdlSpriteCache::Part{0, 0, 256, 256}, engine::SdlSpriteCache::Part{1792, 563, 256, 256},
          engine::SdlSpriteCache::Part{896, 256, 256, 256}}) {
      SDL_Texture* piece = cache.Get(sprite, drawn, part);
      ASSERT_TRUE(piece);
      SDL_QueryTexture(piece, nullptr, nullptr, &w, &h);
      EXPECT_GE(w, part.width);
      EXPECT_GE(h, part.height);
      const SDL_Rect from{part.x, part.y, part.width, part.height};
      const SDL_Rect own{0, 0, part.width, part.height};
      const std::vector<std::uint8_t> a = texels(whole, &from);
      const std::vector<std::uint8_t> b = texels(piece, &own);
      int worst = 0;
      for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
      // The rasteriser's sub-samples may round an anti-aliased edge a level or few differently.
      EXPECT_LE(worst, 8) << "part at " << part.x << "," << part.y;
    }
    EXPECT_EQ(cache.TextureCount(), 4u);
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}

// A world sprite many times wider than the window draws the same pixels from the part of its
// raster that shows as from the whole.
TEST_F(RenderTest, AWorldSpriteFarWiderThanTheOutputDrawsFromThePartThatShows) {
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->orthographicSize = 10.0f;  // 96 reference pixels a unit
  camera->backgroundColor = {0, 0, 1, 1};
  cameraObject->transform()->localPosition = {0, 0, -10};
  engine::GameObject* floor = engine::GameObject::Create("Floor");
  auto* sprite = floor->AddComponent<engine::SpriteRenderer>();
  sprite->sprite = engine::Resources::LoadSprite("Atlas/Common/btn_02");
  ASSERT_TRUE(sprite->sprite);
  sprite->pixelsPerUnit = 4.0f;  // 60 x 24 units: 5760 x 2304 reference pixels, the window 1080 wide
  floor->transform()->localPosition = {0, -12, 0};
  auto renderer = engine::SdlRenderer::Offscreen(540, 960);
  ASSERT_TRUE(renderer);
  Draw(*renderer);
  const Pixels p = renderer->ReadPixels();
  // Rasterised whole, the sprite would be 2880 x 1152 output pixels; what shows is far less.
  EXPECT_LE(renderer->LargestSpriteRaster(), 1024 * 1024);
  // Its straight top edge runs across the middle of the window, in the same row as drawn whole.
  const auto expectTopEdge = [](const Pixels& frame, const char* how) {
    for (int x : {0, 270, 539}) {
      EXPECT_TRUE(Near(frame.At(x, 481), 0x3c, 0xb3, 0x71, 2))
          << how << x << ": " << Describe(frame.At(x, 481));
      EXPECT_TRUE(Near(frame.At(x, 959), 0x3c, 0xb3, 0x71, 2))
          << how << x << ": " << Describe(frame.At(x, 959));
      EXPECT_TRUE(Near(frame.At(x, 478), 0, 0, 255, 2)) << how << x << ": " << Describe(frame.At(x, 478));
    }
  };
  expectTopEdge(p, "");
  // Mirrored, it is drawn as triangles over the whole raster: still there.
  sprite->flipX = true;
  Draw(*renderer);
  expectTopEdge(renderer->ReadPixels(), "mirrored ");
}

TEST_F(RenderTest, AWiderOutputShowsTheWholeScreenBetweenBlackBars) {
  ASSERT_TRUE(ShowProbe());
  auto renderer = engine::SdlRenderer::Offscreen(1000, 960);
  ASSERT_TRUE(renderer);
  Draw(*renderer);
  const Pixels p = renderer->ReadPixels();
  ASSERT_EQ(p.width, 1000);
  EXPECT_TRUE(Near(p.At(100, 480), 0, 0, 0, 0)) << Describe(p.At(100, 480));
  EXPECT_TRUE(Near(p.At(900, 480), 0, 0, 0, 0)) << Describe(p.At(900, 480));
  EXPECT_TRUE(Near(p.At(240, 950), 0x20, 0x30, 0x40)) << Describe(p.At(240, 950));
  const engine::Letterbox box = renderer->CurrentLetterbox();
  EXPECT_FLOAT_EQ(box.offset.x, 230.0f);
}

TEST_F(RenderTest, TheWorldIsDrawnThroughTheCameraBeneathTheInterface) {
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->orthographicSize = 10.0f;  // 20 units tall: 96 reference pixels a unit
  camera->backgroundColor = {0.2f, 0.6f, 0.2f, 1.0f};
  cameraObject->transform()->localPosition = {2, 1, -10};
  EXPECT_FLOAT_EQ(camera->PixelsPerUnit(), 96.0f);
  const engine::Vec3 centre = camera->WorldToScreenPoint({2, 1, 0});
  EXPECT_FLOAT_EQ(centre.x, 540.0f);
  EXPECT_FLOAT_EQ(centre.y, 960.0f);
  const engine::Vec3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint({5, -3, 0}));
  EXPECT_NEAR(back.x, 5.0f, 1e-4f);
  EXPECT_NEAR(back.y, -3.0f, 1e-4f);

  engine::GameObject* figure = engine::GameObject::Create("Figure");
  auto* sprite = figure->AddComponent<engine::SpriteRenderer>();
  sprite->sprite = engine::Resources::LoadSprite("Atlas/Common/btn_02");
  ASSERT_TRUE(sprite->sprite);
  sprite->pixelsPerUnit = 24.0f;  // 240x96 px: 10 x 4 units
  figure->transform()->localPosition = {2, 1, 0};

  // A small interface box over the middle of the world sprite.
  engine::GameObject* box =
      engine::GameObject::Create("Box", engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal)->transform());
  box->transform()->sizeDelta = {100, 100};
  box->AddComponent<engine::Image>()->color = {1, 1, 1, 1};

  auto renderer = engine::SdlRenderer::Offscreen(540, 960);
  ASSERT_TRUE(renderer);
  Draw(*renderer);
  const Pixels p = renderer->ReadPixels();
  EXPECT_TRUE(Near(At(p, 20, 20), 51, 153, 51)) << "camera background " << Describe(At(p, 20, 20));
  // The sprite spans 960 x 384 reference pixels about the centre.
  EXPECT_TRUE(Near(At(p, 200, 960), 0x3C, 0xB3, 0x71)) << Describe(At(p, 200, 960));
  EXPECT_TRUE(Near(At(p, 540, 960), 255, 255, 255)) << "the interface draws over the world";
}

TEST(TextLayoutTest, BreaksAtNewlinesAndBetweenWordsAndInsideOverlongWords) {
  // Every byte 10 px wide, except that a two-byte letter counts once.
  const engine::TextLayout::Measure measure = [](std::string_view s) {
    float w = 0;
    for (unsigned char c : s) {
      if ((c & 0xC0) != 0x80) w += 10;
    }
    return w;
  };
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one two three", 0, {"one two three"}},
      {"one two three", 75, {"one two", "three"}},
      {"one\ntwo", 1000, {"one", "two"}},
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 20, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::TextLayout::BreakLines(c.text, c.width, measure), c.lines)
        << c.text << " in " << c.width;
  }
}

TEST_F(RenderTest, AnOverrideSpriteShowsInsteadOfTheSpriteWhileSet) {
  engine::Sprite normal;
  normal.path = "Atlas/Test/normal";
  normal.size = {100, 50};
  engine::Sprite pressed;
  pressed.path = "Atlas/Test/pressed";
  pressed.size = {50, 50};
  engine::GameObject* go =
      engine::GameObject::Create("Icon", engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal)->transform());
  go->transform()->sizeDelta = {200, 100};
  auto* image = go->AddComponent<engine::Image>();
  image->sprite = &normal;
  auto drawnSprite = [this] {
    engine::DrawList list;
    engine::ScreenComposer::Compose(app_.GetScene(), list);
    return list.Commands().empty() ? nullptr : list.Commands().back().sprite;
  };
  EXPECT_EQ(drawnSprite(), &normal);
  image->overrideSprite = &pressed;
  image->preserveAspect = true;
  EXPECT_EQ(drawnSprite(), &pressed);
  // Kept to its own square aspect, the raster asked for is 100x100, not the rect's 200x100.
  engine::DrawList list;
  engine::ScreenComposer::Compose(app_.GetScene(), list);
  EXPECT_FLOAT_EQ(list.Commands().back().rasterSize.x, 100.0f);
  EXPECT_FLOAT_EQ(list.Commands().back().rasterSize.y, 100.0f);
  image->overrideSprite = nullptr;
  EXPECT_EQ(drawnSprite(), &normal);
}

TEST(NullRendererTest, CountsFramesAndRefusesScreenshots) {
  engine::LogCapture log;
  engine::NullRenderer renderer;
  engine::DrawList list;
  list.AddQuad(nullptr, {}, {0, 0}, {10, 0}, {0, 10}, engine::Color::White());
  renderer.Draw(list);
  renderer.Present();
  EXPECT_EQ(renderer.FramesDrawn(), 1);
  EXPECT_EQ(renderer.LastCommandCount(), 1u);
  EXPECT_FALSE(renderer.SaveScreenshot("never.png"));
  EXPECT_EQ(log.Count("screenshot not taken"), 1u);
  EXPECT_FALSE(fs::exists("never.png"));

  auto offscreen = engine::SdlRenderer::Offscreen(54, 96);
  ASSERT_TRUE(offscreen);
  EXPECT_FALSE(offscreen->SaveScreenshot(fs::temp_directory_path() / "pulsegym-nothing-drawn.png"));
  EXPECT_TRUE(offscreen->ReadPixels().Empty());
}

}  // namespace
