/*
 * Exercises the Util helpers and the small scene components (proxies, followers, translated
 * labels) on real engine objects inside a running application. A test builds its nodes, adds the
 * component under test, moves time on with app_.Step or app_.Advance, and reads the result from
 * the transform, image or text. Several components act the moment they are added or given a
 * target, so the state they start from has to be set up first. Messages count as results too: log_
 * shows whether a helper refused its input aloud or silently. LangProxyTest adds labels that react
 * to the LangChange message.
 */
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/res/Sprite.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiRoot.h"
#include "game/frame/Send.h"
#include "game/scene/EventPenetrateProxy.h"
#include "game/scene/FollowTarget.h"
#include "game/scene/LangProxy.h"
#include "game/scene/PositionProxy.h"
#include "game/scene/RotateSelfProxy.h"
#include "game/scene/ScaleProxy.h"
#include "game/scene/ToggleProxy.h"
#include "game/scene/UiFollowTarget.h"
#include "game/scene/Util.h"

namespace {

using engine::GameObject;

class UtilTest : public ::testing::Test {
 protected:
  void SetUp() override { app_.BeginRun(); }
  void TearDown() override { app_.EndRun(); }

  // A node of the interface: under a root canvas, `size` big, its centre `offset` from the canvas centre.
  GameObject* UiNode(const std::string& name, engine::Transform* parent, engine::Vec2 size,
                     engine::Vec2 offset = {}) {
    GameObject* node = GameObject::Create(name, parent);
    node->transform()->sizeDelta = size;
    node->transform()->anchoredPosition = offset;
    return node;
  }

  // Declared before app_, so it is built first and destroyed last and can record during the
  // application's whole life.
  engine::LogCapture log_;
  engine::Application app_;
};

TEST_F(UtilTest, AddMissingComponentNeverAttachesASecondOne) {
  GameObject* bare = GameObject::Create("Bare");
  engine::Text* first = Util::AddMissingComponent<engine::Text>(bare);
  engine::Text* second = Util::AddMissingComponent<engine::Text>(bare);
  EXPECT_EQ(first, second);
  EXPECT_EQ(bare->GetComponents<engine::Text>().size(), 1u);
  // Through a component: the object that carries it gets the new one. (Taken apart so the lookup
  // cannot be evaluated before the add.)
  engine::Image* added = Util::AddMissingComponent<engine::Image>(first);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added, bare->GetComponent<engine::Image>());
  EXPECT_EQ(Util::AddMissingComponent<engine::Image>(first), added);
  // The casts choose the overload, since a bare nullptr would fit both pointer types. Either way a
  // null owner gives null back instead of an object.
  EXPECT_EQ(Util::AddMissingComponent<engine::Image>(static_cast<engine::Component*>(nullptr)), nullptr);
  EXPECT_EQ(Util::AddMissingComponent<engine::Image>(static_cast<GameObject*>(nullptr)), nullptr);
}

TEST_F(UtilTest, GetChildControlFollowsThePathOneLevelPerName) {
  GameObject* window = GameObject::Create("Win");
  GameObject* button = GameObject::Create("BtnUpgrade", window->transform());
  GameObject* cost = GameObject::Create("TxtCost", button->transform());
  auto* text = cost->AddComponent<engine::Text>();

  EXPECT_EQ(Util::GetChildControl<engine::Text>(window, "BtnUpgrade/TxtCost"), text);
  EXPECT_EQ(Util::GetChildControl<engine::Text>(window, "TxtCost"), nullptr)
      << "no search of deeper descendants";
  // Here the path is found but its node carries no Image; below, the last name itself is missing.
  // The caller gets null for both and cannot tell them apart.
  EXPECT_EQ(Util::GetChildControl<engine::Image>(window, "BtnUpgrade/TxtCost"), nullptr);
  EXPECT_EQ(Util::GetChildControl<engine::Text>(window, "BtnUpgrade/Nope"), nullptr);
  // Asking for GameObject returns the node at the end of the path itself rather than a component
  // on it.
  EXPECT_EQ(Util::GetChildControl<GameObject>(window, "BtnUpgrade"), button);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u) << "lookups fail silently";
}

TEST_F(UtilTest, SetTextShowsTheLookupAndRefusesNothingToShow) {
  GameObject* label = GameObject::Create("TxtTitle");
  auto* text = label->AddComponent<engine::Text>();
  Util::SetText(text, "PLAY FOR GIFTS");
  EXPECT_EQ(text->text, "PLAY FOR GIFTS");

  // An empty string is refused with an error and the old text stays, so SetText cannot be used to
  // clear a label.
  Util::SetText(text, "");
  EXPECT_EQ(text->text, "PLAY FOR GIFTS");
  EXPECT_EQ(log_.Count("Can not set text: TxtTitle (Text) string: "), 1u);
  Util::SetText(nullptr, "Hello");
  // With no text object the name part of the message is blank, which leaves two spaces before
  // "string".
  EXPECT_EQ(log_.Count("Can not set text:  string: Hello"), 1u);
}

TEST_F(UtilTest, SetTextWritesNumbersAndDatesInTheirGeneralForm) {
  auto* text = GameObject::Create("Txt")->AddComponent<engine::Text>();
  // Numbers keep at most seven significant digits. 1234567 just fits, while 12345678 has eight and
  // turns into an exponent form rounded to 1.234568; very small values such as 0.00001 use an
  // exponent as well.
  const std::vector<std::pair<float, std::string>> numbers = {
      {1.5f, "1.5"},
      {0.0f, "0"},
      {-2.25f, "-2.25"},
      {1234567.0f, "1234567"},
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.3333333"},
      {12345678.0f, "1.234568E+07"},
      {0.00001f, "1E-05"},
  };
  for (const auto& [value, shown] : numbers) {
    Util::SetText(text, value);
    EXPECT_EQ(text->text, shown) << value;
  }
  // Month and day are written without leading zeros and the time of day is left out.
  Util::SetText(text, engine::DateTime::FromParts(2026, 3, 7, 10, 0, 0));
  EXPECT_EQ(text->text, "2026-3-7");
  // Unlike the string form above, the number form passes over a null text without logging an
  // error.
  Util::SetText(static_cast<engine::Text*>(nullptr), 1.0f);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
}

TEST_F(UtilTest, TransformAndColourHelpersKeepWhatTheyDoNotSet) {
  engine::Transform* t = GameObject::Create("Node")->transform();
  t->localPosition = {1, 2, 3};
  Util::SetPosX(t, 7);
  Util::SetPosY(t, 8);
  // Each setter changes one axis: x and y are new, and z still has the 3 it started with.
  EXPECT_EQ(t->localPosition, (engine::Vec3{7, 8, 3}));
  Util::SetRotZ(t->gameObject(), 45);
  Util::SetScale(t, 2);
  EXPECT_EQ(t->localRotation, 45.0f);
  EXPECT_EQ(t->localScale, (engine::Vec3{2, 2, 2}));
  Util::Reset(t);
  EXPECT_EQ(t->localPosition, (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(t->localRotation, 0.0f);
  EXPECT_EQ(t->localScale, (engine::Vec3{1, 1, 1}));

  auto* image = t->gameObject()->AddComponent<engine::Image>();
  image->color = {0.1f, 0.2f, 0.3f, 0.4f};
  Util::SetAlpha(image, 0.9f);
  EXPECT_EQ(image->color, (engine::Color{0.1f, 0.2f, 0.3f, 0.9f}));
  // The colour passed in has alpha 0, but SetRGB ignores it, so the 0.9 from SetAlpha must
  // survive.
  Util::SetRGB(image, {1, 0, 1, 0});
  EXPECT_EQ(image->color, (engine::Color{1, 0, 1, 0.9f}));
  auto* outline = GameObject::Create("Label")->AddComponent<engine::Outline>();
  Util::SetRGB(outline, {0, 1, 0, 1});
  // The outline's alpha was never set here, so 0.5 is the value it was created with; the 1 in the
  // argument is not taken over.
  EXPECT_EQ(outline->effectColor, (engine::Color{0, 1, 0, 0.5f}));
}

TEST_F(UtilTest, SetSpriteByFillFillsTheNewSpriteInOnce) {
  auto* image = GameObject::Create("Icon")->AddComponent<engine::Image>();
  // A blank sprite is enough, because the test compares its address and not its contents.
  engine::Sprite star;
  const engine::Sprite* sprite = &star;
  Util::SetSpriteByFill(image, sprite);
  EXPECT_EQ(image->overrideSprite, sprite);
  // The fill drops to zero in the call itself, before a frame runs, so the new sprite is never
  // shown whole before it fills in.
  EXPECT_EQ(image->fillAmount, 0.0f);
  app_.Advance(0.2);
  EXPECT_GT(image->fillAmount, 0.3f);
  EXPECT_LT(image->fillAmount, 1.0f);
  app_.Advance(0.25);
  // 0.45 seconds have passed in total, and the fill has stopped at exactly 1.
  EXPECT_EQ(image->fillAmount, 1.0f);

  // Without the check for the same sprite this call would set the fill back to 0, and an icon
  // refreshed often would keep emptying.
  Util::SetSpriteByFill(image, sprite);
  EXPECT_EQ(image->fillAmount, 1.0f) << "the sprite already shown is not filled in again";
}

TEST_F(UtilTest, PlayAnimatorOnAHiddenObjectLogsOnlyWhenAsked) {
  GameObject* person = GameObject::Create("Person");
  auto* animator = person->AddComponent<engine::Animator>();
  // The object is inactive for both calls below, so the last argument is all that differs between
  // them.
  person->SetActive(false);
  Util::PlayAnimator(animator, "Run", false);
  EXPECT_EQ(log_.Count("Animator is not active!"), 0u);
  Util::PlayAnimator(animator, "Run", true);
  EXPECT_EQ(log_.Count("Animator is not active!"), 1u);
}

TEST_F(UtilTest, TriggerListenersJoinTheFirstEntryOfTheirKindAndLeaveEveryOne) {
  auto* trigger = GameObject::Create("Input")->AddComponent<engine::EventTrigger>();
  std::vector<std::string> heard;
  // These methods are never called. They lend their identity to the listener keys, since the
  // lambdas that do the work cannot be compared with one another for removal.
  struct Owner {
    void Down(engine::PointerEventData&) {}
    void Up(engine::PointerEventData&) {}
  } owner;
  const auto downKey = engine::ListenerKey::Of<&Owner::Down>(&owner);
  const auto upKey = engine::ListenerKey::Of<&Owner::Up>(&owner);

  Util::AddListener(
      trigger, engine::EventTriggerType::PointerDown, [&](auto&) { heard.push_back("down"); }, downKey);
  Util::AddListener(
      trigger, engine::EventTriggerType::PointerUp, [&](auto&) { heard.push_back("up"); }, upKey);
  // Joins the PointerDown entry made by the first call, so three adds leave two entries and the
  // first of them holds two listeners.
  Util::AddListener(
      trigger, engine::EventTriggerType::PointerDown, [&](auto&) { heard.push_back("down2"); }, downKey);
  ASSERT_EQ(trigger->triggers.size(), 2u);
  EXPECT_EQ(trigger->triggers[0].callback.ListenerCount(), 2u);

  // A second entry of the same kind, as a template may carry: removal reaches it too.
  engine::EventTrigger::Entry extra;
  extra.eventID = engine::EventTriggerType::PointerDown;
  extra.callback.AddListener([&](auto&) { heard.push_back("down3"); }, downKey);
  // Goes in directly, because Util::AddListener would have joined the existing entry instead of
  // making a second one.
  trigger->triggers.push_back(std::move(extra));

  engine::PointerEventData data;
  trigger->OnPointerDown(data);
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "down2", "down3"}));

  heard.clear();
  // One call has to remove three listeners that share downKey: two in the first entry and one in
  // the last. The PointerUp listener has another key and stays.
  Util::RemoveListener(trigger, engine::EventTriggerType::PointerDown, downKey);
  trigger->OnPointerDown(data);
  trigger->OnPointerUp(data);
  EXPECT_EQ(heard, (std::vector<std::string>{"up"}));
}

TEST_F(UtilTest, UnixSecondsRoundTripThroughLocalTime) {
  // The trip there and back cancels the local offset, so the result does not depend on the zone
  // the test runs in. Zero checks that the epoch itself is not taken for a missing time.
  for (const std::int64_t seconds : {std::int64_t{0}, std::int64_t{1700000000}, std::int64_t{1798000000}}) {
    EXPECT_EQ(Util::ToUnixTimestamp(Util::ToLocalDateTime(seconds)), seconds);
  }
  const engine::DateTime local = engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0);
  EXPECT_EQ(Util::ToUnixTimestamp(local), local.ToUnix());
}

TEST_F(UtilTest, ToggleProxyStartsInPlaceAndSlidesOnChange) {
  GameObject* sw = GameObject::Create("Switch");
  engine::Transform* finger = GameObject::Create("Finger", sw->transform())->transform();
  auto* bg = sw->AddComponent<engine::Image>();
  auto* toggle = sw->AddComponent<engine::Toggle>();
  // Set before the proxy is added, because the proxy takes its starting place from the toggle. The
  // finger, image and toggle must exist by then too.
  toggle->SetIsOnWithoutNotify(true);
  sw->AddComponent<ToggleProxy>();
  const engine::Color green{0, 1, 0, 1};
  const engine::Color grey{171.0f / 255.0f, 159.0f / 255.0f, 183.0f / 255.0f, 1.0f};
  // No frame has run yet: the first placement is immediate, without the slide that a later change
  // gets.
  EXPECT_EQ(finger->anchoredPosition, (engine::Vec2{20, 0}));
  EXPECT_EQ(bg->color, green);

  toggle->SetIsOn(false);
  app_.Advance(0.4);
  // Partway through the slide the finger lies strictly between its two ends, which rules out a
  // jump; after 0.85 seconds in total it has arrived.
  EXPECT_LT(finger->anchoredPosition.x, 20.0f);
  EXPECT_GT(finger->anchoredPosition.x, -20.0f);
  app_.Advance(0.45);
  EXPECT_EQ(finger->anchoredPosition, (engine::Vec2{-20, 0}));
  // The colour is reached by blending, so the channels are compared with a small tolerance.
  EXPECT_NEAR(bg->color.r, grey.r, 1e-6f);
  EXPECT_NEAR(bg->color.g, grey.g, 1e-6f);
  EXPECT_NEAR(bg->color.b, grey.b, 1e-6f);
  EXPECT_EQ(bg->color.a, 1.0f);
}

TEST_F(UtilTest, EventPenetrateProxyLetsTapsThroughItsHoleOnly) {
  engine::EventSystem& events = engine::EventSystem::Install(app_);
  engine::Transform* canvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal)->transform();
  GameObject* button = UiNode("Button", canvas, {200, 200});
  button->AddComponent<engine::Image>();
  int clicks = 0;
  button->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
  // Size zero with anchors at opposite corners means no margin: the node fills the canvas. Being
  // created after the button, it also lies on top of it.
  GameObject* blocker = UiNode("Blocker", canvas, {0, 0});
  blocker->transform()->anchorMin = {0, 0};
  blocker->transform()->anchorMax = {1, 1};
  blocker->AddComponent<engine::Image>()->color = {0, 0, 0, 0.5f};
  auto* proxy = blocker->AddComponent<EventPenetrateProxy>();
  auto* hole = UiNode("Hole", blocker->transform(), {200, 200})->AddComponent<engine::Image>();
  // The hole only marks an area. As a raycast target it would catch the tap itself and the button
  // below would still hear nothing.
  hole->raycastTarget = false;

  const engine::Vec2 centre{540, 960};
  events.Tap(centre);
  EXPECT_EQ(clicks, 0) << "without a target the blocker takes every tap";

  proxy->target = hole;
  events.Tap(centre);
  EXPECT_EQ(clicks, 1);
  events.Tap({540, 1500});
  // The hole spans 860 to 1060 in y, so 1500 lies outside it. The button is not there either, so
  // the click count alone would prove nothing; the topmost hit shows that the blocker still takes
  // the tap.
  EXPECT_EQ(events.TopmostHit({540, 1500}), blocker);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UtilTest, ScaleProxyPulsesBetweenItsBounds) {
  GameObject* icon = GameObject::Create("Icon");
  icon->transform()->localScale = {0.9f, 0.9f, 0.9f};
  auto* pulse = icon->AddComponent<ScaleProxy>();
  pulse->minScale = 0.9f;
  pulse->maxScale = 1.1f;
  pulse->speed = 0.5f;
  // Equals the scale the icon was given before the component was added, so the pulse begins
  // without a jump.
  EXPECT_FLOAT_EQ(pulse->timer, 0.9f);

  std::vector<double> turns;
  bool growing = pulse->isScale;
  // Both start outside the range of the pulse, so the first frame replaces them.
  float lowest = 2.0f;
  float highest = 0.0f;
  for (int frame = 1; frame <= 60 * 4; ++frame) {
    app_.Step();
    lowest = std::min(lowest, icon->transform()->localScale.x);
    highest = std::max(highest, icon->transform()->localScale.x);
    // isScale flips at a bound, so a change of it marks a turn; the frame number over 60 gives the
    // time in seconds.
    if (pulse->isScale != growing) {
      growing = pulse->isScale;
      turns.push_back(frame / 60.0);
    }
  }
  ASSERT_GE(turns.size(), 4u);
  // From 0.9 to 1.1 at 0.5 a second takes 0.4 seconds, and there and back 0.8. Turns two apart are
  // of the same kind, so their distance is a full period wherever the pulse began.
  EXPECT_NEAR(turns[2] - turns[0], 0.8, 0.05) << "a full period";
  EXPECT_NEAR(turns[3] - turns[1], 0.8, 0.05);
  EXPECT_NEAR(highest, 1.1f, 0.01f);
  EXPECT_NEAR(lowest, 0.9f, 0.01f);
  EXPECT_EQ(icon->transform()->localScale.x, icon->transform()->localScale.z);
}

TEST_F(UtilTest, RotateAndPositionProxiesTurnAboutZ) {
  auto* spin = GameObject::Create("Light")->AddComponent<RotateSelfProxy>();
  app_.Advance(1.0);
  EXPECT_NEAR(spin->transform()->localRotation, -80.0f, 0.01f) << "clockwise, 80 degrees a second";

  GameObject* parent = GameObject::Create("Tilted");
  parent->transform()->localRotation = 30.0f;
  GameObject* label = GameObject::Create("Upright", parent->transform());
  label->transform()->localRotation = 10.0f;
  auto* upright = label->AddComponent<PositionProxy>();
  // Parent 30 plus own 10 would give 40; adding the proxy sets the world rotation to 0, which
  // makes the local one -30. With the parent at 50 that leaves the 20 expected below, until Adjust
  // is called again.
  EXPECT_FLOAT_EQ(label->transform()->rotation(), 0.0f);
  parent->transform()->localRotation = 50.0f;
  EXPECT_FLOAT_EQ(label->transform()->rotation(), 20.0f) << "later turns of the parent are not undone";
  upright->Adjust();
  EXPECT_FLOAT_EQ(label->transform()->rotation(), 0.0f);
}

TEST_F(UtilTest, FollowTargetTracksUntilTheTargetIsCleared) {
  GameObject* hand = GameObject::Create("Finger");
  hand->transform()->localRotation = 15.0f;
  GameObject* target = GameObject::Create("Machine");
  target->transform()->localPosition = {3, 4, 0};
  auto* follow = hand->AddComponent<FollowTarget>();
  follow->SetTarget(target->transform());
  // SetTarget places the follower at once; no frame has run yet.
  EXPECT_EQ(hand->transform()->position(), (engine::Vec3{3, 4, 0}));

  target->transform()->localPosition = {5, 6, 0};
  app_.Step();
  EXPECT_EQ(hand->transform()->position(), (engine::Vec3{5, 6, 0}));
  // Position alone is copied, so the hand keeps its own tilt while it follows.
  EXPECT_EQ(hand->transform()->localRotation, 15.0f);

  follow->SetTarget(nullptr);
  // The target moves after it was cleared, so a follower still holding on to it would jump to 9, 9
  // in the next frame.
  target->transform()->localPosition = {9, 9, 0};
  app_.Step();
  EXPECT_EQ(hand->transform()->position(), (engine::Vec3{5, 6, 0}));
}

TEST_F(UtilTest, FollowTargetOnTheInterfaceMatchesTheTargetsPivot) {
  engine::Transform* canvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal)->transform();
  GameObject* button = UiNode("Button", canvas, {100, 100}, {200, -300});
  GameObject* finger = UiNode("Finger", canvas, {50, 50});
  finger->AddComponent<FollowTarget>()->SetTarget(button->transform());
  const auto pivot = engine::UiRect::WorldPivot(*finger->transform());
  ASSERT_TRUE(pivot);
  // The canvas centre is 540, 960, and the button sits 200 to the right and 300 below it: 740,
  // 660.
  EXPECT_NEAR(pivot->x, 740.0f, 0.01f);
  EXPECT_NEAR(pivot->y, 660.0f, 0.01f);
}

// A follower that has arrived stays put without working out both places again, until anything
// either place is made of changes: then it is on the target's pivot again in that frame.
TEST_F(UtilTest, FollowTargetCatchesUpWithWhateverMovesEitherSide) {
  engine::Transform* canvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal)->transform();
  GameObject* panel = UiNode("Panel", canvas, {800, 800}, {-100, 50});
  GameObject* button = UiNode("Button", panel->transform(), {100, 100}, {200, -300});
  GameObject* holder = UiNode("Holder", canvas, {10, 10});
  GameObject* finger = UiNode("Finger", holder->transform(), {50, 50});
  finger->AddComponent<FollowTarget>()->SetTarget(button->transform());
  // The ASSERT inside leaves this lambda and not the test, so the later changes are still tried;
  // `what` tells which one failed.
  auto expectOnPivot = [&](const std::string& what) {
    const auto at = engine::UiRect::WorldPivot(*finger->transform());
    const auto wanted = engine::UiRect::WorldPivot(*button->transform());
    ASSERT_TRUE(at && wanted) << what;
    EXPECT_NEAR(at->x, wanted->x, 0.01f) << what;
    EXPECT_NEAR(at->y, wanted->y, 0.01f) << what;
  };
  // Lets the follower arrive and come to rest, so that the changes below must wake it from the
  // resting state.
  for (int i = 0; i < 3; ++i) app_.Step();
  expectOnPivot("settled");
  engine::Transform* b = button->transform();
  // The changes build on one another: none is undone, so each starts from the layout the ones
  // before it left behind.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"the target moved", [&] { b->anchoredPosition.x -= 75; }},
      {"the target moved by localPosition", [&] { b->localPosition.y += 12; }},
      {"the target's anchors",
       [&] {
         b->anchorMin = b->anchorMax = {1, 0};
       }},
      {"the target's pivot",
       [&] {
         b->pivot = {0, 1};
       }},
      {"the target's parent resized",
       [&] {
         panel->transform()->sizeDelta = {300, 1200};
       }},
      {"the target's parent turned", [&] { panel->transform()->localRotation = 30; }},
      {"the target's parent scaled",
       [&] {
         panel->transform()->localScale = {2, 0.5f, 1};
       }},
      {"the target moved elsewhere", [&] { b->SetParent(holder->transform()); }},
      {"the follower pushed away",
       [&] {
         // Here the target stays where it is, so watching the target alone would leave the
         // follower stranded.
         finger->transform()->anchoredPosition = {333, 333};
       }},
      {"the follower's parent moved",
       [&] {
         // The target was moved under this same holder above, so the change shifts both sides at
         // once.
         holder->transform()->anchoredPosition = {-40, 90};
       }},
      {"the follower's parent scaled",
       [&] {
         holder->transform()->localScale = {3, 3, 1};
       }},
  };
  for (const auto& [what, change] : changes) {
    change();
    // A single frame is allowed per change, so a follower that catches up one frame late fails.
    app_.Step();
    expectOnPivot(what);
  }
  engine::Tweens::AnchorPos(b, {10, 20}, 0.2f);
  // At 60 frames a second the 0.2-second tween needs 12 frames; 20 run past its end, so the
  // follower must have kept up to the final place.
  for (int i = 0; i < 20; ++i) app_.Step();
  expectOnPivot("after a tween moved the target");
}

TEST_F(UtilTest, UiFollowTargetKeepsANodeOverASceneObjectWhileAllThreeAreSet) {
  GameObject* cameraObject = GameObject::Create("Main Camera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->orthographicSize = 5.0f;  // 1920 pixels show 10 units: 192 pixels a unit
  engine::Transform* canvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal)->transform();
  GameObject* machine = GameObject::Create("Machine");
  machine->transform()->localPosition = {1, 2, 0};
  GameObject* bubble = UiNode("Bubble", canvas, {80, 80});
  auto* follow = bubble->AddComponent<UiFollowTarget>();

  follow->SetTarget(canvas, machine->transform(), camera);
  EXPECT_EQ(bubble->transform()->localPosition, (engine::Vec3{192, 384, 0})) << "placed at once";
  // Two units to the left give -384 pixels. The depth of 5 must not reach the node, whose z stays
  // 0.
  machine->transform()->localPosition = {-2, 0, 5};
  app_.Step();
  EXPECT_EQ(bubble->transform()->localPosition, (engine::Vec3{-384, 0, 0}));

  follow->ClearTarget();
  // All three references are dropped together, so none of them keeps pointing at an object that
  // may be destroyed later.
  EXPECT_FALSE(follow->canvas);
  EXPECT_FALSE(follow->tranTarget);
  EXPECT_FALSE(follow->worldCamera);
  machine->transform()->localPosition = {0, 0, 0};
  app_.Step();
  EXPECT_EQ(bubble->transform()->localPosition, (engine::Vec3{-384, 0, 0})) << "left where it was";

  // Places the bubble at 0, 0 at once, since the machine now stands at the origin; that is the
  // place it must keep below.
  follow->SetTarget(canvas, machine->transform(), camera);
  // Canvas and camera remain set, so the follower has to notice for itself that its target is
  // gone.
  engine::DestroyImmediate(machine);
  app_.Step();
  EXPECT_EQ(bubble->transform()->localPosition, (engine::Vec3{0, 0, 0}))
      << "a destroyed target is not followed";
}

class LangProxyTest : public UtilTest {
 protected:
  // A label whose LangProxy wakes with the given key, as a template would build it.
  LangProxy* Label(const std::string& shown, const std::string& key) {
    LangProxy* proxy = nullptr;
    {
      // Holds back waking until this block ends. Otherwise the proxy would wake inside
      // AddComponent, before its key is assigned.
      engine::Scene::AwakeDeferral building(*engine::Scene::Active());
      GameObject* label = GameObject::Create("Label");
      label->AddComponent<engine::Text>()->text = shown;
      proxy = label->AddComponent<LangProxy>();
      proxy->key = key;
    }
    // The block has closed by now and the proxy is awake, so callers can read txt and langKey
    // straight away.
    return proxy;
  }
};

TEST_F(LangProxyTest, ShowsItsKeyOrKeepsItsTextAcrossLanguageChanges) {
  // An empty key means that the label's own text is used in place of a lookup, and it must come
  // through a language change unaltered.
  LangProxy* keeps = Label("Settings", "");
  LangProxy* keyed = Label("placeholder", "Music");
  EXPECT_EQ(keeps->txt->text, "Settings");
  EXPECT_EQ(keyed->txt->text, "Music");
  EXPECT_EQ(keyed->langKey, "Music");

  Send::SendMsg(SendType::LangChange);
  EXPECT_EQ(keeps->txt->text, "Settings");
  EXPECT_EQ(keyed->txt->text, "Music");
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
}

TEST_F(LangProxyTest, AnEmptyLabelIsReportedAtCreationAndOnEveryChange) {
  LangProxy* empty = Label("", "");
  // With neither key nor text the label has just an empty string to show, which SetText refuses.
  // That gives one error at creation and one for each of the two changes, three in all.
  EXPECT_EQ(log_.Count("Can not set text: Label (Text) string: "), 1u);
  Send::SendMsg(SendType::LangChange);
  Send::SendMsg(SendType::LangChange);
  EXPECT_EQ(log_.Count("Can not set text: Label (Text) string: "), 3u);
  EXPECT_EQ(empty->txt->text, "");

  // If the proxy stayed registered for LangChange after its object was destroyed, the next message
  // would reach a dead label; the count staying at 3 shows that it does not.
  engine::DestroyImmediate(empty->gameObject());
  Send::SendMsg(SendType::LangChange);
  EXPECT_EQ(log_.Count("Can not set text: Label (Text) string: "), 3u) << "a destroyed label hears nothing";
}

}  // namespace
