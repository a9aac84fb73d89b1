/*
 * Boots the full game, renders its scene off screen at chosen sizes and judges the result by
 * reading single pixels. The reference picture is 1080 x 1920; a point found in that layout is
 * carried into other window shapes through Letterbox, which also tells which pixels lie outside
 * the reference area. One test checks the components that do the fitting, the other two check what
 * is drawn in the side or top and bottom strips. The tests rely on the fixture having booted and
 * advanced the game first.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Screenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/Letterbox.h"
#include "engine/render/Pixels.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiRoot.h"
#include "game/scene/Camera3DScale.h"
#include "game/scene/IpadFit.h"
#include "game/scene/Util.h"
#include "game/screens/MainWindow.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

// The booted game drawn off screen into windows of other shapes than the portrait screen it was laid
// out for.
class WindowShapeTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    // A fatal assertion in the base SetUp merely returns from that function, so without this check
    // the boot would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    Boot(5);
    Host().Advance(1.0);
  }
  static engine::Pixels::Rgba At(const engine::Pixels& pixels, int x, int y) {
    // Pixels are stored row by row. There is no bounds check, so x and y must lie inside the
    // picture; both are widened before the multiplication.
    return pixels.data[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) +
                       static_cast<std::size_t>(x)];
  }
  static bool IsBlack(engine::Pixels::Rgba p) { return p.r == 0 && p.g == 0 && p.b == 0; }
  // The output pixel where a reference point of the interface lands in a window of that size.
  static engine::Vec2 PixelOf(engine::Vec2 reference, int width, int height) {
    return engine::Letterbox::Fit(width, height).ReferenceToPixel(reference);
  }
  engine::Vec2 TapButtonCentre() const {
    const engine::Rect r =
        engine::UiRect::ScreenBounds(*MainWindow::Instance()->btnEnergy->transform()).value();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
};

TEST_F(WindowShapeTest, TheCameraAndEveryInterfaceLayerCarryTheirFittingComponents) {
  engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  Camera3DScale* scale = camera->gameObject()->GetComponent<Camera3DScale>();
  ASSERT_NE(scale, nullptr) << "on the gym's camera";
  EXPECT_FLOAT_EQ(camera->orthographicSize, scale->initOrthographicSize)
      << "the designed screen keeps its view";
  for (engine::CanvasLayer layer : {engine::CanvasLayer::Normal, engine::CanvasLayer::Modal,
                                    engine::CanvasLayer::Tips, engine::CanvasLayer::System}) {
    engine::Canvas* canvas = engine::UiRoot::GetCanvas(layer);
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(canvas->gameObject()->GetComponent<IpadFit>(), nullptr) << canvas->gameObject()->name();
  }
}

TEST_F(WindowShapeTest, WiderAndTallerWindowsShowMoreGymInsteadOfBlackBarsAroundTheSameLayout) {
  struct Case {
    int width, height;
  };
  // At the reference size layout units and pixels coincide, so the tap colour can be read without
  // going through Letterbox.
  const engine::Pixels phone = engine::Screenshot::Render(Host().App().GetScene(), 1080, 1920);
  ASSERT_EQ(phone.width, 1080);
  const engine::Vec2 tap = TapButtonCentre();
  // The layout's y runs opposite to the picture's rows, hence the flip: a centre at y = 200 is
  // read from row 1720.
  const engine::Pixels::Rgba tapColour = At(phone, static_cast<int>(tap.x), static_cast<int>(1920 - tap.y));
  // Two shapes wider than 9:16 and two taller. At 1920 x 1080 the layout shrinks to 607.5 pixels
  // wide, leaving about 656 on either side; at 1080 x 2400 it leaves 240 above and below.
  for (const Case c : {Case{1920, 1080}, Case{1600, 1200}, Case{1080, 2400}, Case{720, 1800}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const engine::Pixels shot = engine::Screenshot::Render(Host().App().GetScene(), c.width, c.height);
    ASSERT_EQ(shot.width, c.width);
    const engine::Rect inner = engine::Letterbox::Fit(c.width, c.height).ViewportPixels();
    // Sample the bars: the strip beside (or above and below) the reference area.
    int black = 0;
    int samples = 0;
    for (int y = 0; y < c.height; y += 7) {
      for (int x = 0; x < c.width; x += 7) {
        // The one pixel margin keeps samples off the border of the reference area, which can fall
        // on a fraction of a pixel.
        const bool inBar = x < inner.x - 1 || x > inner.x + inner.width + 1 || y < inner.y - 1 ||
                           y > inner.y + inner.height + 1;
        if (!inBar) continue;
        ++samples;
        if (IsBlack(At(shot, x, y))) ++black;
      }
    }
    // Without a sample the black count would be zero as well and the next check would pass without
    // testing anything.
    ASSERT_GT(samples, 0);
    EXPECT_EQ(black, 0) << "of " << samples << " samples in the bars";
    // The interface keeps its reference layout: the tap button is where that layout puts it.
    const engine::Vec2 p = PixelOf(tap, c.width, c.height);
    EXPECT_EQ(At(shot, static_cast<int>(p.x), static_cast<int>(p.y)), tapColour);
  }
}

TEST_F(WindowShapeTest, APopUpsScrimDimsTheGymBesideTheLayoutToo) {
  // Both pictures have the same size, so one coordinate names the same spot of wall before and
  // after the window opens.
  const engine::Pixels before = engine::Screenshot::Render(Host().App().GetScene(), 1920, 1080);
  WindowMgr::Instance().OpenWindow("SettingWindow");
  Host().Advance(1.0);
  const engine::Pixels after = engine::Screenshot::Render(Host().App().GetScene(), 1920, 1080);
  ASSERT_EQ(after.width, 1920);
  // A point of wall in the bar on the left, well away from the layout.
  const engine::Pixels::Rgba wall = At(before, 40, 300);
  const engine::Pixels::Rgba dimmed = At(after, 40, 300);
  // The comparison is strict, so an undrawn black bar fails too: 0 is not less than 0. A wall
  // summing to 540 must drop below 270.
  EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, (wall.r + wall.g + wall.b) / 2)
      << "the bar is dimmed with the layout";
}

}  // namespace
