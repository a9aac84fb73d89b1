/*
 * Runs the guide model without the rest of the game and checks how a step moves from not started
 * through starting to completed. Start fills the RefGuide table and has GuideMgr build its steps
 * from it, so each run has to begin there. The tests then drive steps through TryStartGuide and
 * TryCompleteGuide and look at the outcome in four places: the steps themselves, the broadcast
 * messages, the stored keys and the events queued in FBMgr. Reopen saves and begins a new run over
 * the same memory prefs, which shows what a restart keeps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "game/frame/Send.h"
#include "game/rewards/GuideMgr.h"
#include "game/services/FBMgr.h"
#include "game/services/SdkSettings.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefGuide.h"

namespace {

using engine::DateTime;

struct GuideListener {
  // Id and state are copied when the message arrives, so a later change of the same step cannot
  // rewrite an earlier entry and the order of changes can be compared.
  std::vector<std::pair<GuideId, State>> changes;
  void OnGuideStateChange(const Payload& objs) {
    const GuideData* step = PayloadAt<GuideData*>(objs, 0);
    changes.emplace_back(step->Id(), step->GuideState());
  }
  void Listen() {
    Send::RegisterMsg(SendType::GuideStateChange,
                      BroadcastCallBack::Of<&GuideListener::OnGuideStateChange>(this));
  }
};

// The guide model on its own, on a memory save and a virtual wall clock, with analytics not yet
// initialised so that every reported completion waits in FBMgr's queue where the test can read it.
class GuideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Clock::Set(DateTime::FromParts(2026, 12, 23, 10, 0, 0));
    engine::Prefs::Use(&prefs_);
    // The settings object is shared beyond this fixture, so TearDown puts the old version back.
    // ReportedSteps relies on "1.2", because the version is part of the event's parameter name.
    savedVersion_ = SdkSettings::Current().appVersion;
    SdkSettings::Current().appVersion = "1.2";
    app_.BeginRun();
    Start();
  }
  void TearDown() override {
    // The run ends while the memory prefs are still installed; they are detached before prefs_ is
    // destroyed with the fixture.
    app_.EndRun();
    SdkSettings::Current().appVersion = savedVersion_;
    engine::Prefs::Use(nullptr);
    engine::Clock::Reset();
  }

  // Rows keyed 1, 2, 3 … in GuideId order; the last `missing` steps have no row.
  void Start(int missing = 0) {
    // With 12 steps and `missing` at 1, i runs from 0 to 10 and the keys from 1 to 11, so the last
    // step gets no row.
    for (int i = 0; i + missing < EnumCount<GuideId>(); ++i) {
      const int key = i + 1;
      auto record = std::make_unique<RefGuide>();
      record->Id = key;
      record->GuideId = static_cast<GuideId>(i);
      record->Content = "step " + std::to_string(i);
      RefGuide::cacheMap.Put(key, std::move(record));
    }
    GuideMgr::Instance().InitData();
  }
  void Reopen(int missing = 0) {
    // Saving comes before the end of the run, so the next run has the current state to read; Start
    // then fills the table again for it.
    LocalDataBuffer::SaveAll();
    app_.EndRun();
    app_.BeginRun();
    Start(missing);
  }

  static GuideMgr& Guide() { return GuideMgr::Instance(); }
  static GuideData& Step(GuideId id) { return *Guide().GetGuideInfo(id); }
  int StoredState(const std::string& name) {
    // Changes may still sit in the buffer, so they are flushed before the prefs are read directly.
    // A result of -1 means the key was never written.
    LocalDataBuffer::SaveAll();
    return prefs_.GetInt("GuideStateKey_id" + name, -1);
  }
  // The values of the queued "GuideCompete" events, in order.
  static std::vector<int> ReportedSteps() {
    std::vector<int> steps;
    for (const auto& [name, parameters] : FBMgr::Instance().storedComplexEvent) {
      if (name != "GuideCompete") continue;
      EXPECT_EQ(parameters.size(), 1u);
      auto value = parameters.find("Version_1.2_GuideComplete");
      if (value == parameters.end()) {
        ADD_FAILURE() << "GuideCompete without the version key";
        continue;
      }
      steps.push_back(std::get<int>(value->second));
    }
    return steps;
  }

  engine::LogCapture log_;
  engine::MemoryPrefs prefs_;
  engine::Application app_;
  std::string savedVersion_;
};

TEST_F(GuideTest, AStepStartsOnceAndCompletingItStoresAndReportsIt) {
  ASSERT_EQ(Guide().GuideDataList().size(), 12u);
  GuideListener listener;
  listener.Listen();
  std::vector<GuideId> started;
  Step(GuideId::Energy).OnGuideStart.Add([&](GuideId id) { started.push_back(id); });

  EXPECT_TRUE(Guide().TryStartGuide(GuideId::Energy));
  EXPECT_FALSE(Guide().TryStartGuide(GuideId::Energy)) << "a started step does not start again";
  EXPECT_EQ(started, (std::vector<GuideId>{GuideId::Energy}));
  EXPECT_EQ(StoredState("Energy"), 1);
  EXPECT_TRUE(ReportedSteps().empty());

  // The half second has to survive into the stored text. 1798020000 is 10:00:00 UTC on 23 December
  // 2026, the same wall time SetUp uses.
  engine::Clock::SetUnix(1798020000.5);
  EXPECT_TRUE(Guide().TryCompleteGuide(GuideId::Energy));
  EXPECT_TRUE(Step(GuideId::Energy).IsComplete());
  EXPECT_EQ(StoredState("Energy"), 2);
  EXPECT_EQ(prefs_.GetString("TimeKey_idEnergy", ""), "1798020000.5");
  EXPECT_EQ(ReportedSteps(), (std::vector<int>{1}));

  EXPECT_FALSE(Guide().TryCompleteGuide(GuideId::Energy)) << "completing twice does nothing";
  EXPECT_FALSE(Guide().TryStartGuide(GuideId::Energy));
  EXPECT_FALSE(Guide().TryCompleteGuide(GuideId::WarmUp)) << "a step never started cannot complete";
  EXPECT_EQ(ReportedSteps(), (std::vector<int>{1}));
  // Two entries in all: the refused calls above broadcast nothing.
  EXPECT_EQ(listener.changes, (std::vector<std::pair<GuideId, State>>{{GuideId::Energy, State::Starting},
                                                                      {GuideId::Energy, State::Completed}}));
}

TEST_F(GuideTest, OnlyCompletionSurvivesARestart) {
  ASSERT_TRUE(Guide().TryStartGuide(GuideId::Energy));
  ASSERT_TRUE(Guide().TryCompleteGuide(GuideId::Energy));
  ASSERT_TRUE(Guide().TryStartGuide(GuideId::WarmUp));
  Reopen();
  EXPECT_EQ(Step(GuideId::Energy).GuideState(), State::Completed);
  EXPECT_EQ(Step(GuideId::WarmUp).GuideState(), State::NotStart);
  // The current step is stored under its own key, apart from the state of each step, so WarmUp
  // stays current although its start was forgotten.
  EXPECT_EQ(Guide().CurrentGuideId(), GuideId::WarmUp);
  EXPECT_TRUE(Guide().TryStartGuide(GuideId::WarmUp)) << "shown again when its trigger next fires";
}

TEST_F(GuideTest, StartingALaterStepCompletesTheSkippedOnesWithoutACompletionTime) {
  ASSERT_TRUE(Guide().TryStartGuide(GuideId::Energy));
  ASSERT_TRUE(Guide().TryCompleteGuide(GuideId::Energy));
  // Registered after Energy is finished, so the list holds just what starting Gift causes.
  GuideListener listener;
  listener.Listen();

  EXPECT_TRUE(Guide().TryStartGuide(GuideId::Gift));
  EXPECT_EQ(Guide().CurrentGuideId(), GuideId::Gift);
  EXPECT_EQ(StoredState("WarmUp"), 2);
  EXPECT_EQ(StoredState("UpgradeCount"), 2);
  EXPECT_EQ(StoredState("Gift"), 1);
  EXPECT_EQ(StoredState("UpgradeToGroup"), -1) << "later steps are untouched";
  // The missing time is what tells a skipped step from one the player finished, since both are
  // stored with state 2.
  EXPECT_FALSE(prefs_.HasKey("TimeKey_idWarmUp"));
  EXPECT_EQ(prefs_.GetInt("CurrentGuideIdKey", -1), 3);
  // Reported numbers are one above the stored ids: Gift is stored as 3, while the three steps
  // before it are reported as 1, 2 and 3.
  EXPECT_EQ(ReportedSteps(), (std::vector<int>{1, 2, 3}));
  // The new step announces its start first; the skipped ones follow in guide order.
  EXPECT_EQ(listener.changes,
            (std::vector<std::pair<GuideId, State>>{{GuideId::Gift, State::Starting},
                                                    {GuideId::WarmUp, State::Completed},
                                                    {GuideId::UpgradeCount, State::Completed}}));
  EXPECT_FALSE(Guide().TryStartGuide(GuideId::WarmUp)) << "a skipped step never shows";

  // This completes a step that was never started, which TryCompleteGuide would refuse. The
  // argument decides whether the completion is reported.
  Step(GuideId::Spin).CompleteEnforce(false);
  EXPECT_TRUE(Step(GuideId::Spin).IsComplete());
  EXPECT_EQ(ReportedSteps(), (std::vector<int>{1, 2, 3})) << "no upload asked for";
}

TEST_F(GuideTest, AStepWithoutARowIsRefusedWithItsName) {
  Reopen(1);
  EXPECT_EQ(Guide().GetGuideInfo(GuideId::Daily), nullptr);
  EXPECT_FALSE(Guide().TryStartGuide(GuideId::Daily));
  EXPECT_FALSE(Guide().TryCompleteGuide(GuideId::Daily));
  // One message from each of the two Try calls; the plain lookup returns null without logging.
  EXPECT_EQ(log_.Count("not exit the guide info id:Daily"), 2u);
}

TEST_F(GuideTest, UnreadableStoredValuesFallBack) {
  LocalDataBuffer::SaveAll();
  app_.EndRun();
  // The bad values are written between two runs, after the old run's last save and before the
  // model reads them. Neither 7 as a state nor 40 as a step, with twelve steps in the guide, can
  // be matched.
  prefs_.SetInt("GuideStateKey_idGift", 7);
  prefs_.SetInt("CurrentGuideIdKey", 40);
  app_.BeginRun();
  engine::LogCapture log;
  Start();
  EXPECT_EQ(Step(GuideId::Gift).GuideState(), State::NotStart);
  EXPECT_EQ(Guide().CurrentGuideId(), GuideId::Energy);
  EXPECT_EQ(log.Count("stored guide step 40 is unknown; it reads as Energy"), 1u);
}

}  // namespace
