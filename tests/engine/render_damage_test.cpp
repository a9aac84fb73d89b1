#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/BackdropPlan.h"
#include "engine/render/DamageTracker.h"
#include "engine/render/DrawList.h"
#include "engine/render/OpaqueCover.h"
#include "engine/render/RedrawShare.h"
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
      {"two overlapping commands swap order: one of them moved, its place",
       {back, a, At(9, {20, 20, 60, 60})},
       {back, At(9, {20, 20, 60, 60}), a},
       {a.bounds}},
      {"something that shows nowhere comes and goes", {back, a}, {back, hidden, a}, {}},
      {"the backdrop changes: everything", {back, a}, {At(10, kOutput), a}, {kOutput}},
      {"a command added in the middle while the last one moves: only those two places",
       {back, a, b, c},
       {back, a, x, b, At(11, {100, 610, 140, 650})},
       {{100, 600, 140, 650}, x.bounds}},
      {"one removed near the front, one added near the end, the last changed",
       {back, a, b, c, At(12, {400, 800, 420, 820})},
       {back, b, c, x, At(13, {400, 800, 420, 820})},
       {a.bounds, {400, 800, 420, 820}, x.bounds}},
  };
  for (const Case& c : cases) {
    DamageTracker tracker;
    EXPECT_EQ(tracker.Update(c.before, 0, kOutput), std::vector<PixelBox>{kOutput})
        << "first frame: " << c.what;
    EXPECT_EQ(tracker.Update(c.after, 0, kOutput), c.expected) << c.what;
  }
}

// What the damage promises: outside its areas, every pixel is touched by the same commands in
// the same order in both frames. Checked over random edits of random frames on a small output.
TEST(DamageTrackerTest, OutsideTheDamageEveryPixelSeesTheSameCommandsInTheSameOrder) {
  constexpr PixelBox kSmall{0, 0, 48, 48};
  unsigned state = 12345;
  const auto next = [&state](unsigned range) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  const auto randomCommand = [&next]() {
    const int x = static_cast<int>(next(40));
    const int y = static_cast<int>(next(40));
    return At(1 + next(6), {x, y, x + 1 + static_cast<int>(next(12)), y + 1 + static_cast<int>(next(12))});
  };
  const auto touching = [](const std::vector<Footprint>& frame, int px, int py) {
    std::vector<Footprint> seen;
    for (const Footprint& f : frame) {
      if (f.digest != 0 && px >= f.bounds.x0 && px < f.bounds.x1 && py >= f.bounds.y0 && py < f.bounds.y1)
        seen.push_back(f);
    }
    return seen;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<Footprint> before{At(99, kSmall)};
    const unsigned count = 3 + next(30);
    for (unsigned i = 0; i < count; ++i) before.push_back(randomCommand());
    std::vector<Footprint> after = before;
    const unsigned edits = 1 + next(6);
    for (unsigned e = 0; e < edits; ++e) {
      const std::size_t at = 1 + next(static_cast<unsigned>(after.size()));
      switch (next(3)) {
        case 0:
          after.insert(after.begin() + static_cast<std::ptrdiff_t>(at), randomCommand());
          break;
        case 1:
          if (at < after.size()) after.erase(after.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        default:
          if (at < after.size()) after[at] = randomCommand();
          break;
      }
    }
    DamageTracker tracker;
    tracker.Update(before, 0, kSmall);
    const std::vector<PixelBox> areas = tracker.Update(after, 0, kSmall);
    for (int py = 0; py < kSmall.y1; ++py) {
      for (int px = 0; px < kSmall.x1; ++px) {
        const bool redrawn = std::any_of(areas.begin(), areas.end(), [&](const PixelBox& a) {
          return px >= a.x0 && px < a.x1 && py >= a.y0 && py < a.y1;
        });
        if (redrawn) continue;
        ASSERT_EQ(touching(before, px, py), touching(after, px, py))
            << "round " << round << ", pixel " << px << "," << py << " is not redrawn but changed";
      }
    }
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
  // Two long bars crossing: a box around both would draw far more than the two, so they stay
  // apart; two boxes in nearly the same place are drawn as one.
  const PixelBox across{0, 400, 540, 420};
  const PixelBox down{260, 0, 280, 960};
  EXPECT_EQ(engine::MergeDamage({across, down}, 4, kOutput), (std::vector<PixelBox>{across, down}));
  EXPECT_EQ(engine::MergeDamage({{100, 100, 200, 200}, {102, 100, 202, 200}}, 4, kOutput),
            (std::vector<PixelBox>{{100, 100, 202, 200}}));
  const PixelBox dot{5, 5, 6, 6};
  EXPECT_EQ(engine::MergeDamage(std::vector<PixelBox>(200, dot), 4, kOutput), std::vector<PixelBox>{dot});
}

TEST(RedrawShareTest, CountsEachRedrawnPixelOnceAgainstTheOutput) {
  struct Case {
    const char* what;
    std::vector<PixelBox> areas;
    std::int64_t covered;
  };
  const Case cases[] = {
      {"nothing drawn", {}, 0},
      {"the whole output", {kOutput}, 540 * 960},
      {"two apart", {{0, 0, 10, 10}, {100, 100, 110, 120}}, 100 + 200},
      {"overlapping areas count once", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 100 + 100 - 25},
      {"one inside another", {{0, 0, 100, 100}, {10, 10, 20, 20}}, 10000},
      {"beyond the output is not counted", {{530, 950, 600, 1000}, {-20, -20, 0, 10}}, 100},
      {"empty boxes", {{5, 5, 5, 50}, {}}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::RedrawShare::CoveredPixels(c.areas, kOutput), c.covered) << c.what;
  }
}

TEST(RedrawShareTest, DescribesMeanAndWorstShareOverEveryFrame) {
  engine::RedrawShare none;
  EXPECT_EQ(none.Describe(), "mean 0.0 %, worst 0.0 % of 0x0");

  engine::RedrawShare share;
  const std::vector<PixelBox> whole{kOutput};
  const std::vector<PixelBox> tenth{{0, 0, 54, 960}};
  share.AddFrame(whole, 540, 960);
  share.AddFrame(tenth, 540, 960);
  share.AddFrame({}, 540, 960);  // not drawn: nothing changed
  share.AddFrame(tenth, 540, 960);
  EXPECT_EQ(share.Frames(), 4);
  EXPECT_DOUBLE_EQ(share.MeanPercent(), 30.0);
  EXPECT_DOUBLE_EQ(share.WorstPercent(), 100.0);
  EXPECT_EQ(share.Describe(), "mean 30.0 %, worst 100.0 % of 540x960");

  // A minimised window has no output: its frames count as nothing redrawn.
  engine::RedrawShare minimised;
  minimised.AddFrame(whole, 0, 0);
  EXPECT_EQ(minimised.Describe(), "mean 0.0 %, worst 0.0 % of 0x0");
}

TEST(BackdropPlanTest, KeepsTheLeadingCommandsThatStayedTheSameForAWhile) {
  engine::BackdropPlan plan;
  for (int i = 0; i + 1 < engine::BackdropPlan::kSettleFrames; ++i) plan.Observe(i == 3 ? 4 : 6);
  EXPECT_EQ(plan.Settled(), 0u) << "not settled yet";
  plan.Observe(6);
  EXPECT_EQ(plan.Settled(), 4u) << "the shortest run seen while watching";

  plan.Observe(std::nullopt);
  EXPECT_EQ(plan.Settled(), 0u) << "a frame drawn whole starts the watch again";
  for (int i = 0; i < engine::BackdropPlan::kSettleFrames; ++i) plan.Observe(0);
  EXPECT_EQ(plan.Settled(), 0u) << "the first command changes every frame: nothing to keep";
  plan.Reset();
  for (int i = 0; i < engine::BackdropPlan::kSettleFrames * 2; ++i) plan.Observe(9);
  EXPECT_EQ(plan.Settled(), 9u);
}

TEST(OpaqueCoverTest, FindsTheLargestFullyOpaqueRectangle) {
  constexpr std::uint32_t kAlpha = 0xff000000u;
  const auto image = [](const std::vector<std::string>& rows) {
    std::vector<std::uint32_t> texels;
    for (const std::string& row : rows)
      for (const char c : row) texels.push_back(c == '#' ? 0xff336699u : c == '+' ? 0xfe336699u : 0u);
    return texels;
  };
  struct Case {
    std::vector<std::string> rows;
    PixelBox expected;
  };
  const std::vector<Case> cases = {
      {{"....", "....", "...."}, {}},
      {{"####", "####"}, {0, 0, 4, 2}},
      // Rounded corners and a nearly opaque texel: the panel's body, not its wider middle row.
      {{".##.", "####", "####", "#+##", ".##."}, {0, 1, 4, 3}},
      {{"#....", "#.###", "..###", "..###"}, {2, 1, 5, 4}},
      {{"##.###", "##.###"}, {3, 0, 6, 2}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> texels = image(c.rows);
    const int width = static_cast<int>(c.rows.front().size());
    const int height = static_cast<int>(c.rows.size());
    EXPECT_EQ(engine::LargestOpaqueRect(texels.data(), width, height, width, kAlpha), c.expected)
        << c.rows.front() << " / " << c.rows.size() << " rows";
  }
  // Rows may be longer than the image (a surface's pitch): what lies past the width is not looked at.
  const std::vector<std::uint32_t> padded = image({"##.", "##."});
  EXPECT_EQ(engine::LargestOpaqueRect(padded.data(), 2, 2, 3, kAlpha), (PixelBox{0, 0, 2, 2}));
}

TEST(OpaqueCoverTest, PixelsInsideAShapeAndWhatIsLeftAroundAnInnerBox) {
  // Pixel centres at i + 0.5 inside [left, right).
  EXPECT_EQ(engine::PixelsWithin(10.0f, 20.0f, 5.0f, 8.0f), (PixelBox{10, 5, 20, 8}));
  EXPECT_EQ(engine::PixelsWithin(10.6f, 20.4f, 5.5f, 8.5f), (PixelBox{11, 5, 20, 8}));
  EXPECT_EQ(engine::PixelsWithin(10.0f, 20.0f, 5.0f, 8.0f, 1), (PixelBox{11, 6, 19, 7}));
  EXPECT_TRUE(engine::PixelsWithin(10.0f, 11.0f, 5.0f, 8.0f, 1).Empty());
  EXPECT_TRUE(engine::PixelsWithin(20.0f, 10.0f, 5.0f, 8.0f).Empty());

  const PixelBox area{0, 0, 100, 80};
  const PixelBox inner{10, 20, 60, 50};
  const std::vector<PixelBox> around = engine::AroundInner(area, inner);
  std::int64_t total = inner.Area();
  for (const PixelBox& b : around) {
    total += b.Area();
    EXPECT_FALSE(b.Intersects(inner));
    for (const PixelBox& o : around) EXPECT_TRUE(&b == &o || !b.Intersects(o));
  }
  EXPECT_EQ(total, area.Area()) << "the inner box and what is around it tile the area";
  EXPECT_EQ(around.size(), 4u);
  EXPECT_TRUE(engine::AroundInner(area, area).empty());
  EXPECT_EQ(engine::AroundInner(area, {200, 200, 300, 300}), std::vector<PixelBox>{area});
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
  using Drawing = engine::SdlRenderer::WindowDrawing;
  // `vsync` asks for a GL renderer synced to the display, which keeps its frames in a canvas.
  static void Open(Window& w, bool vsync = false, Drawing drawing = Drawing::kSoftware) {
    w.window = SDL_CreateWindow("damage", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(w.window) << SDL_GetError();
    w.renderer = engine::SdlRenderer::ForWindow(w.window, vsync, vsync ? Drawing::kAccelerated : drawing);
    ASSERT_TRUE(w.renderer);
  }
  void PlayAndCompareEveryFrame(bool vsync, Drawing drawing);
  void FramesEndAsTheLastFrameDrawnWhole(Drawing drawing);
  void AFrameInPartsMatchesItDrawnWhole(Drawing drawing);

  // A backdrop, a sprite and a rotated bar that the frames move, a text that changes, and a
  // faded veil over all of it.
  static engine::DrawList Frame(float shift, const std::string& counter) {
    engine::DrawList list;
    list.background = {0.1f, 0.1f, 0.2f, 1};
    list.AddQuad(nullptr, {1080, 1920}, {0, 0}, {1080, 0}, {0, 1920}, {0.2f, 0.3f, 0.4f, 1});
    const engine::Sprite* sprite = engine::Resources::LoadSprite("Atlas/Common/btn_02");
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

// One moment of a small scene: a backdrop, a figure whose limbs move, a counter, a sprite that
// comes and goes, and a pop-up (a veil fading in, a panel growing) that opens and closes.
struct Moment {
  float limb = 0;  // how far the figure's limbs have swung
  std::string counter = "0";
  bool spark = false;         // a small sprite over the figure
  float popup = 0;            // 0 closed, up to 1 open
  float backdropTint = 0.3f;  // the backdrop's colour, which a moment may change
};

engine::DrawList Scene(const Moment& m) {
  engine::DrawList list;
  const engine::Sprite* sprite = engine::Resources::LoadSprite("Atlas/Common/btn_02");
  EXPECT_TRUE(sprite);
  list.background = {0.1f, 0.1f, 0.2f, 1};
  list.AddQuad(nullptr, {1080, 1920}, {0, 0}, {1080, 0}, {0, 1920}, {0.2f, m.backdropTint, 0.4f, 1});
  list.AddQuad(sprite, {480, 192}, {100, 1500}, {580, 1500}, {100, 1692}, {1, 1, 1, 1});
  // Behind the figure, a glow of one colour turning in place, tinted and stretched a little: what
  // shows of it stays well inside the box its corners sweep.
  const engine::Sprite* glow = engine::Resources::LoadSprite("Atlas/Common/glow");
  EXPECT_TRUE(glow);
  const float turnX = std::cos(m.limb * 0.7f);
  const float turnY = std::sin(m.limb * 0.7f);
  const engine::Vec2 middle{540, 850};
  const engine::Vec2 across{turnX * 260, turnY * 260};
  const engine::Vec2 up{-turnY * 220, turnX * 220};
  list.AddQuad(glow, {520, 440}, middle - across - up, middle + across - up, middle - across + up,
               {1, 0.9f, 0.5f, 0.6f});
  // A sign beside it that breathes, untinted: grown a step every other frame or so, and standing
  // still in between. No edge ever lands on a pixel's centre, where GL drawing into a texture and
  // into the back buffer break the tie differently.
  const float grow = 1.0f + 0.08f * std::floor(m.limb * 10.0f) / 10.0f;
  list.AddQuad(sprite, {300 * grow, 120 * grow}, {760.31f, 600.37f}, {760.31f + 300 * grow, 600.37f},
               {760.31f, 600.37f + 120 * grow}, {1, 1, 1, 1});
  // The figure: a body and two limbs that swing (rotated, half transparent where they overlap).
  list.AddQuad(nullptr, {120, 300}, {480, 700}, {600, 700}, {480, 1000}, {0.9f, 0.6f, 0.5f, 1});
  const float s = std::sin(m.limb) * 60.0f;
  const float c = std::cos(m.limb) * 60.0f;
  list.AddQuad(nullptr, {40, 200}, {470, 950}, {470 + 40, 950}, {470 - s, 950 - c * 3},
               {0.8f, 0.2f, 0.2f, 0.7f});
  list.AddQuad(sprite, {40, 200}, {590, 950}, {630, 950}, {590 + s, 950 - c * 3}, {1, 1, 1, 0.8f});
  if (m.spark)
    list.AddQuad(sprite, {60, 60}, {530 + s, 1010}, {590 + s, 1010}, {530 + s, 1070}, {1, 1, 0.5f, 0.9f});
  // Above the figure, a badge that the open pop-up's panel hides only in part: its top left
  // corner stays in sight.
  list.AddQuad(nullptr, {200, 200}, {120, 1120}, {320, 1120}, {120, 1320}, {0.3f, 0.8f, 0.3f, 1});
  engine::TextRun run;
  run.text = m.counter;
  run.fontSize = 64;
  run.color = {1, 1, 1, 1};
  run.box = {100, 1750, 880, 120};
  run.alignment = engine::TextAnchor::MiddleCenter;
  run.outlineColor = engine::Color{0, 0, 0, 1};
  list.AddText(run);
  if (m.popup > 0) {
    list.AddQuad(nullptr, {1080, 1920}, {0, 0}, {1080, 0}, {0, 1920}, {0, 0, 0, 0.6f * m.popup});
    const float half = 400 * m.popup;
    list.AddQuad(sprite, {800, 600}, {540 - half, 960 - half * 0.75f}, {540 + half, 960 - half * 0.75f},
                 {540 - half, 960 + half * 0.75f}, {1, 1, 1, m.popup});
    // The panel's title grows with it, its glyphs drawn scaled, reaching past the veil's changes
    // into the screen beside the panel.
    engine::TextRun title;
    title.text = "DAY 14";
    title.fontSize = 72;
    title.scale = m.popup;
    title.color = {0.2f, 0.2f, 0.6f, 1};
    title.box = {540 - 500 * m.popup, 880, 1000 * m.popup, 140 * m.popup};
    title.alignment = engine::TextAnchor::MiddleCenter;
    list.AddText(title);
  }
  return list;
}

// What the window shows when it is sent only the areas a frame drew again: the picture before,
// with those areas taken from the new frame.
void ShowOn(engine::Pixels& screen, const engine::Pixels& frame, const std::vector<PixelBox>& shown) {
  if (screen.Empty()) screen.width = screen.height = 0;
  if (screen.width != frame.width || screen.height != frame.height)
    screen = engine::Pixels{frame.width, frame.height, std::vector<engine::Pixels::Rgba>(frame.data.size())};
  for (const PixelBox& a : shown) {
    for (int y = a.y0; y < a.y1; ++y) {
      for (int x = a.x0; x < a.x1; ++x) {
        const std::size_t i =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x);
        screen.data[i] = frame.data[i];
      }
    }
  }
}

int Differing(const engine::Pixels& a, const engine::Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.data.size() != b.data.size()) return -1;
  int differing = 0;
  for (std::size_t i = 0; i < a.data.size(); ++i) differing += a.data[i] != b.data[i] ? 1 : 0;
  return differing;
}

// Plays a sequence of moments in a window whose renderer redraws only what changed (`vsync`: the
// renderer that keeps its frames in a canvas, else the one that draws into the back buffer where
// the driver allows) and checks every frame, as drawn and as shown, against it drawn whole.
void PartialRedrawTest::PlayAndCompareEveryFrame(bool vsync, Drawing drawing) {
  Window partial;
  Window whole;
  Open(partial, vsync, drawing);
  Open(whole, false, vsync ? Drawing::kAccelerated : drawing);
  if (!partial.renderer->RedrawsChangedAreas()) GTEST_SKIP() << "renderer draws whole frames";

  std::vector<Moment> moments;
  Moment m;
  // The figure trains long enough for the backdrop to settle into its layer.
  for (int i = 0; i < engine::BackdropPlan::kSettleFrames + 10; ++i) {
    m.limb = 0.05f * static_cast<float>(i);
    if (i % 7 == 0) m.counter = std::to_string(1000 + i);
    moments.push_back(m);
  }
  m.spark = true;  // appears over the moving limb
  for (int i = 0; i < 4; ++i) {
    m.limb += 0.1f;
    moments.push_back(m);
  }
  m.spark = false;  // and goes
  moments.push_back(m);
  for (float open : {0.1f, 0.4f, 0.7f, 0.7f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f, 0.6f, 0.2f,
                     0.0f}) {  // a pop-up opens (pausing half open) and closes
    m.popup = open;
    m.limb += 0.1f;
    moments.push_back(m);
  }
  m.backdropTint = 0.5f;  // the backdrop itself changes
  moments.push_back(m);
  for (int i = 0; i < 3; ++i) {
    m.limb += 0.1f;
    moments.push_back(m);
  }

  engine::Pixels screen;
  std::size_t backdropFrames = 0;
  std::size_t coveredFrames = 0;
  std::size_t hidingFrames = 0;
  bool exposedWithPopup = false;
  std::size_t frameNo = 0;
  // The reference draws every layer of every pixel, and its quads through a scratch texture.
  whole.renderer->SetSkipsCoveredDrawing(false);
  whole.renderer->StopBlendingInPlace();
  for (const Moment& moment : moments) {
    const engine::DrawList list = Scene(moment);
    whole.renderer->OnOutputChanged();  // nothing kept: the frame is drawn whole
    whole.renderer->Draw(list);
    const engine::Pixels expected = whole.renderer->ReadPixels();
    // Once while the pop-up is open the window is uncovered and drawn whole, the screen under the
    // panel with it.
    if (moment.popup == 1.0f && !exposedWithPopup) {
      partial.renderer->OnOutputExposed();
      exposedWithPopup = true;
    }
    partial.renderer->Draw(list);
    partial.renderer->Present();
    if (partial.renderer->BackdropCommands() > 0) ++backdropFrames;
    if (partial.renderer->LastHiddenCommands() > 0) ++hidingFrames;
    if (partial.renderer->LastCoveredPixels() > 0) ++coveredFrames;
    const engine::Pixels canvas = partial.renderer->ReadPixels();
    ASSERT_FALSE(expected.Empty());
    ASSERT_EQ(Differing(canvas, expected), 0) << "frame " << frameNo << " as drawn";
    ShowOn(screen, canvas, partial.renderer->LastShownAreas());
    ASSERT_EQ(Differing(screen, expected), 0) << "frame " << frameNo << " as shown";
    ++frameNo;
  }
  EXPECT_GT(backdropFrames, 10u) << "the backdrop layer was used";
  EXPECT_GE(coveredFrames, 2u) << "the open pop-up's panel spared drawing the figure under it";
  EXPECT_GE(hidingFrames, 1u) << "drawn whole, the figure under the open pop-up's panel was left out";
  if (partial.renderer->ShowsChangedAreas()) {
    EXPECT_LT(partial.renderer->LastShownAreas().front().Area(), kOutput.Area() / 4)
        << "the window got parts";
  }
}

TEST_F(PartialRedrawTest, EveryFrameOfAPlayedSequenceMatchesTheSameFrameDrawnWhole) {
  PlayAndCompareEveryFrame(false, Drawing::kSoftware);
}

TEST_F(PartialRedrawTest, EveryFrameOfAPlayedSequenceMatchesTheSameFrameDrawnWholeWithGl) {
  PlayAndCompareEveryFrame(false, Drawing::kAccelerated);
}

TEST_F(PartialRedrawTest, EveryFrameOfAPlayedSequenceMatchesTheSameFrameDrawnWholeThroughACanvas) {
  PlayAndCompareEveryFrame(true, Drawing::kAccelerated);
}

// Sprites that move, overlap and leave the screen, drawn frame after frame straight into the back
// buffer: the frame it holds and the picture the window was sent are the last frame drawn whole,
// also across an exposed window and a frame that changed nothing.
TEST_F(PartialRedrawTest, FramesDrawnIntoTheBackBufferEndAsTheLastFrameDrawnWhole) {
  FramesEndAsTheLastFrameDrawnWhole(Drawing::kAccelerated);
}

TEST_F(PartialRedrawTest, FramesDrawnIntoTheWindowSurfaceEndAsTheLastFrameDrawnWhole) {
  FramesEndAsTheLastFrameDrawnWhole(Drawing::kSoftware);
}

void PartialRedrawTest::FramesEndAsTheLastFrameDrawnWhole(Drawing drawing) {
  Window partial;
  Open(partial, false, drawing);
  if (!partial.renderer->DrawsIntoBackBuffer())
    GTEST_SKIP() << "the window is not shown from its back buffer";

  const engine::Sprite* sprite = engine::Resources::LoadSprite("Atlas/Common/btn_02");
  ASSERT_TRUE(sprite);
  const auto frame = [sprite](int i) {
    engine::DrawList list;
    list.background = {0.1f, 0.1f, 0.2f, 1};
    list.AddQuad(nullptr, {1080, 1920}, {0, 0}, {1080, 0}, {0, 1920}, {0.2f, 0.3f, 0.4f, 1});
    const float t = static_cast<float>(i);
    // Across the screen and out past its right edge, at fractions of a pixel.
    list.AddQuad(sprite, {480, 192}, {40 + t * 23.3f, 700}, {520 + t * 23.3f, 700}, {40 + t * 23.3f, 892},
                 {1, 1, 1, 1});
    // Down through the first, half transparent.
    list.AddQuad(sprite, {300, 120}, {400, 1400 - t * 19.7f}, {700, 1400 - t * 19.7f},
                 {400, 1520 - t * 19.7f}, {1, 0.8f, 0.6f, 0.6f});
    // Turning in place.
    const float s = std::sin(t * 0.2f) * 80.0f;
    const float c = std::cos(t * 0.2f) * 80.0f;
    list.AddQuad(sprite, {160, 160}, {540 - c, 400 - s}, {540 + s, 400 - c}, {540 - s, 400 + c},
                 {1, 1, 1, 0.9f});
    return list;
  };

  engine::Pixels screen;
  int inParts = 0;
  constexpr int kFrames = 30;
  for (int i = 0; i < kFrames; ++i) {
    if (i == 12) partial.renderer->OnOutputExposed();
    // Frame 20 is drawn twice: the second time nothing changed.
    const engine::DrawList list = frame(i == 21 ? 20 : i);
    partial.renderer->Draw(list);
    partial.renderer->Present();
    const std::vector<PixelBox>& shown = partial.renderer->LastShownAreas();
    if (i == 0 || i == 12) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown.front(), kOutput) << "frame " << i << " is shown whole";
    } else if (i == 21) {
      EXPECT_TRUE(partial.renderer->LastDrawnAreas().empty());
      EXPECT_TRUE(shown.empty()) << "nothing changed, nothing sent";
    } else if (shown.size() != 1 || shown.front() != kOutput) {
      ++inParts;
    }
    ShowOn(screen, partial.renderer->ReadPixels(), shown);
  }
  EXPECT_GT(inParts, kFrames / 2) << "most frames were sent in parts";

  Window whole;
  Open(whole, false, drawing);
  const engine::DrawList last = frame(kFrames - 1);
  whole.renderer->Draw(last);
  const engine::Pixels expected = whole.renderer->ReadPixels();
  ASSERT_FALSE(expected.Empty());
  EXPECT_EQ(Differing(partial.renderer->ReadPixels(), expected), 0) << "the back buffer holds the last frame";
  EXPECT_EQ(Differing(screen, expected), 0) << "the window shows the last frame";

  if (drawing != Drawing::kAccelerated) return;
  // A frame the canvas renderer draws whole looks the same.
  Window canvas;
  Open(canvas, true);
  ASSERT_FALSE(canvas.renderer->DrawsIntoBackBuffer());
  canvas.renderer->Draw(last);
  EXPECT_EQ(Differing(canvas.renderer->ReadPixels(), expected), 0) << "as drawn through a canvas";
}

TEST_F(PartialRedrawTest, AFrameDrawnInPartsMatchesTheSameFrameDrawnWhole) {
  AFrameInPartsMatchesItDrawnWhole(Drawing::kSoftware);
}

TEST_F(PartialRedrawTest, AFrameDrawnInPartsMatchesTheSameFrameDrawnWholeWithGl) {
  AFrameInPartsMatchesItDrawnWhole(Drawing::kAccelerated);
}

void PartialRedrawTest::AFrameInPartsMatchesItDrawnWhole(Drawing drawing) {
  Window partial;
  Window whole;
  Open(partial, false, drawing);
  Open(whole, false, drawing);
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
