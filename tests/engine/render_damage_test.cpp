#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/DamageTracker.h"
#include "engine/render/DrawList.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/res/Resources.h"

namespace {

using engine::DamageTracker;
using engine::Footprint;
using engine::PixelBox;

constexpr PixelBox kOutput{0, 0, 540, 960};

Footprint At(std::uint64_t digest, PixelBox bounds) {
  return {digest, bounds};
}

std::int64_t Covered(const std::vector<PixelBox>& areas, const PixelBox& box) {
  std::int64_t covered = 0;
  for (const PixelBox& a : areas) covered += a.Intersection(box).Area();
  return covered;
}

TEST(DamageTrackerTest, RedrawsOnlyWhatChangedBetweenFrames) {
  const Footprint back = At(1, kOutput);
  const Footprint a = At(2, {10, 10, 50, 50});
  const Footprint b = At(3, {300, 300, 340, 340});
  const Footprint c = At(4, {100, 600, 140, 640});
  const Footprint bMoved = At(5, {305, 300, 345, 340});
  const Footprint x = At(6, {400, 100, 420, 120});
  const Footprint hidden = At(0, {});

  struct Case {
    const char* what;
    std::vector<Footprint> before;
    std::vector<Footprint> after;
    std::vector<PixelBox> expected;
  };
  const Case cases[] = {
      {"the same frame again", {back, a, b, c}, {back, a, b, c}, {}},
      {"one command moved: its old and new place",
       {back, a, b, c},
       {back, a, bMoved, c},
       {{300, 300, 345, 340}}},
      {"a command added in the middle: only its place", {back, a, b, c}, {back, a, x, b, c}, {x.bounds}},
      {"a command removed at the end", {back, a, b, c}, {back, a, b}, {c.bounds}},
      {"two commands changed far apart: two areas",
       {back, a, b, c},
       {back, At(7, a.bounds), b, At(8, c.bounds)},
       {a.bounds, c.bounds}},
      {"two overlapping commands swap order",
       {back, a, At(9, {20, 20, 60, 60})},
       {back, At(9, {20, 20, 60, 60}), a},
       {{10, 10, 60, 60}}},
      {"something that shows nowhere comes and goes", {back, a}, {back, hidden, a}, {}},
      {"the backdrop changes: everything", {back, a}, {At(10, kOutput), a}, {kOutput}},
  };
  for (const Case& c : cases) {
    DamageTracker tracker;
    EXPECT_EQ(tracker.Update(c.before, 0, kOutput), std::vector<PixelBox>{kOutput})
        << "first frame: " << c.what;
    EXPECT_EQ(tracker.Update(c.after, 0, kOutput), c.expected) << c.what;
  }
}

TEST(DamageTrackerTest, ANewBackgroundOutputOrInvalidationRedrawsEverything) {
  const std::vector<Footprint> frame{At(1, {10, 10, 50, 50})};
  DamageTracker tracker;
  tracker.Update(frame, 7, kOutput);
  EXPECT_EQ(tracker.Update(frame, 8, kOutput), std::vector<PixelBox>{kOutput}) << "background";
  const PixelBox wider{0, 0, 1000, 960};
  EXPECT_EQ(tracker.Update(frame, 8, wider), std::vector<PixelBox>{wider}) << "output size";
  EXPECT_TRUE(tracker.Update(frame, 8, wider).empty());
  tracker.Invalidate();
  EXPECT_EQ(tracker.Update(frame, 8, wider), std::vector<PixelBox>{wider}) << "output lost";
}

TEST(DamageTrackerTest, ScatteredChangesMergeIntoFewAreasThatCoverThemAll) {
  std::vector<PixelBox> boxes;
  for (int i = 0; i < 7; ++i) boxes.push_back({i * 70, i * 120, i * 70 + 20, i * 120 + 20});
  const std::vector<PixelBox> areas = engine::MergeDamage(boxes, DamageTracker::kMaxAreas, kOutput);
  EXPECT_LE(areas.size(), DamageTracker::kMaxAreas);
  for (const PixelBox& b : boxes) EXPECT_EQ(Covered(areas, b), b.Area());

  // Changes over most of the screen are drawn as one pass over all of it; outside the output
  // there is nothing to draw.
  const PixelBox most{0, 0, 540, 700};
  EXPECT_EQ(engine::MergeDamage({most}, 4, kOutput), std::vector<PixelBox>{kOutput});
  const PixelBox outside{600, 0, 700, 10};
  EXPECT_TRUE(engine::MergeDamage({outside}, 4, kOutput).empty());
  const PixelBox dot{5, 5, 6, 6};
  EXPECT_EQ(engine::MergeDamage(std::vector<PixelBox>(200, dot), 4, kOutput), std::vector<PixelBox>{dot});
}

// A window's frame drawn in parts over the frame before must equal the same frame drawn whole.
// Needs a display (xvfb-run) with a renderer that draws into textures.
class PartialRedrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    videoStarted_ = true;
    engine::Resources::SetRoot(std::filesystem::path(PULSEGYM_SOURCE_DIR) / "tests/data/resources");
  }
  void TearDown() override {
    engine::Resources::SetRoot(std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources");
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  struct Window {
    SDL_Window* window = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
    ~Window() {
      renderer.reset();
      if (window) SDL_DestroyWindow(window);
    }
  };
  static void Open(Window& w) {
    w.window = SDL_CreateWindow("damage", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(w.window) << SDL_GetError();
    w.renderer = engine::SdlRenderer::ForWindow(w.window, false);
    ASSERT_TRUE(w.renderer);
  }

  // A backdrop, a sprite and a rotated bar that the frames move, a text that changes, and a
  // faded veil over all of it.
  static engine::DrawList Frame(float shift, const std::string& counter) {
    engine::DrawList list;
    list.background = {0.1f, 0.1f, 0.2f, 1};
    list.AddQuad(nullptr, {1080, 1920}, {0, 0}, {1080, 0}, {0, 1920}, {0.2f, 0.3f, 0.4f, 1});
    const engine::Sprite* sprite = engine::Resources::LoadSprite("Common/btn_02");
    list.AddQuad(sprite, {480, 192}, {200 + shift, 900}, {680 + shift, 900}, {200 + shift, 1092},
                 {1, 1, 1, 1});
    list.AddQuad(nullptr, {300, 40}, {500, 400 + shift}, {760, 550 + shift}, {480, 435 + shift},
                 {0.9f, 0.2f, 0.1f, 0.8f});
    engine::TextRun run;
    run.text = counter;
    run.fontSize = 64;
    run.color = {1, 1, 1, 1};
    run.box = {100, 1500, 880, 120};
    run.alignment = engine::TextAnchor::MiddleCenter;
    run.outlineColor = engine::Color{0, 0, 0, 1};
    list.AddText(run);
    list.AddQuad(nullptr, {1080, 1920}, {0, 0}, {1080, 0}, {0, 1920}, {0, 0, 0, 0.3f});
    return list;
  }

  bool videoStarted_ = false;
  engine::LogCapture log_;
};

TEST_F(PartialRedrawTest, AFrameDrawnInPartsMatchesTheSameFrameDrawnWhole) {
  Window partial;
  Window whole;
  Open(partial);
  Open(whole);
  if (!partial.renderer->RedrawsChangedAreas()) GTEST_SKIP() << "renderer draws whole frames";

  partial.renderer->Draw(Frame(0, "1,234"));
  partial.renderer->Present();
  const engine::DrawList next = Frame(37.5f, "1,240");
  partial.renderer->Draw(next);
  std::int64_t drawn = 0;
  for (const PixelBox& a : partial.renderer->LastDrawnAreas()) drawn += a.Area();
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, kOutput.Area() / 2) << "the moved parts only";

  whole.renderer->Draw(next);
  const engine::Pixels a = partial.renderer->ReadPixels();
  const engine::Pixels b = whole.renderer->ReadPixels();
  ASSERT_FALSE(a.Empty());
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  int differing = 0;
  for (std::size_t i = 0; i < a.data.size(); ++i) differing += a.data[i] != b.data[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);

  // Drawn again unchanged, nothing is redrawn and the frame stays.
  partial.renderer->Draw(next);
  EXPECT_TRUE(partial.renderer->LastDrawnAreas().empty());
  EXPECT_TRUE(partial.renderer->ReadPixels().data == b.data);
}

}  // namespace
