/*
 * Drives the guide window over a screen of test buttons and checks how a tutorial step is shown,
 * followed, completed and replaced. ShowGuide puts up a mask with a copy of the target button and
 * a finger above it. A tap on the copy, the fifth tap on the mask or the start of another step
 * completes the shown one, which runs the target's own action and sends GuideComplete to the
 * listener. The fixture sets the clock, the prefs, the resource root and the window types before
 * the run begins, and the tests then advance frames by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/frame/Send.h"
#include "game/rewards/GuideMgr.h"
#include "game/screens/GuideWindow.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefGuide.h"
#include "game/windows/UIRootTwoD.h"
#include "game/windows/WindowMgr.h"
#include "support/ShippedResources.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(PULSEGYM_SOURCE_DIR) / "resources";

// Windows the guide's pop-up closing is checked against.
class GuideTestWindow : public BaseWindowWrapper<GuideTestWindow> {};

// Records the completed steps in the order they are announced. It registers with its own address,
// so it must stay in place, and Stop must be called before it is destroyed.
struct CompletionListener {
  std::vector<GuideId> completed;
  void OnGuideComplete(const Payload& objs) { completed.push_back(PayloadAt<GuideId>(objs, 0)); }
  void Listen() {
    Send::RegisterMsg(SendType::GuideComplete,
                      BroadcastCallBack::Of<&CompletionListener::OnGuideComplete>(this));
  }
  // Names the same method and object as Listen, so that the two calls refer to one registration.
  void Stop() {
    Send::UnregisterMsg(SendType::GuideComplete,
                        BroadcastCallBack::Of<&CompletionListener::OnGuideComplete>(this));
  }
};

// The shipped guide window over a plain screen of buttons, on a memory save. The resource root is a
// copy of the shipped interface templates and effect sprites, plus two test windows.
class GuideWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed time keeps the tests independent of the day they run on.
    engine::Clock::Set(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0));
    // A fresh store for each test, so no step starts out completed.
    engine::Prefs::Use(&prefs_);
    previousRoot_ = ShippedResources();
    root_ =
        fs::path(::testing::TempDir()) /
        ("pulsegym_guide_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    // Atlas has to exist before the loop below, because fs::copy creates the last folder of the
    // target path but not its parents.
    fs::create_directories(root_ / "Atlas");
    fs::copy(kShipped / "ui", root_ / "ui", fs::copy_options::recursive);
    for (const char* atlas : {"FX", "Common"}) {
      fs::copy(kShipped / "Atlas" / atlas, root_ / "Atlas" / atlas, fs::copy_options::recursive);
    }
    // The group decides what a step that closes other windows does: group 0 is closed, group -1
    // stays open.
    WriteTestWindow("PopWindow", 0);
    WriteTestWindow("PermWindow", -1);
    engine::Resources::SetRoot(root_);
    GuideWindow::RegisterWindowType();
    engine::ComponentRegistry::Register<GuideTestWindow>("GuideTestWindow");
    app_.BeginRun();
    // InitData builds the guide infos from these rows, so they must be in the map before it is
    // called. With an empty map no step can start.
    AddGuideRows();
    GuideMgr::Instance().InitData();
    // The canvas belongs to the run, so the screen can only be created after BeginRun.
    screen_ = engine::GameObject::Create("Screen", UIRootTwoD::Instance()->normalCanvas->transform());
    Stretch(*screen_->transform());
    WindowMgr::Instance().OpenWindow("GuideWindow");
    guide_ = GuideWindow::Instance();
    ASSERT_NE(guide_, nullptr);
    listener_.Listen();
  }

  void TearDown() override {
    // Unregistered first, so that nothing sent while the run ends reaches the listener.
    listener_.Stop();
    app_.EndRun();
    engine::Resources::SetRoot(previousRoot_);
    fs::remove_all(root_);
    // Detaches prefs_ before this member is destroyed with the fixture.
    engine::Prefs::Use(nullptr);
    engine::Clock::Reset();
  }

  // Writes the smallest template that opens as a window. ("PopWindow", 0) gives
  // ui/Win_PopWindow.json with a WindowInfo of group 0; OpenWindow is then given the name without
  // "Win_".
  void WriteTestWindow(const std::string& name, int group) {
    std::ofstream out(root_ / "ui" / ("Win_" + name + ".json"));
    out << R"({"name": "Win_)" << name << R"(", "components": [{"type": "WindowInfo", "group": )" << group
        << R"(}, {"type": "GuideTestWindow"}]})";
  }

  // One row per step; only Gift closes the pop-ups.
  static void AddGuideRows() {
    // The enum value is both the key and the number in the text, so Energy shows "step 0" and
    // WarmUp "step 1". Reordering the enum would change the texts that the tests expect.
    for (int i = 0; i < EnumCount<GuideId>(); ++i) {
      auto record = std::make_unique<RefGuide>();
      record->Id = i;
      record->GuideId = static_cast<GuideId>(i);
      record->Content = "step " + std::to_string(i);
      record->CloseOtherUi = record->GuideId == GuideId::Gift;
      // The map takes ownership of the record, so it must be filled in before this call.
      RefGuide::cacheMap.Put(i, std::move(record));
    }
  }

  // With the anchors in opposite corners and no extra size, the node fills its parent and follows
  // it when it is resized.
  static void Stretch(engine::Transform& t) {
    t.anchorMin = {0, 0};
    t.anchorMax = {1, 1};
    t.sizeDelta = {0, 0};
  }

  // A green button with a label at `at` (from the screen's centre); its clicks are counted.
  engine::Button* AddButton(const std::string& name, engine::Vec2 at, int* clicks) {
    engine::GameObject* object = engine::GameObject::Create(name, screen_->transform());
    object->transform()->anchoredPosition = at;
    object->transform()->sizeDelta = {300, 120};
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = engine::Resources::LoadSprite("Atlas/Common/btn_02");
    // The child gives the tests something to look for in the guide's copy, which must include
    // children as well as the button itself.
    engine::GameObject* label = engine::GameObject::Create("Text", object->transform());
    Stretch(*label->transform());
    label->AddComponent<engine::Text>()->text = name;
    auto* button = object->AddComponent<engine::Button>();
    // The listener keeps the pointer, so the counter must live as long as the button can be
    // clicked. Two buttons may share one counter.
    button->onClick.AddListener([clicks] { ++*clicks; });
    return button;
  }

  // Gives {-1, -1}, a point outside the screen, when no position can be worked out.
  static engine::Vec2 PivotOf(const engine::GameObject& object) {
    return engine::UiRect::WorldPivot(*object.transform()).value_or(engine::Vec2{-1, -1});
  }
  // Taps a position and not an object, so whatever lies on top there receives it. While a step is
  // shown that is the guide's copy, even when the real button is passed in.
  void TapOn(const engine::GameObject& object) { engine::EventSystem::Current()->Tap(PivotOf(object)); }
  // A point of the mask away from every button.
  static void TapMask() { engine::EventSystem::Current()->Tap({60, 60}); }
  void Frame() { app_.Advance(1.0 / 60.0); }

  // Only for steps that have a row, since the result of the lookup is dereferenced.
  GuideData& Step(GuideId id) { return *GuideMgr::Instance().GetGuideInfo(id); }
  // activeInHierarchy also takes the parents into account, so a mask under a hidden node counts as
  // not shown.
  bool MaskShown() const { return guide_->rectMask && guide_->rectMask->activeInHierarchy(); }

  // Members are destroyed in reverse order: declared first, the log capture outlives the
  // application, and so does prefs_.
  engine::LogCapture log_;
  engine::MemoryPrefs prefs_;
  engine::Application app_;
  fs::path root_;
  fs::path previousRoot_;
  // This pointer and guide_ refer to objects inside the run. The fixture sets them in SetUp and
  // does not delete them.
  engine::GameObject* screen_ = nullptr;
  GuideWindow* guide_ = nullptr;
  CompletionListener listener_;
};

TEST_F(GuideWindowTest, AShownStepCoversTheScreenAndPutsACopyOfTheTargetUnderTheFinger) {
  int taps = 0;
  engine::Button* tap = AddButton("BtnTap", {0, -500}, &taps);
  Frame();
  ASSERT_TRUE(guide_->ShowGuide(GuideId::Energy, tap, {0, 0, 90}));

  EXPECT_TRUE(guide_->isGuiding);
  EXPECT_TRUE(MaskShown());
  EXPECT_EQ(guide_->txtContent->text, "step 0");
  // Showing a step only starts it; the state moves on to complete when the step ends.
  EXPECT_EQ(Step(GuideId::Energy).GuideState(), State::Starting);
  engine::GameObject* finger = guide_->Finger();
  ASSERT_NE(finger, nullptr);
  EXPECT_TRUE(finger->activeInHierarchy());
  EXPECT_FLOAT_EQ(finger->transform()->localRotation, 90.0f);

  engine::GameObject* copy = guide_->cloneBtn.Get();
  ASSERT_NE(copy, nullptr);
  // The copy is the only child expected under tranRoot, so later tests count its children to see
  // whether a copy was left behind or made twice.
  EXPECT_EQ(copy->transform()->parent(), guide_->tranRoot.Get());
  EXPECT_EQ(copy->GetComponent<engine::Image>()->sprite, tap->GetComponent<engine::Image>()->sprite);
  ASSERT_NE(copy->transform()->Find("Text"), nullptr);
  EXPECT_EQ(copy->transform()->Find("Text")->gameObject()->GetComponent<engine::Text>()->text, "BtnTap");
  EXPECT_EQ(engine::UiRect::Size(*copy->transform()).x, 300.0f);
  EXPECT_EQ(PivotOf(*copy), PivotOf(*tap->gameObject()));
  EXPECT_EQ(PivotOf(*finger), PivotOf(*tap->gameObject()));
  // If the mask or the real button were on top here, a tap on the target could not complete the
  // step through the copy.
  EXPECT_EQ(engine::EventSystem::Current()->PressTargetAt(PivotOf(*tap->gameObject())), copy)
      << "the copy lies above the mask";

  // The real button moves (a list scrolls): copy and finger keep up.
  tap->transform()->anchoredPosition = {200, -300};
  // The guide follows its target from frame to frame, so a move shows on the copy and the finger
  // only after the next one.
  Frame();
  EXPECT_EQ(PivotOf(*copy), PivotOf(*tap->gameObject()));
  EXPECT_EQ(PivotOf(*finger), PivotOf(*tap->gameObject()));
  // Neither showing the step nor moving the button may count as a click.
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
  EXPECT_EQ(log_.Count(engine::LogLevel::Warning), 0u);
}

// The finger stays put while neither it nor its target changed; whatever moves either of them, or
// anything above them, the finger is back on the target's centre in the same frame.
TEST_F(GuideWindowTest, TheFingerKeepsToTheTargetsCentreWhateverMovesEitherOfThem) {
  int taps = 0;
  engine::GameObject* panel = engine::GameObject::Create("Panel", screen_->transform());
  Stretch(*panel->transform());
  engine::Button* tap = AddButton("BtnTap", {0, -500}, &taps);
  // With the target under its own panel, moving or scaling the panel changes the target's place
  // while its own fields stay the same.
  tap->transform()->SetParent(panel->transform());
  tap->transform()->pivot = {0.2f, 0.7f};  // the centre is not the pivot
  Frame();
  ASSERT_TRUE(guide_->ShowGuide(GuideId::Energy, tap));
  engine::Transform* finger = guide_->Finger()->transform();
  // Worked out from the rectangle, because PivotOf would give a different point. At 300 by 120
  // with pivot (0.2, 0.7), the centre lies 90 to the right of the pivot and 24 below it.
  auto centre = [&] {
    const auto node = engine::UiRect::Compute(*tap->transform());
    return node ? node->world.Apply(
                      {node->rect.x + node->rect.width / 2, node->rect.y + node->rect.height / 2})
                : engine::Vec2{-1, -1};
  };
  auto expectOnCentre = [&](const std::string& what) {
    const engine::Vec2 at = PivotOf(*finger->gameObject());
    const engine::Vec2 wanted = centre();
    EXPECT_NEAR(at.x, wanted.x, 0.01f) << what;
    EXPECT_NEAR(at.y, wanted.y, 0.01f) << what;
  };
  for (int i = 0; i < 3; ++i) Frame();
  expectOnCentre("settled");
  // The changes run in this order and add up, as nothing is reset between them. Each starts with
  // the finger settled on the result of the one before.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"the target moved", [&] { tap->transform()->anchoredPosition.x += 130; }},
      {"the target's parent moved", [&] { panel->transform()->anchoredPosition.y += 70; }},
      {"the target's parent scaled",
       [&] {
         panel->transform()->localScale = {0.5f, 0.8f, 1};
       }},
      {"the target resized",
       [&] {
         tap->transform()->sizeDelta = {500, 60};
       }},
      {"the target's pivot",
       [&] {
         tap->transform()->pivot = {0.9f, 0.1f};
       }},
      {"the finger pushed away", [&] { finger->localPosition.x += 400; }},
      {"the finger's parent moved", [&] { finger->parent()->localPosition.y -= 55; }},
  };
  for (const auto& [what, change] : changes) {
    change();
    Frame();
    expectOnCentre(what);
    // A second frame without a change shows that the finger stays there and does not drift or
    // spring back.
    Frame();
    expectOnCentre(what + ", a frame later");
  }
  // 0.25 seconds are 15 frames at 60 a second; 20 let the tween finish before the check.
  engine::Tweens::AnchorPos(tap->transform(), {-150, 250}, 0.25f);
  for (int i = 0; i < 20; ++i) Frame();
  expectOnCentre("after a tween moved the target");
  EXPECT_EQ(taps, 0);
}

TEST_F(GuideWindowTest, TappingTheCopyCompletesTheStepAndPerformsTheButtonsActionOnce) {
  int taps = 0;
  engine::Button* tap = AddButton("BtnTap", {0, -500}, &taps);
  Frame();
  ASSERT_TRUE(guide_->ShowGuide(GuideId::Energy, tap));

  TapOn(*tap->gameObject());
  // One and not two: the press goes to the copy, and completing the step runs the real button's
  // action a single time.
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(listener_.completed, (std::vector<GuideId>{GuideId::Energy}));
  EXPECT_TRUE(Step(GuideId::Energy).IsComplete());
  EXPECT_FALSE(guide_->isGuiding);
  EXPECT_FALSE(MaskShown());
  EXPECT_FALSE(guide_->Finger()->activeSelf());
  // The copy may remain until the frame ends, so the children are counted after one more.
  Frame();
  EXPECT_EQ(guide_->tranRoot->childCount(), 0) << "the copy is gone";

  // From now on the real button takes the taps, and nothing more is announced.
  TapOn(*tap->gameObject());
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(listener_.completed.size(), 1u);
  // Step states are buffered, and SaveAll writes them to the prefs. The default of -1 below would
  // show a key that was never written.
  LocalDataBuffer::SaveAll();
  EXPECT_EQ(prefs_.GetInt("GuideStateKey_idEnergy", -1), 2);
}

TEST_F(GuideWindowTest, AStepThatCannotStartChangesNothing) {
  int taps = 0;
  engine::Button* tap = AddButton("BtnTap", {0, -500}, &taps);
  // Both buttons add to `taps`, so the total of 1 at the end also proves that the repeated trigger
  // did not run BtnBuy's action.
  engine::Button* buy = AddButton("BtnBuy", {0, 300}, &taps);
  Frame();
  ASSERT_TRUE(guide_->ShowGuide(GuideId::Energy, tap));
  TapOn(*tap->gameObject());
  Frame();

  // A completed step is refused before anything is shown, so no mask or copy appears.
  EXPECT_FALSE(guide_->ShowGuide(GuideId::Energy, tap)) << "completed";
  EXPECT_FALSE(MaskShown());
  EXPECT_EQ(guide_->tranRoot->childCount(), 0);

  // A step already shown is not disturbed by a repeated trigger of its own.
  ASSERT_TRUE(guide_->ShowGuide(GuideId::WarmUp, buy));
  EXPECT_FALSE(guide_->ShowGuide(GuideId::WarmUp, buy));
  EXPECT_TRUE(guide_->isGuiding);
  EXPECT_EQ(guide_->currentGuideId, GuideId::WarmUp);
  EXPECT_EQ(guide_->tranRoot->childCount(), 1);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(listener_.completed, (std::vector<GuideId>{GuideId::Energy}));
}

TEST_F(GuideWindowTest, TheFifthTapOnTheMaskCompletesTheStep) {
  int taps = 0;
  engine::Button* tap = AddButton("BtnTap", {0, -500}, &taps);
  Frame();
  ASSERT_TRUE(guide_->ShowGuide(GuideId::Energy, tap));

  for (int i = 1; i <= 4; ++i) {
    TapMask();
    EXPECT_TRUE(guide_->isGuiding) << "after mask tap " << i;
  }
  // Taps on the mask are counted without touching the target until the fifth, and the count then
  // returns to 0 so that the next step again needs five.
  EXPECT_EQ(guide_->clickCount, 4);
  EXPECT_EQ(taps, 0);
  EXPECT_TRUE(listener_.completed.empty());

  TapMask();
  EXPECT_FALSE(guide_->isGuiding);
  EXPECT_EQ(guide_->clickCount, 0);
  EXPECT_EQ(taps, 1) << "the fifth tap performs the target's action";
  EXPECT_EQ(listener_.completed, (std::vector<GuideId>{GuideId::Energy}));
  EXPECT_TRUE(Step(GuideId::Energy).IsComplete());
}

TEST_F(GuideWindowTest, ANewStepCompletesTheShownOneFirst) {
  int taps = 0;
  int buys = 0;
  engine::Button* tap = AddButton("BtnTap", {0, -500}, &taps);
  engine::Button* buy = AddButton("BtnBuy", {0, 300}, &buys);
  Frame();
  std::vector<std::string> order;
  // Added after the counter, so the button now has two listeners, and completing the step has to
  // run both.
  tap->onClick.AddListener([&] { order.push_back("tap action"); });
  ASSERT_TRUE(guide_->ShowGuide(GuideId::Energy, tap));
  Step(GuideId::WarmUp).OnGuideStart.Add([&](GuideId) { order.push_back("WarmUp starts"); });

  ASSERT_TRUE(guide_->ShowGuide(GuideId::WarmUp, buy));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(buys, 0);
  EXPECT_EQ(listener_.completed, (std::vector<GuideId>{GuideId::Energy}));
  // The new step announces its start before the old target's action runs. An action that looks at
  // the guide therefore finds the next step already started.
  EXPECT_EQ(order, (std::vector<std::string>{"WarmUp starts", "tap action"}));
  EXPECT_TRUE(guide_->isGuiding);
  EXPECT_EQ(guide_->currentGuideId, GuideId::WarmUp);
  EXPECT_EQ(guide_->txtContent->text, "step 1");
  // After the frame only the new step's copy is left under tranRoot.
  Frame();
  ASSERT_EQ(guide_->tranRoot->childCount(), 1);
  EXPECT_EQ(PivotOf(*guide_->cloneBtn.Get()), PivotOf(*buy->gameObject()));
}

// The tap's action (it pays, and the payment makes the next step due) starts the next step while
// the tapped one is completing: the tap pays once, each step is announced once, and the new step
// stays on screen.
TEST_F(GuideWindowTest, AStepStartedByTheTappedButtonsActionStaysShown) {
  int paid = 0;
  int buys = 0;
  engine::Button* buy = AddButton("BtnBuy", {0, 300}, &buys);
  engine::Button* tap = AddButton("BtnTap", {0, -500}, &paid);
  // This listener runs in the middle of completing Energy, so ShowGuide is entered again before
  // the first completion has finished.
  tap->onClick.AddListener([&] { guide_->ShowGuide(GuideId::WarmUp, buy); });
  Frame();
  ASSERT_TRUE(guide_->ShowGuide(GuideId::Energy, tap));

  TapOn(*tap->gameObject());
  // If the inner call took Energy for a step still to be completed, the button's action would run
  // again and pay twice.
  EXPECT_EQ(paid, 1) << "one tap, one payment";
  EXPECT_EQ(listener_.completed, (std::vector<GuideId>{GuideId::Energy}));
  // Once the inner call returns, the rest of Energy's completion must not hide the mask and finger
  // that WarmUp has just put up.
  EXPECT_TRUE(guide_->isGuiding);
  EXPECT_EQ(guide_->currentGuideId, GuideId::WarmUp);
  EXPECT_TRUE(MaskShown());
  EXPECT_TRUE(guide_->Finger()->activeSelf());
  Frame();
  ASSERT_EQ(guide_->tranRoot->childCount(), 1);
  engine::GameObject* copy = guide_->cloneBtn.Get();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(PivotOf(*copy), PivotOf(*buy->gameObject()));

  // The step begun from inside the action must work like any other: its copy takes the tap and
  // completes it once.
  TapOn(*buy->gameObject());
  EXPECT_EQ(buys, 1);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(listener_.completed, (std::vector<GuideId>{GuideId::Energy, GuideId::WarmUp}));
  EXPECT_FALSE(guide_->isGuiding);
}

TEST_F(GuideWindowTest, AStepThatClosesOtherUiLeavesThePermanentScreensOpen) {
  int gifts = 0;
  engine::Button* gift = AddButton("BtnGift", {-400, 800}, &gifts);
  WindowMgr& windows = WindowMgr::Instance();
  // Both windows are open before the step starts, so the group is what decides which of them
  // survives.
  windows.OpenWindow("PermWindow");
  windows.OpenWindow("PopWindow");
  Frame();

  ASSERT_TRUE(guide_->ShowGuide(GuideId::Gift, gift, {0, 0, 90}));
  EXPECT_FALSE(windows.IsOpen("PopWindow"));
  EXPECT_TRUE(windows.IsOpen("PermWindow"));
  EXPECT_TRUE(windows.IsOpen("GuideWindow"));
  EXPECT_TRUE(guide_->isGuiding);

  // A step without the flag leaves pop-ups alone.
  windows.OpenWindow("PopWindow");
  int taps = 0;
  // Any step but Gift would serve here, since AddGuideRows sets the flag for Gift alone. Starting
  // it also completes Gift, which is why `gifts` rises without a tap.
  ASSERT_TRUE(guide_->ShowGuide(GuideId::UpgradeToGroup, AddButton("BtnSwitch", {300, -800}, &taps)));
  EXPECT_TRUE(windows.IsOpen("PopWindow"));
  EXPECT_EQ(gifts, 1) << "the gift step was replaced and so completed";
}

TEST_F(GuideWindowTest, AStepWithoutATargetOrARowDoesNotStart) {
  EXPECT_FALSE(guide_->ShowGuide(GuideId::Energy, nullptr));
  // The missing target is noticed before the state is touched. Had the step become Starting, a
  // later trigger with a real button could be taken for a repeat.
  EXPECT_EQ(Step(GuideId::Energy).GuideState(), State::NotStart) << "it can still start later";
  // Rebuilding from an empty map leaves the manager with no infos. Step() must not be used after
  // this, because it would dereference a lookup that finds nothing.
  RefGuide::cacheMap.Clear();
  GuideMgr::Instance().InitData();
  int taps = 0;
  EXPECT_FALSE(guide_->ShowGuide(GuideId::Energy, AddButton("BtnTap", {0, 0}, &taps)));
  // A missing row is refused with a log entry naming the step, and the screen stays uncovered.
  EXPECT_TRUE(log_.Contains("not exit the guide info id:Energy"));
  EXPECT_FALSE(MaskShown());
}

}  // namespace
