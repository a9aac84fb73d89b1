/*
 * Checks the game's start-up, its focus and quit messages, its state switches and its singletons
 * by driving a hosted game frame by frame. Host().Boot() alone stops before the first frame, when
 * nothing is initialised yet; the first frame then runs the whole start-up and sends OpenGame.
 * Tests that watch start-up therefore register their handlers between those two calls, while the
 * others use the fixture's Boot() and begin with a started game. Handlers write what they saw into
 * local objects, which the tests compare afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/ObjectPool.h"
#include "game/economy/PersonMgr.h"
#include "game/frame/CoDelegator.h"
#include "game/app/GameStateMgr.h"
#include "game/app/Launch.h"
#include "game/frame/Send.h"
#include "game/store/TimeMgr.h"
#include "game/windows/BaseWindow.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

// Keeps the messages in order of arrival, so one comparison checks order, number and kind
// together.
struct Recorder {
  std::vector<std::string> seen;
  void OnOpen(const Payload&) { seen.push_back("OpenGame"); }
  void OnLeave(const Payload&) { seen.push_back("LeaveGame"); }
  void OnShutDown(const Payload&) { seen.push_back("ShutDown"); }

  // The registered callbacks point at this object, so they must go before it does. Unregistering
  // builds the same method and object pairs as Listen, and is skipped once Send itself is gone.
  ~Recorder() {
    if (!Send::HasInstance()) return;
    Send::UnregisterMsg(SendType::OpenGame, BroadcastCallBack::Of<&Recorder::OnOpen>(this));
    Send::UnregisterMsg(SendType::LeaveGame, BroadcastCallBack::Of<&Recorder::OnLeave>(this));
    Send::UnregisterMsg(SendType::ShutDown, BroadcastCallBack::Of<&Recorder::OnShutDown>(this));
  }

  void Listen() {
    Send::RegisterMsg(SendType::OpenGame, BroadcastCallBack::Of<&Recorder::OnOpen>(this));
    Send::RegisterMsg(SendType::LeaveGame, BroadcastCallBack::Of<&Recorder::OnLeave>(this));
    Send::RegisterMsg(SendType::ShutDown, BroadcastCallBack::Of<&Recorder::OnShutDown>(this));
  }
};

using LaunchTest = GameRunFixture;

// What the game looks like from the first OpenGame handler: start-up must have finished every step.
struct StartUpWitness {
  std::string openWindows;
  std::size_t people = 0;
  std::size_t groupUpgrades = 0;
  bool poolReady = false;
  // Starts as true, the failing value: if the handler never runs, the test's EXPECT_FALSE still
  // catches it.
  bool initFlagYet = true;

  void OnOpen(const Payload&) {
    for (const engine::Ref<BaseWindow>& window : WindowMgr::Instance().OpenWindowList) {
      if (!window) continue;
      if (!openWindows.empty()) openWindows += ",";
      openWindows += window->WindowName();
    }
    people = PersonMgr::Instance().PersonDataList().size();
    groupUpgrades = PersonMgr::Instance().GroupUpgradesDataList().size();
    // Borrowing one row proves the pool can serve; it is handed back at once so the check keeps
    // nothing.
    if (engine::GameObject* row = ObjectPool::Instance().Get("UI", "PeopleItem")) {
      poolReady = true;
      ObjectPool::Instance().Recycle(row, true);
    }
    initFlagYet = Launch::Instance()->isInit;
  }
  ~StartUpWitness() {
    if (Send::HasInstance())
      Send::UnregisterMsg(SendType::OpenGame, BroadcastCallBack::Of<&StartUpWitness::OnOpen>(this));
  }
};

TEST_F(LaunchTest, StartUpLogsAwakeAndEndsWithOneOpenGame) {
  Recorder recorder;
  Host().Boot();
  recorder.Listen();
  EXPECT_EQ(log_.Count(" Launch Awake Begin......"), 1u);
  Launch* launch = Launch::Instance();
  ASSERT_NE(launch, nullptr);
  EXPECT_FALSE(launch->isInit);
  EXPECT_FALSE(TimeMgr::HasInstance()) << "nothing is initialised before the first frame";

  Host().Frames(1);
  EXPECT_TRUE(launch->isInit);
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"OpenGame"}));
  EXPECT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  EXPECT_NE(launch->GetComponent<CoDelegator>(), nullptr);
  EXPECT_TRUE(launch->gameObject()->dontDestroyOnLoad);

  // Further frames must not repeat the start-up: a second OpenGame would make the count 2.
  Host().Frames(120);
  EXPECT_EQ(recorder.seen.size(), 1u);
}

TEST_F(LaunchTest, OpenGameComesAfterThePermanentScreensAndEveryManagerAreUp) {
  StartUpWitness witness;
  Host().Boot();
  // Registered after Boot but before the first frame, since OpenGame goes out during that frame.
  Send::RegisterMsg(SendType::OpenGame, BroadcastCallBack::Of<&StartUpWitness::OnOpen>(&witness));
  Host().Frames(1);
  EXPECT_EQ(witness.openWindows, "DataWindow,MainWindow,GuideWindow");
  EXPECT_EQ(witness.people, 4u);
  EXPECT_EQ(witness.groupUpgrades, 7u);
  EXPECT_TRUE(witness.poolReady);
  EXPECT_FALSE(witness.initFlagYet) << "isInit is set only after OpenGame went out";
  EXPECT_TRUE(Launch::Instance()->isInit);
}

// Losing focus gives LeaveGame then ShutDown, regaining it gives OpenGame, and quitting gives the
// first pair again: five messages from three calls.
TEST_F(LaunchTest, FocusAndQuitBecomeMessagesInOrder) {
  Boot();
  Recorder recorder;
  recorder.Listen();
  App().SetFocus(false);
  App().SetFocus(true);
  App().Quit();
  EXPECT_EQ(recorder.seen,
            (std::vector<std::string>{"LeaveGame", "ShutDown", "OpenGame", "LeaveGame", "ShutDown"}));
}

TEST_F(LaunchTest, FocusMessagesAreSentEvenBeforeStartUpFinished) {
  Host().Boot();
  Recorder recorder;
  recorder.Listen();
  App().SetFocus(false);
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"LeaveGame", "ShutDown"}));
}

TEST_F(LaunchTest, UpdateBeforeStartUpTicksNothing) {
  Host().Boot();
  Launch::Instance()->Update();
  EXPECT_FALSE(TimeMgr::HasInstance());
}

TEST_F(LaunchTest, SceneSingletonIsCreatedOnceAndDuplicatesRemoveThemselves) {
  Boot();
  TimeMgr* first = TimeMgr::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->name(), "TimeMgr");
  EXPECT_EQ(TimeMgr::Instance(), first);

  engine::GameObject* other = engine::GameObject::Create("Other");
  other->AddComponent<TimeMgr>();
  EXPECT_EQ(log_.Count("has instance destory TimeMgr"), 1u);
  // The message is expected as soon as the component is added, but the object's removal is checked
  // only after a frame has run.
  Host().Frames(1);
  EXPECT_EQ(engine::Scene::Active()->FindRoot("Other"), nullptr) << "the duplicate goes with its object";
  EXPECT_EQ(TimeMgr::Instance(), first);
}

TEST_F(LaunchTest, SwitchingStateReportsSameAndUndefinedStates) {
  Boot();
  GameStateMgr& states = GameStateMgr::Instance();
  // The game is already in Main. The repeat is logged yet still carried out, so Main moves into
  // preState as well.
  states.SwitchState(GameState::Main);
  EXPECT_EQ(log_.Count("The Same State, Please Check Code"), 1u);
  EXPECT_EQ(states.preState, GameState::Main);
  // A value outside the named states is logged with its number and still becomes curState.
  states.SwitchState(static_cast<GameState>(7));
  EXPECT_EQ(log_.Count("Undefined:7"), 1u);
  EXPECT_EQ(static_cast<int>(states.curState), 7);
  EXPECT_EQ(states.preState, GameState::Main);
}

TEST_F(LaunchTest, RestartStartsFromCleanSingletons) {
  Boot();
  TimeMgr* before = TimeMgr::Instance();
  // A marker no start-up leaves behind: if the old state manager survived the restart, Battle
  // could still show up below.
  GameStateMgr::Instance().preState = GameState::Battle;
  Host().Restart();
  EXPECT_EQ(GameStateMgr::Instance().curState, GameState::None);
  // Start-up runs again here and moves to Main, so preState must hold the fresh manager's None.
  Host().Frames(2);
  EXPECT_NE(TimeMgr::Instance(), nullptr);
  EXPECT_EQ(GameStateMgr::Instance().preState, GameState::None);
  (void)before;
}

}  // namespace
