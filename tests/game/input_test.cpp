/*
 * Drives the game's pointer input and screen fitting without the game itself. One test sends real
 * taps and drags through the event system to see which messages the input catcher puts on the bus;
 * the slider tests put such messages on the bus themselves and then call the slider's input step
 * by hand with a chosen frame time. The rest send move, zoom and reset messages, or call the
 * fitting code with made-up screen sizes. The bus is shared, so every slider alive in a test hears
 * a drag, but in the drag tests only those whose input step is called are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "game/frame/Send.h"
#include "game/scene/Camera3DScale.h"
#include "game/scene/CameraFitProxy.h"
#include "game/scene/EventTriggerMgr.h"
#include "game/scene/EventUtil.h"
#include "game/scene/GarageLerpMove.h"
#include "game/scene/IpadFit.h"
#include "game/scene/LerpMove.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Writes down the pointer messages of the bus, in order.
struct PointerMessages {
  // Holds the names in order of arrival, with a run of drag messages kept as one entry. Tests
  // clear it between gestures.
  std::vector<std::string> seen;
  // The bus keeps callbacks bound to this object's address, so the recorder has to stay where it
  // was made until its destructor has taken them off again.
  PointerMessages() {
    Send::RegisterMsg(SendType::CtrlDown, BroadcastCallBack::Of<&PointerMessages::OnDown>(this));
    Send::RegisterMsg(SendType::CtrlDrag, BroadcastCallBack::Of<&PointerMessages::OnDrag>(this));
    Send::RegisterMsg(SendType::CtrlUp, BroadcastCallBack::Of<&PointerMessages::OnUp>(this));
  }
  ~PointerMessages() {
    // The bus may already be gone when the recorder dies, and asking for the instance then could
    // bring it back to life, hence the check first.
    if (!Send::HasInstance()) return;
    Send::UnregisterMsg(SendType::CtrlDown, BroadcastCallBack::Of<&PointerMessages::OnDown>(this));
    Send::UnregisterMsg(SendType::CtrlDrag, BroadcastCallBack::Of<&PointerMessages::OnDrag>(this));
    Send::UnregisterMsg(SendType::CtrlUp, BroadcastCallBack::Of<&PointerMessages::OnUp>(this));
  }
  void OnDown(const Payload&) { seen.push_back("CtrlDown"); }
  void OnDrag(const Payload&) {
    // How many drag messages arrive depends on the number of pointer moves. Folding a run into one
    // entry lets a test state the order of a gesture without counting them.
    if (seen.empty() || seen.back() != "CtrlDrag") seen.push_back("CtrlDrag");
  }
  void OnUp(const Payload&) { seen.push_back("CtrlUp"); }
};

engine::PointerEventData PointerAt(float x, float y) {
  engine::PointerEventData data;
  data.position = {x, y};
  return data;
}

// A bare run with the event system and tweens: scene objects are made by hand.
class InputTest : public ::testing::Test {
 protected:
  // The event and tween systems are installed before the run begins, so both are there from the
  // first frame.
  void SetUp() override {
    engine::EventSystem::Install(app_);
    engine::TweenSystem::Install(app_);
    app_.BeginRun();
  }
  void TearDown() override { app_.EndRun(); }

  // Anchors at the parent's corners with no extra size make the object fill its parent, so it can
  // be hit anywhere on the canvas.
  engine::GameObject* Full(const std::string& name, engine::Transform* parent) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    engine::Transform* t = object->transform();
    t->anchorMin = {0, 0};
    t->anchorMax = {1, 1};
    t->sizeDelta = {0, 0};
    return object;
  }

  // A slider of the gym view, made inactive so its bounds are in place when it is enabled.
  LerpMove* Slider(float minX, float maxX, CameraType type) {
    engine::GameObject* object = engine::GameObject::Create("Main Camera");
    object->SetActive(false);
    auto* move = object->AddComponent<LerpMove>();
    move->MinX = minX;
    move->MaxX = maxX;
    move->CameraType = type;
    object->SetActive(true);
    return move;
  }

  // Sends press and movement but no release, so the finger counts as still down afterwards. A test
  // that wants the slide to coast has to send the release itself.
  static void Drag(float fromX, float fromY, float toX, float toY) {
    Send::SendMsg(SendType::CtrlDown, Payload{PointerAt(fromX, fromY)});
    Send::SendMsg(SendType::CtrlDrag, Payload{PointerAt(toX, toY)});
  }

  // Declared before the application and so destroyed after it, which keeps the capture in place
  // while the application is torn down.
  engine::LogCapture log_;
  engine::Application app_;
};

// ---- the input catcher --------------------------------------------------------------------------

TEST_F(InputTest, ATapIsBroadcastAndReachesWhatLiesBeneathTheCatcherButADragIsNoClick) {
  engine::GameObject* canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::GameObject* below = engine::GameObject::Create("Below", canvas->transform());
  below->transform()->sizeDelta = {300, 300};
  below->AddComponent<engine::Image>();
  int clicks = 0;
  below->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
  // Made after the button and under the same canvas, so it lies on top. Its image is clear, yet it
  // still takes the hits.
  engine::GameObject* catcher = Full("Catcher", canvas->transform());
  catcher->AddComponent<engine::Image>()->color = engine::Color::Clear();
  auto* mgr = catcher->AddComponent<EventTriggerMgr>();
  app_.Advance(kFrame);  // Start binds the trigger
  ASSERT_NE(mgr->eventTrigger.Get(), nullptr);

  // Created only now, so the list starts with the first tap.
  PointerMessages bus;
  engine::EventSystem& events = *engine::EventSystem::Current();
  const engine::Vec2 centre{540, 960};
  ASSERT_EQ(events.TopmostHit(centre), catcher) << "the catcher lies over the button";
  events.Tap(centre);
  EXPECT_EQ(bus.seen, (std::vector<std::string>{"CtrlDown", "CtrlUp"}));
  EXPECT_EQ(clicks, 1) << "the tap went through to the button";

  bus.seen.clear();
  events.PointerDown(centre);
  // Two moves on purpose: both belong to one drag and must leave a single entry in the recorder.
  // The release lies 120 pixels from the press, so the gesture no longer counts as a click.
  events.PointerMove({centre.x + 60, centre.y});
  events.PointerMove({centre.x + 120, centre.y});
  events.PointerUp({centre.x + 120, centre.y});
  EXPECT_EQ(bus.seen, (std::vector<std::string>{"CtrlDown", "CtrlDrag", "CtrlUp"}));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(mgr->canClick);

  // A tap where nothing lies beneath goes nowhere.
  bus.seen.clear();
  events.Tap({100, 100});
  EXPECT_EQ(bus.seen, (std::vector<std::string>{"CtrlDown", "CtrlUp"}));
  EXPECT_EQ(clicks, 1);
}

// ---- sliding under a finger ---------------------------------------------------------------------

TEST_F(InputTest, AHundredPixelDragSidewaysOrUpSlidesOneAndAQuarterUnits) {
  struct Case {
    float dx, dy, expectedX;
  };
  // A pixel is worth 0.0125 units and both directions are added: 100 across and 100 up give 200 *
  // 0.0125 = 2.5. The last case asks for -0.5 and is held at the lower bound of 0.
  for (const Case c : {Case{100, 0, 1.25f}, Case{0, 100, 1.25f}, Case{100, 100, 2.5f}, Case{-40, 0, 0.0f}}) {
    LerpMove* move = Slider(0.0f, 10.0f, CameraType::MainCamera);
    Drag(500, 500, 500 + c.dx, 500 + c.dy);
    move->HandleMouseInput(kFrame);
    EXPECT_NEAR(move->transform()->localPosition.x, c.expectedX, 1e-4f) << c.dx << ", " << c.dy;
    // A finger held still moves nothing more.
    move->HandleMouseInput(kFrame);
    EXPECT_NEAR(move->transform()->localPosition.x, c.expectedX, 1e-4f);
    EXPECT_EQ(move->Speed, engine::Vec3{});
  }
}

TEST_F(InputTest, AfterReleaseTheSlideCoastsAndStopsOnceTheSpeedFallsBelowOne) {
  LerpMove* move = Slider(0.0f, 100.0f, CameraType::MainCamera);
  // One frame's drag worth 10 units per second, then the finger lifts.
  const float pixels = 10.0f * kFrame / LerpMove::kDragFactor / 0.5f;
  Drag(0, 0, pixels, 0);
  move->HandleMouseInput(kFrame);
  ASSERT_NEAR(move->Speed.x, 10.0f, 1e-3f);
  // Only after the release does the speed decay by itself; with the finger down the next step
  // would set it to zero.
  Send::SendMsg(SendType::CtrlUp, Payload{PointerAt(pixels, 0)});

  int frames = 0;
  // The limit of 600 frames, ten seconds, ends the loop should the speed fail to reach zero, and
  // the time check below then reports it.
  while (move->Speed.x != 0.0f && frames < 600) {
    move->HandleMouseInput(kFrame);
    ++frames;
  }
  // The speed follows 10 * 0.1^t, so it reaches the stopping limit of 1 at t = 1, after about 60
  // frames.
  EXPECT_NEAR(frames * kFrame, 1.0f, 0.05f) << "a tenth of the speed is left after a second";
  const float stoppedAt = move->transform()->localPosition.x;
  // The coast covers about the integral of 10 * 0.1^t over that second.
  EXPECT_NEAR(stoppedAt - 10.0f * kFrame, 10.0f * (1.0f - 0.1f) / std::log(10.0f), 0.1f);
  move->HandleMouseInput(kFrame);
  EXPECT_EQ(move->transform()->localPosition.x, stoppedAt);
}

TEST_F(InputTest, TheMainViewKeepsZeroAsItsLowerBoundTheGarageViewItsOwn) {
  LerpMove* main = Slider(-5.0f, 5.0f, CameraType::MainCamera);
  LerpMove* garage = Slider(-5.0f, 5.0f, CameraType::GarageCamera);
  // Both sliders hear this one message. It asks for 2000 * 0.0125 = 25 units to the left, far past
  // either bound, so each ends exactly on its own: 0 for the main view, -5 for the garage.
  Drag(1000, 1000, 0, 0);  // far to the left
  main->HandleMouseInput(kFrame);
  garage->HandleMouseInput(kFrame);
  EXPECT_EQ(main->transform()->localPosition.x, 0.0f);
  EXPECT_EQ(garage->transform()->localPosition.x, -5.0f);

  // This message opens the main view's lower bound from zero to its own MinX. The drag is sent
  // again because the first one has been used up.
  Send::SendMsg(SendType::LaunchOver);
  Drag(1000, 1000, 0, 0);
  main->HandleMouseInput(kFrame);
  EXPECT_EQ(main->transform()->localPosition.x, -5.0f) << "told to, the main view takes its own bound";

  Drag(0, 0, 5000, 0);
  main->HandleMouseInput(kFrame);
  EXPECT_EQ(main->transform()->localPosition.x, 5.0f);
}

TEST_F(InputTest, AFrameOfNoTimeLeavesThePositionANumber) {
  LerpMove* move = Slider(0.0f, 10.0f, CameraType::MainCamera);
  Drag(0, 0, 100, 0);
  // Speed is distance over time, so a frame of zero length could give an infinite or undefined
  // value that would stick in the position. The drag must not be lost either: after the next
  // normal frame the full 1.25 units are there.
  move->HandleMouseInput(0.0f);
  move->HandleMouseInput(kFrame);
  EXPECT_TRUE(std::isfinite(move->transform()->localPosition.x));
  EXPECT_NEAR(move->transform()->localPosition.x, 1.25f, 1e-4f);
}

TEST_F(InputTest, ProgrammaticMovesAimAtTheirTargetWithinTheBounds) {
  EXPECT_NEAR(LerpMove::TargetX(7), -32.242f, 1e-3f);
  // The index is held to 0 through 29, so a number outside that range gives the nearest end
  // instead of reading past the table.
  EXPECT_EQ(LerpMove::TargetX(-3), LerpMove::TargetX(0));
  EXPECT_EQ(LerpMove::TargetX(99), LerpMove::TargetX(29));

  LerpMove* garage = Slider(-40.0f, 10.0f, CameraType::GarageCamera);
  // The message carries an index and not a position; the slider looks its target up, here the
  // -32.242 from above. The 0.4 seconds that follow are enough for the move to finish.
  Send::SendMsg(SendType::ProductionUnlock, Payload{7});
  app_.Advance(0.4);
  EXPECT_NEAR(garage->transform()->position().x, -32.242f, 1e-3f);

  LerpMove* main = Slider(-40.0f, 10.0f, CameraType::MainCamera);
  main->minXClamp = 0.0f;
  main->move(-32.0f);
  // The target of 25 lies beyond MaxX, so the slider stops at 10. Ending there also shows that the
  // earlier move to the left no longer pulls on it.
  Send::SendMsg(SendType::CameraMove, Payload{25.0f});  // replaces the running move
  app_.Advance(0.4);
  EXPECT_NEAR(main->transform()->position().x, 10.0f, 1e-4f);
}

TEST_F(InputTest, TheGarageSliderStartsAtItsFarEndAndKeepsToItsBounds) {
  engine::GameObject* object = engine::GameObject::Create("Garage");
  auto* garage = object->AddComponent<GarageLerpMove>();
  // Checked without advancing a frame: the component takes its start position as soon as it is
  // added to an active object.
  EXPECT_EQ(object->transform()->position().x, 66.55f);
  EXPECT_EQ(log_.Count("Init"), 1u);

  // The start is also the upper bound, so a drag to the right moves nothing. The long drag to the
  // left after it runs into the lower bound of 31.3.
  Drag(0, 0, 500, 0);
  garage->HandleMouseInput(kFrame);
  EXPECT_EQ(object->transform()->localPosition.x, 66.55f);
  Drag(500, 0, -5000, 0);
  garage->HandleMouseInput(kFrame);
  EXPECT_EQ(object->transform()->localPosition.x, 31.3f);

  struct Case {
    int tag;
    float x;
  };
  // The tags are picked from across the range, and the last two lie just outside it: 0 and 31 have
  // no place of their own and give 0.
  for (const Case c : {Case{1, 62.49f}, Case{5, 68.49f}, Case{7, 58.7f}, Case{16, 46.1f}, Case{30, 39.7f},
                       Case{0, 0.0f}, Case{31, 0.0f}}) {
    EXPECT_NEAR(GarageLerpMove::TagX(c.tag), c.x, 1e-4f) << c.tag;
  }

  engine::Destroy(object);
  // Destroy only marks the object. The component goes, and logs its clearing, when the next frame
  // runs.
  app_.Advance(kFrame);
  EXPECT_EQ(log_.Count("Clear"), 1u);
}

// ---- screen fitting -----------------------------------------------------------------------------

TEST_F(InputTest, ATabletShapedScreenMakesEveryShownCanvasMatchItsHeight) {
  engine::GameObject* root = engine::GameObject::Create("UIRoot");
  auto* rootScaler = root->AddComponent<engine::CanvasScaler>();
  auto* shownScaler =
      engine::GameObject::Create("Shown", root->transform())->AddComponent<engine::CanvasScaler>();
  engine::GameObject* hidden = engine::GameObject::Create("Hidden", root->transform());
  auto* hiddenScaler = hidden->AddComponent<engine::CanvasScaler>();
  hidden->SetActive(false);
  auto* fit = root->AddComponent<IpadFit>();

  // The screen's shape decides. 1080 / 1920 = 0.5625 counts as a phone and changes nothing, while
  // 1440 / 1920 = 0.75 counts as a tablet and makes the scalers match the height.
  fit->Fit(1080, 1920);
  EXPECT_EQ(rootScaler->matchWidthOrHeight, 0.0f) << "a phone keeps its scalers";
  fit->Fit(1440, 1920);
  EXPECT_EQ(rootScaler->matchWidthOrHeight, 1.0f);
  EXPECT_EQ(shownScaler->matchWidthOrHeight, 1.0f);
  // An inactive canvas is passed over, so one that is shown later keeps its old setting unless the
  // fit runs again.
  EXPECT_EQ(hiddenScaler->matchWidthOrHeight, 0.0f);
}

TEST_F(InputTest, TheCameraKeepsTheDesignedWidthOnAnotherScreenShape) {
  engine::GameObject* rig = engine::GameObject::Create("Rig");
  rig->transform()->localPosition = {1, 10, 2};
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera", rig->transform());
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  auto* scale = cameraObject->AddComponent<Camera3DScale>();
  scale->initOrthographicSize = 5.0f;
  scale->Fit(1440, 1920, "Pixel");
  // Gives 3.75. The visible width is twice the size times the width-to-height ratio, so 2 * 5 *
  // 0.5625 and 2 * 3.75 * 0.75 both come to 5.625 units.
  EXPECT_NEAR(camera->orthographicSize, 0.5625f * 5.0f / 0.75f, 1e-5f);
  EXPECT_EQ(rig->transform()->localPosition, (engine::Vec3{1, 10, 2})) << "an orthographic fit moves nothing";

  scale->isOrthographic = false;
  scale->initFieldOfView = 60.0f;
  scale->heightFactor = 0.5f;
  scale->Fit(1440, 1920, "Pixel");
  EXPECT_NEAR(camera->fieldOfView, 0.5625f * 60.0f / 0.75f, 1e-4f);
  // Only the perspective fit moves the parent. Its height of 10 is scaled by 0.75 to 7.5 and then
  // lowered by half the difference in ratio, 7.5 * (1 - 0.5 * 0.1875), about 6.797.
  EXPECT_NEAR(rig->transform()->localPosition.y, 10.0f * 0.5625f / 0.75f * (1.0f - 0.5f * (0.75f - 0.5625f)),
              1e-4f);
  EXPECT_EQ(rig->transform()->localPosition.x, 1.0f);
  EXPECT_EQ(rig->transform()->localPosition.z, 2.0f);

  // The device name outweighs the computed height: this one gets a fixed parent height, and the
  // blanks around the name do no harm.
  scale->Fit(1440, 1920, "  iPad13,4 ");
  EXPECT_EQ(rig->transform()->localPosition.y, Camera3DScale::kIpadParentY);
}

TEST_F(InputTest, TheCameraRigZoomsByHalfAUnitAndGoesBackWhereItStarted) {
  engine::GameObject* rig = engine::GameObject::Create("Gym");
  rig->transform()->localPosition = {0, 0.5f, 0};
  auto* camera = engine::GameObject::Create("Main Camera", rig->transform())->AddComponent<engine::Camera>();
  camera->orthographicSize = 3.0f;
  // Added last, once the camera child exists and the rig stands at its start position, because the
  // reset below must return to exactly that place.
  rig->AddComponent<CameraFitProxy>();

  Send::SendMsg(SendType::CameraSizeChange, Payload{true});
  EXPECT_FLOAT_EQ(camera->orthographicSize, 3.5f);
  Send::SendMsg(SendType::CameraSizeChange, Payload{false});
  // Each message changes the current size by half a unit and does not choose between two fixed
  // sizes, so 3.5 falls to 3.0 and then to 2.5.
  Send::SendMsg(SendType::CameraSizeChange, Payload{false});
  EXPECT_FLOAT_EQ(camera->orthographicSize, 2.5f);

  rig->transform()->localPosition = {4, 4, 4};
  Send::SendMsg(SendType::ResetCameraPosition);
  EXPECT_EQ(rig->transform()->position(), (engine::Vec3{0, 0.5f, 0}));
}

TEST_F(InputTest, AClickHandlerGoesOnlyOnWhatCanBeHit) {
  engine::GameObject* canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::GameObject* plain = engine::GameObject::Create("Plain", canvas->transform());
  int clicks = 0;
  // Without an image there is nothing for the pointer to hit, so the call logs a message and
  // leaves the object without a trigger.
  EventUtil::AddClickEvent(plain, [&](engine::PointerEventData&) { ++clicks; });
  EXPECT_EQ(log_.Count("no box collider"), 1u);
  EXPECT_EQ(plain->GetComponent<engine::EventTrigger>(), nullptr);

  engine::GameObject* target = Full("Target", canvas->transform());
  target->AddComponent<engine::Image>();
  EventUtil::AddClickEvent(target, [&](engine::PointerEventData&) { ++clicks; });
  // The two handlers add different amounts, so the total tells which ran: 10 means only the newer
  // one, 11 would mean both.
  EventUtil::AddClickEvent(target, [&](engine::PointerEventData&) { clicks += 10; });
  auto* trigger = target->GetComponent<engine::EventTrigger>();
  ASSERT_NE(trigger, nullptr);
  ASSERT_EQ(trigger->triggers.size(), 1u) << "the newest handler replaces the others";
  engine::EventSystem::Current()->Tap({540, 960});
  EXPECT_EQ(clicks, 10);

  // Removing takes away the handler but keeps the click entry in the trigger list. The second tap
  // therefore adds nothing, while the list still holds one entry for clicks.
  EventUtil::RemoveClickEvent(target, {});
  engine::EventSystem::Current()->Tap({540, 960});
  EXPECT_EQ(clicks, 10);
  ASSERT_EQ(trigger->triggers.size(), 1u);
  EXPECT_EQ(trigger->triggers[0].eventID, engine::EventTriggerType::PointerClick);
}

}  // namespace
