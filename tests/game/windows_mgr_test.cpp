/*
 * Drives the window manager through opening, closing and re-opening, and compares the hooks a
 * recording window wrote down with the manager's open list and the state of the scene. Each test
 * first writes its JSON templates, because a window is loaded from its template on first use and
 * then kept, hidden or shown. Animations move on when Play advances the application, so checks
 * placed before, during and after a Play see different stages. Later tests send taps and back
 * presses through the event system, and cover logged failures, component settings and the single
 * UI root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/scene/RotateSelfProxy.h"
#include "game/scene/ScaleProxy.h"
#include "game/scene/ToggleProxy.h"
#include "game/scene/Util.h"
#include "game/windows/UIRootTwoD.h"
#include "game/windows/WindowMgr.h"
#include "windows_fixture.h"

namespace {

using Calls = std::vector<std::string>;
using WindowMgrTest = WindowFixture;

// Lists direct children in sibling order, which is also drawing order: a later name is drawn above
// an earlier one.
std::vector<std::string> ChildNames(const engine::Transform* parent) {
  std::vector<std::string> names;
  for (int i = 0; i < parent->childCount(); ++i) names.push_back(parent->GetChild(i)->gameObject()->name());
  return names;
}

TEST_F(WindowMgrTest, HooksRunInOrderAndCreationOnlyOnce) {
  // No fields means no animation, so the whole opening finishes inside OpenWindow. In this case
  // OnOpen comes before InitBtn; with an animation the two are the other way round.
  WriteWindow("Popup", "");
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow("Popup");
  RecordingWindow* popup = Window("Popup");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->calls, (Calls{"InitCtrl", "OnPreOpen", "InitMsg", "OnOpen", "InitBtn"}));
  EXPECT_TRUE(popup->gameObject()->activeSelf());
  EXPECT_EQ(popup->gameObject()->name(), "Win_Popup");

  popup->calls.clear();
  windows.CloseWindow("Popup");
  EXPECT_EQ(popup->calls, (Calls{"ClearMsg", "OnPreClose", "OnClose"}));
  EXPECT_FALSE(popup->gameObject()->activeSelf());

  // Closing hides the window without destroying it, so the same pointer stays usable and the
  // cleared list shows just the second opening.
  popup->calls.clear();
  windows.OpenWindow("Popup");
  EXPECT_EQ(popup->calls, (Calls{"OnPreOpen", "InitMsg", "OnOpen", "InitBtn"})) << "InitCtrl runs once only";
  EXPECT_EQ(windows.openList, (std::vector<std::string>{"Popup"}));
}

TEST_F(WindowMgrTest, ScaleOpensOnRealTimeEvenWhenTheGameIsFrozen) {
  WriteWindow("Grow", R"("animType": "Scale", "animTime": 0.3)");
  // With a time scale of zero a tween on game time would never move, so any growth seen below must
  // come from real time.
  engine::Time::SetTimeScale(0.0f);
  WindowMgr::Instance().OpenWindow("Grow");
  RecordingWindow* grow = Window("Grow");
  ASSERT_NE(grow, nullptr);
  // The starting scale is set within OpenWindow itself, so the window does not appear at full size
  // for a frame. InitBtn and OnOpen are still pending here.
  EXPECT_EQ(grow->transform()->localScale.x, 0.0f);
  EXPECT_EQ(grow->calls, (Calls{"InitCtrl", "OnPreOpen", "InitMsg"}));

  Play(0.15);
  // 0.15 s of 0.3 s is half the growth. One frame of 1/60 s adds about 0.056, so the tolerance
  // allows for one frame more or less.
  EXPECT_NEAR(grow->transform()->localScale.x, 0.5f, 0.06f) << "linear growth";
  EXPECT_EQ(grow->calls.back(), "InitMsg") << "OnOpen waits for the end of the animation";

  // This brings the total to 0.35 s, past the 0.3 s duration, so the end value must be exact
  // rather than near.
  Play(0.2);
  EXPECT_EQ(grow->transform()->localScale.x, 1.0f);
  EXPECT_EQ(grow->calls, (Calls{"InitCtrl", "OnPreOpen", "InitMsg", "InitBtn", "OnOpen"}));
}

TEST_F(WindowMgrTest, PositionAndAlphaAnimationsRunBetweenTheirEnds) {
  WriteWindow("Slide", R"("animType": "Position", "closeAnimType": "Position", "defaultPos": [0, -2000, 0],
                          "openPos": [0, 100, 0], "animTime": 0.4)");
  WriteWindow("Fade", R"("animType": "Alpha", "closeAnimType": "Alpha", "animTime": 0.4)");
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow("Slide");
  windows.OpenWindow("Fade");
  RecordingWindow* slide = Window("Slide");
  RecordingWindow* fade = Window("Fade");
  EXPECT_EQ(slide->transform()->localPosition.y, -2000.0f);
  EXPECT_EQ(fade->canvasGroup->alpha, 0.0f);

  Play(0.2);
  // Halfway from -2000 to 100 is -2000 + 0.5 * 2100 = -950. A frame moves the window 87.5 units,
  // so the tolerance is less than one frame.
  EXPECT_NEAR(slide->transform()->localPosition.y, -950.0f, 60.0f);
  EXPECT_NEAR(fade->canvasGroup->alpha, 0.5f, 0.05f);
  Play(0.25);
  EXPECT_EQ(slide->transform()->localPosition.y, 100.0f);
  EXPECT_EQ(fade->canvasGroup->alpha, 1.0f);

  windows.CloseWindow("Slide");
  windows.CloseWindow("Fade");
  // The close request has been accepted, but hiding the object and calling OnClose wait until the
  // tween has reached its end.
  EXPECT_TRUE(slide->gameObject()->activeSelf()) << "still visible while it leaves";
  Play(0.45);
  EXPECT_EQ(slide->transform()->localPosition.y, -2000.0f);
  EXPECT_EQ(fade->canvasGroup->alpha, 0.0f);
  EXPECT_FALSE(slide->gameObject()->activeSelf());
  EXPECT_FALSE(fade->gameObject()->activeSelf());
  EXPECT_EQ(slide->calls.back(), "OnClose");
}

TEST_F(WindowMgrTest, OpeningAnOpenWindowDoesNotBringItToTheFront) {
  WriteWindow("First", "");
  WriteWindow("Second", "");
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow("First");
  windows.OpenWindow("Second");
  RecordingWindow* first = Window("First");
  // Forgets the hooks of the first opening, so that an empty list below proves the second request
  // ran none.
  first->calls.clear();

  windows.OpenWindow("First");
  EXPECT_TRUE(first->calls.empty());
  EXPECT_LT(first->transform()->GetSiblingIndex(), Window("Second")->transform()->GetSiblingIndex());
  EXPECT_EQ(windows.openList, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(windows.OpenWindowList.size(), 2u);
}

TEST_F(WindowMgrTest, ClosingAClosedWindowOnlyLoadsItHidden) {
  WriteWindow("Never", "");
  WindowMgr& windows = WindowMgr::Instance();
  // The manager has to load the window to answer the request, which runs InitCtrl. As it was not
  // open, ClearMsg, OnPreClose and OnClose are left out.
  windows.CloseWindow("Never");
  RecordingWindow* never = Window("Never");
  ASSERT_NE(never, nullptr);
  EXPECT_EQ(never->calls, (Calls{"InitCtrl"}));
  EXPECT_FALSE(never->gameObject()->activeSelf());
  EXPECT_TRUE(windows.openList.empty());
}

TEST_F(WindowMgrTest, ReopeningDuringTheClosingAnimationKeepsTheWindowOpen) {
  // Every animation that runs a tween; with two tweens (scale and alpha) the one that is not the
  // window's own must be stopped as well, or the re-opened window would fade out while "open".
  const std::vector<std::string> kinds = {"Scale", "Alpha", "ScaleAndAlpha", "Position"};
  WindowMgr& windows = WindowMgr::Instance();
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    // A loaded window is kept by name, so a fresh name per kind makes the manager read the new
    // template instead of reusing the previous window.
    const std::string name = "Bounce" + kind;
    WriteWindow(name, R"("animType": ")" + kind + R"(", "closeAnimType": ")" + kind +
                          R"(", "animTime": 0.3, "defaultPos": [0, -2000, 0], "openPos": [0, 100, 0])");
    windows.OpenWindow(name);
    Play(0.4);
    RecordingWindow* bounce = Window(name);
    ASSERT_NE(bounce, nullptr);
    windows.CloseWindow(name);
    // Stops halfway through the 0.3 s close. The window already counts as closed, though it is
    // still on screen.
    Play(0.15);
    EXPECT_FALSE(bounce->hasOpen);
    bounce->calls.clear();

    windows.OpenWindow(name);
    EXPECT_TRUE(bounce->gameObject()->activeSelf()) << "it never disappears";
    // The interrupted close had 0.15 s left, so a full second gives a leftover tween ample time to
    // finish and hide the window or spoil its values.
    Play(1.0);
    EXPECT_TRUE(bounce->hasOpen);
    EXPECT_TRUE(bounce->gameObject()->activeSelf());
    // Scale, alpha and position are checked for every kind, not just the property it animates, so
    // openPos has to hold for the scale and alpha kinds as well.
    EXPECT_EQ(bounce->transform()->localScale.x, 1.0f);
    EXPECT_EQ(bounce->canvasGroup->alpha, 1.0f);
    EXPECT_EQ(bounce->transform()->localPosition.y, 100.0f);
    // Still shown by its closing animation, so its handlers are registered while it is visible.
    EXPECT_EQ(bounce->calls, (Calls{"OnPreOpen", "InitMsg(shown)", "InitBtn", "OnOpen"}))
        << "the old OnClose never runs";
    EXPECT_EQ(windows.openList, (std::vector<std::string>{name}));
    windows.CloseWindow(name);
    Play(0.4);
    EXPECT_FALSE(bounce->gameObject()->activeSelf()) << "a later close still hides it";
  }
}

TEST_F(WindowMgrTest, ClosingDuringTheOpeningAnimationNeverReportsItOpen) {
  // Opening runs two tweens and closing one, so the close has to stop the opening's alpha tween
  // too, not merely replace the scale tween.
  WriteWindow("Hasty", R"("animType": "ScaleAndAlpha", "closeAnimType": "Scale", "animTime": 0.3)");
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow("Hasty");
  Play(0.1);
  windows.CloseWindow("Hasty");
  Play(1.0);
  RecordingWindow* hasty = Window("Hasty");
  // InitBtn and OnOpen are absent because the opening was cut off at 0.1 s of 0.3 s, yet the
  // closing hooks still run in full.
  EXPECT_EQ(hasty->calls, (Calls{"InitCtrl", "OnPreOpen", "InitMsg", "ClearMsg", "OnPreClose", "OnClose"}));
  EXPECT_FALSE(hasty->gameObject()->activeSelf());
  EXPECT_TRUE(windows.OpenWindowList.empty());
}

TEST_F(WindowMgrTest, EachMaskedWindowHasItsOwnMaskRightBehindIt) {
  WriteWindow("Lower", R"("mask": true)");
  WriteWindow("Upper", R"("mask": true)");
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow("Lower");
  windows.OpenWindow("Upper");
  RecordingWindow* lower = Window("Lower");
  RecordingWindow* upper = Window("Upper");
  const engine::Transform* canvas = UIRootTwoD::Instance()->normalCanvas->transform();
  ASSERT_EQ(lower->transform()->parent(), canvas);
  EXPECT_EQ(ChildNames(canvas), (std::vector<std::string>{"Mask", "Win_Lower", "Mask", "Win_Upper"}));
  // Both masks carry the same name, so the child list alone could not tell two objects from one;
  // this compares the objects themselves.
  EXPECT_NE(lower->mask.Get(), upper->mask.Get());
  EXPECT_EQ(upper->mask->transform()->GetSiblingIndex() + 1, upper->transform()->GetSiblingIndex());

  // Closing switches off the window's own mask but leaves it among the canvas's children, ready to
  // be used again.
  windows.CloseWindow("Lower");
  EXPECT_FALSE(lower->mask->activeSelf());
  EXPECT_TRUE(upper->mask->activeSelf());
  windows.OpenWindow("Lower");
  EXPECT_EQ(ChildNames(canvas), (std::vector<std::string>{"Mask", "Win_Upper", "Mask", "Win_Lower"}))
      << "re-opened last, it and its mask now draw above the other";
  EXPECT_EQ(lower->mask->transform()->GetSiblingIndex() + 1, lower->transform()->GetSiblingIndex());
}

TEST_F(WindowMgrTest, IsOnMainWindowIgnoresPermanentScreens) {
  WriteWindow("DataWindow", R"("group": -1)");
  WriteWindow("MainWindow", R"("group": -1)");
  WriteWindow("GuideWindow", R"("group": -1, "windowType": "Tips")");
  WriteWindow("GiftWindow", R"("group": 0, "windowType": "Modal")");
  WindowMgr& windows = WindowMgr::Instance();
  // With nothing open at all the answer is already true; it does not depend on MainWindow having
  // been opened.
  EXPECT_TRUE(windows.IsOnMainWindow());
  for (const char* name : {"DataWindow", "MainWindow", "GuideWindow"}) windows.OpenWindow(name);
  EXPECT_TRUE(windows.IsOnMainWindow());

  windows.OpenWindow("GiftWindow");
  EXPECT_FALSE(windows.IsOnMainWindow());
  EXPECT_EQ(Window("GiftWindow")->transform()->parent(), UIRootTwoD::Instance()->modalCanvas->transform());
  EXPECT_EQ(Window("GuideWindow")->transform()->parent(), UIRootTwoD::Instance()->tipCanvas->transform());

  // Closes the gift window by its group number 0 and leaves the three windows of group -1 open, in
  // their original order.
  windows.CloseGroupWindow(0);
  EXPECT_TRUE(windows.IsOnMainWindow());
  EXPECT_EQ(windows.openList, (std::vector<std::string>{"DataWindow", "MainWindow", "GuideWindow"}));
  EXPECT_EQ(windows.OpenWindowList.size(), 3u);
}

TEST_F(WindowMgrTest, BackButtonClosesTheLastPopupButNoPermanentScreen) {
  WriteWindow("MainWindow", R"("group": -1)");
  // SpinWindow and PrizeWindow give no group, so they get the default one, which the back button
  // may close, unlike the -1 of MainWindow.
  WriteWindow("SpinWindow", "");
  WriteWindow("PrizeWindow", "");
  WindowMgr& windows = WindowMgr::Instance();
  for (const char* name : {"MainWindow", "SpinWindow", "PrizeWindow"}) windows.OpenWindow(name);
  engine::EventSystem* events = engine::EventSystem::Current();
  ASSERT_NE(events, nullptr);

  events->PressBack();
  EXPECT_EQ(windows.openList, (std::vector<std::string>{"MainWindow", "SpinWindow"}));
  events->PressBack();
  // A third press finds just the permanent screen left and must change nothing.
  events->PressBack();
  EXPECT_EQ(windows.openList, (std::vector<std::string>{"MainWindow"}));
}

TEST_F(WindowMgrTest, FailuresAreLoggedAndAFailedLoadIsNotRetried) {
  // The empty script name makes WriteWindow leave out the script component, so the template loads
  // but no window class is found on it.
  WriteWindow("Scriptless", "", "");
  WindowMgr& windows = WindowMgr::Instance();

  windows.OpenWindow("Missing");
  windows.OpenWindow("Missing");
  windows.CloseWindow("Missing");
  // Three requests give one load failure but three "window is null" lines: the failure is
  // remembered, while each request still reports it. CloseWindow logs the same "open window fail"
  // text as OpenWindow.
  EXPECT_EQ(log_.Count("无法获得窗口Missing资源！"), 1u);
  EXPECT_EQ(log_.Count("Failed UIPrb_Local from ui/Win_Missing"), 1u);
  EXPECT_EQ(log_.Count("open window fail window is null Missing"), 3u);

  windows.OpenWindow("Scriptless");
  windows.OpenWindow("Scriptless");
  EXPECT_EQ(log_.Count("预制上没有挂对应的脚本:Scriptless"), 1u);
  EXPECT_EQ(log_.Count("open window fail window is null Scriptless"), 2u);
  EXPECT_EQ(windows.GetWindow("Scriptless"), nullptr);
  EXPECT_TRUE(windows.openList.empty());
}

TEST_F(WindowMgrTest, CustomAnimationIsReportedAndBehavesLikeNone) {
  WriteWindow("Fancy", R"("animType": "Custom", "closeAnimType": "Custom")");
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow("Fancy");
  RecordingWindow* fancy = Window("Fancy");
  EXPECT_EQ(fancy->calls, (Calls{"InitCtrl", "OnPreOpen", "InitMsg", "OnOpen", "InitBtn"}));
  windows.CloseWindow("Fancy");
  EXPECT_FALSE(fancy->gameObject()->activeSelf());
  // One report for the opening and one for the closing animation; both then finish at once, as the
  // hook order above shows.
  EXPECT_EQ(log_.Count("未实现"), 2u);
}

// A 400 x 400 panel in the middle of the screen that takes taps.
constexpr const char* kPanel =
    R"({"name": "Content", "rect": {"sizeDelta": [400, 400]}, "components": [{"type": "Image"}]})";
// Both points are in the 1080 x 1920 layout. The panel spans x 340 to 740 and y 760 to 1160, so
// kCentre hits it and kNearTheBottom passes 560 units below it.
constexpr engine::Vec2 kCentre{540, 960};
constexpr engine::Vec2 kNearTheBottom{540, 200};

TEST_F(WindowMgrTest, TheEmptyAreaButtonLiesBehindTheContentAndClosesTheWindow) {
  WriteWindow("Notice", R"("closeOnEmpty": true, "windowType": "Modal")", "RecordingWindow", kPanel);
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow("Notice");
  RecordingWindow* notice = Window("Notice");
  ASSERT_TRUE(notice->emptyClose);
  EXPECT_EQ(notice->emptyClose->name(), "EmptyClose");
  // Being the first child puts the button behind the content, so a tap on the panel reaches the
  // panel first. As the last child it would take those taps and close the window.
  EXPECT_EQ(notice->transform()->GetChild(0), notice->emptyClose->transform());
  EXPECT_EQ(notice->transform()->Find("Content")->GetSiblingIndex(), 1);
  ASSERT_NE(notice->emptyClose->GetComponentInChildren<engine::Button>(), nullptr);

  engine::EventSystem* events = engine::EventSystem::Current();
  ASSERT_NE(events, nullptr);
  events->Tap(kCentre);
  EXPECT_EQ(windows.openList, (std::vector<std::string>{"Notice"})) << "a tap on the content keeps it open";
  events->Tap(kNearTheBottom);
  EXPECT_TRUE(windows.openList.empty());
  EXPECT_FALSE(notice->gameObject()->activeSelf());

  windows.OpenWindow("Notice");
  // Two children are the button and the content. A button added at each opening would make it
  // three.
  EXPECT_EQ(notice->transform()->childCount(), 2) << "the button is made once";
  events->Tap(kNearTheBottom);
  EXPECT_TRUE(windows.openList.empty()) << "it still closes after a re-open";
  for (const auto& line : log_.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(WindowMgrTest, AMaskTakesTheTapsMeantForWhatLiesBehindIt) {
  // Offset by -760 from the screen's centre at y = 960, the button is centred on y = 200, exactly
  // where kNearTheBottom taps.
  WriteWindow("Behind", "", "RecordingWindow",
              R"({"name": "Btn", "rect": {"anchoredPosition": [0, -760], "sizeDelta": [200, 200]},
                  "components": [{"type": "Image"}, {"type": "Button"}]})");
  WriteWindow("Dimmed", R"("mask": true)", "RecordingWindow", kPanel);
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow("Behind");
  int clicks = 0;
  engine::Button* button = Util::GetChildControl<engine::Button>(Window("Behind"), "Btn");
  ASSERT_NE(button, nullptr);
  button->onClick.AddListener([&] { ++clicks; });
  engine::EventSystem* events = engine::EventSystem::Current();
  events->Tap(kNearTheBottom);
  // Proves that the tap reaches the button while nothing covers it; otherwise the unchanged count
  // under the mask would mean nothing.
  ASSERT_EQ(clicks, 1);

  windows.OpenWindow("Dimmed");
  // The panel of the upper window does not reach down to this point, so the mask alone can be what
  // stops the tap.
  events->Tap(kNearTheBottom);
  EXPECT_EQ(clicks, 1) << "the mask covers the whole canvas";
  EXPECT_EQ(windows.openList, (std::vector<std::string>{"Behind", "Dimmed"}))
      << "a mask does not close anything";

  windows.CloseWindow("Dimmed");
  events->Tap(kNearTheBottom);
  // The mask must stop taking taps once its window is closed, or the screen behind would stay
  // blocked.
  EXPECT_EQ(clicks, 2);
  for (const auto& line : log_.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(WindowMgrTest, WindowTemplatesGiveTheSmallBehavioursTheirSettings) {
  WriteWindow(
      "Decorated", R"("windowType": "System", "group": 2)", "RecordingWindow",
      R"({"name": "Title", "components": [{"type": "Text", "text": "old"}, {"type": "LangProxy", "key": "Gift"}]},
                 {"name": "Glow", "components": [{"type": "ScaleProxy", "maxScale": 1.2, "minScale": 0.8, "speed": 2},
                                                 {"type": "RotateSelfProxy", "Speed": 30, "Direct": [0, 0, 1]}]},
                 {"name": "Switch", "components": [{"type": "Image"}, {"type": "Toggle"},
                                                   {"type": "ToggleProxy", "duration": 0.25}],
                  "children": [{"name": "Finger"}]})");
  // GetWindow loads the window without opening it, so the settings are read from a hidden window
  // whose opening hooks have not run.
  RecordingWindow* window = Window("Decorated");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowInfo()->windowType, WindowType::System);
  EXPECT_EQ(window->windowInfo()->group, 2);
  EXPECT_EQ(window->transform()->parent(), UIRootTwoD::Instance()->systemCanvas->transform());
  // LangProxy has already replaced the template's "old" by the time loading ends; the text found
  // for this key equals the key.
  EXPECT_EQ(Util::GetChildControl<engine::Text>(window, "Title")->text, "Gift");
  auto* pulse = Util::GetChildControl<ScaleProxy>(window, "Glow");
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ((std::vector<float>{pulse->maxScale, pulse->minScale, pulse->speed}),
            (std::vector<float>{1.2f, 0.8f, 2.0f}));
  auto* spin = Util::GetChildControl<RotateSelfProxy>(window, "Glow");
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->Speed, 30);
  EXPECT_EQ(spin->Direct, (engine::Vec3{0, 0, 1}));
  auto* sw = Util::GetChildControl<ToggleProxy>(window, "Switch");
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(sw->duration, 0.25f);
  for (const auto& line : log_.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(WindowMgrTest, InstanceLoadsTheWindowHiddenOnce) {
  // The script name must match the type the fixture registered, since Instance() finds its window
  // through the template.
  WriteWindow("ProbeWindow", "", "ProbeWindow");
  ProbeWindow* probe = ProbeWindow::Instance();
  ASSERT_NE(probe, nullptr);
  EXPECT_FALSE(probe->hasOpen);
  EXPECT_FALSE(probe->gameObject()->activeSelf());
  EXPECT_EQ(ProbeWindow::Instance(), probe);
  // The typed call has to resolve to the window Instance() already loaded, so the earlier pointer
  // shows the change in hasOpen.
  WindowMgr::Instance().OpenWindow<ProbeWindow>();
  EXPECT_TRUE(probe->hasOpen);
  probe->CloseWindow();
  EXPECT_FALSE(probe->hasOpen);
  EXPECT_TRUE(WindowMgr::Instance().openList.empty());
}

TEST_F(WindowMgrTest, ASecondUiRootRemovesItself) {
  UIRootTwoD* first = UIRootTwoD::Instance();
  engine::GameObject* second = engine::GameObject::Create("UIRoot");
  // The duplicate is noticed while the component is being added, so the message is there at once,
  // but the object leaves the scene no later than the next step. Hence the log is checked before
  // Step and the count of roots after it.
  second->AddComponent<UIRootTwoD>();
  EXPECT_EQ(log_.Count(" UIRoot2D Already Awaked !!! "), 1u);
  app_.Step();
  EXPECT_EQ(UIRootTwoD::Instance(), first);
  EXPECT_EQ(engine::Scene::Active()->FindObjectsOfType<UIRootTwoD>().size(), 1u);
  EXPECT_TRUE(first->gameObject()->dontDestroyOnLoad);
}

}  // namespace
