/*
 * Checks how people in the gym are unlocked, how exercise levels carry them through the day table,
 * and how their income turns into gold. Levels added to an exercise update the person's day, which
 * is stored, announced by message, shown in a window and queued for analytics; the tests compare
 * these outputs with each other. The tick tests then run frames by hand to time the income lumps
 * and the slide between two figures. Small recorders collect the messages, and what they see
 * depends on whether they are created before or after the economy starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/app/Launch.h"
#include "game/economy/PersonMgr.h"
#include "game/economy_fixture.h"
#include "game/frame/Send.h"
#include "game/rewards/RewardMgr.h"
#include "game/services/FBMgr.h"
#include "game/store/LocalDataBuffer.h"

namespace {

// Collects person ids in the order the messages arrive. Made before Start it also sees the unlock
// of the first person; made after, it sees later events alone.
struct PersonRecorder {
  std::vector<int> unlocked;
  std::vector<int> dayUps;
  void OnUnlock(const Payload& p) { unlocked.push_back(PayloadAt<PersonData*>(p, 0)->Id()); }
  void OnDayUp(const Payload& p) { dayUps.push_back(PayloadAt<PersonData*>(p, 0)->Id()); }
  PersonRecorder() {
    Send::RegisterMsg(SendType::PersonUnlock, BroadcastCallBack::Of<&PersonRecorder::OnUnlock>(this));
    Send::RegisterMsg(SendType::DayUp, BroadcastCallBack::Of<&PersonRecorder::OnDayUp>(this));
  }
  // The callbacks hold a pointer to this recorder, which lives on the test's stack, so both must
  // be gone before it is.
  ~PersonRecorder() {
    Send::UnregisterMsg(SendType::PersonUnlock, BroadcastCallBack::Of<&PersonRecorder::OnUnlock>(this));
    Send::UnregisterMsg(SendType::DayUp, BroadcastCallBack::Of<&PersonRecorder::OnDayUp>(this));
  }
};

// The "Day" events waiting for the analytics service, as (person, day) in the order reported.
std::vector<std::pair<int, int>> QueuedDayEvents() {
  std::vector<std::pair<int, int>> events;
  // The queue also holds other events. A missing key makes at() throw and a value that is no int
  // makes std::get throw, so a malformed event fails the test instead of being passed over.
  for (const auto& [name, parameters] : FBMgr::Instance().storedComplexEvent) {
    if (name != "Day") continue;
    events.emplace_back(std::get<int>(parameters.at("Person")), std::get<int>(parameters.at("Day")));
  }
  return events;
}

// Start is left to the test and not called from SetUp, so that a test can first store a day,
// create a recorder or set further seams. The two window seams write down what would have been
// shown.
class PersonTest : public EconomyFixture {
 protected:
  // Two people on a day table of 10 and 25 levels; every exercise costs 1 per level and pays 1.
  void Start() {
    // The rows are running totals, not levels per day: day 2 begins at 10 levels and ends at 25,
    // which is 15 more.
    PutDays({10, 25});
    PutPerson(0, 0);
    PutPerson(1, 5000);
    for (int id : {0, 1}) PutExercises(id, {{.type = ExercisesType::WarmUp, .baseCost = 1, .coeff = 1e9f}});
    People().seams.openDayWindow = [this](DayInfo& info) { dayWindows.push_back(info.CurrentDay()); };
    People().seams.openCompleteWindow = [this](PersonData& data) { completeWindows.push_back(data.Id()); };
    StartEconomy();
  }

  // The day number each opened day window showed, in order; the list below holds the ids of people
  // whose completion window opened.
  std::vector<int> dayWindows;
  std::vector<int> completeWindows;
};

TEST_F(PersonTest, FirstStartUnlocksTheFirstPersonOnly) {
  PersonRecorder recorder;
  Start();
  PersonData& first = Person(0);
  EXPECT_TRUE(first.IsUnlock());
  EXPECT_TRUE(LocalDataBuffer::GetBool("PersonLockKey_Id0", false));
  EXPECT_EQ(recorder.unlocked, (std::vector<int>{0}));
  EXPECT_EQ(QueuedDayEvents(), (std::vector<std::pair<int, int>>{{1, 1}})) << "person 0 is reported as 1";
  EXPECT_EQ(first.CurrentDayInfo().CurrentDay(), 1);
  EXPECT_EQ(first.CurrentDayInfo().Progress(), 0.0f);
  EXPECT_EQ(first.CurrentDayInfo().NextDayLeft(), 10);
  // Nine exercises with a cap of 100 levels each.
  EXPECT_EQ(first.AllLevel(), 9 * 100);

  PersonData& second = Person(1);
  EXPECT_FALSE(second.IsUnlock());
  // The level is accepted although the person is locked; it is the income that stays at 0.
  second.GetExerciseData(ExercisesType::WarmUp)->LevelUp(5);
  EXPECT_EQ(second.GetIps(), 0.0) << "a locked person earns nothing";
  EXPECT_EQ(People().Ips(), 0.0);
  EXPECT_TRUE(dayWindows.empty());
  // This test supplies no figures, so each of the two people logs one line and the entity list
  // holds an empty entry.
  EXPECT_EQ(log_.Count("no figure in the gym for person"), 2u);
  EXPECT_FALSE(People().PersonEntityList()[0]);
}

TEST_F(PersonTest, ReachingTheTargetMovesToTheNextDayOnce) {
  Start();
  PersonRecorder recorder;
  ExerciseData& warmUp = Exercise(0, ExercisesType::WarmUp);
  // One level short of the first row: 9 of 10 gives a share of 0.9.
  warmUp.LevelUp(9);
  DayInfo& day = Person(0).CurrentDayInfo();
  EXPECT_EQ(day.CurrentDay(), 1);
  EXPECT_FLOAT_EQ(day.Progress(), 0.9f);
  EXPECT_EQ(day.NextDayLeft(), 1);

  // The tenth level is bought, not granted, so the purchase path is shown to move the day as well.
  Currency().SetGold(2.0);
  ASSERT_TRUE(warmUp.TryLevelUp());
  EXPECT_EQ(day.CurrentDay(), 2);
  EXPECT_EQ(day.Progress(), 0.0f);
  // The new day counts from its own start: 25 - 10 leaves 15 levels, and (10 - 10) / (25 - 10) is
  // a share of 0.
  EXPECT_EQ(day.NextDayLeft(), 15);
  EXPECT_EQ(recorder.dayUps, (std::vector<int>{0}));
  EXPECT_EQ(dayWindows, (std::vector<int>{2}));
  // The first pair was queued by Start. Analytics counts people from 1, while the message above
  // carries id 0.
  EXPECT_EQ(QueuedDayEvents(), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}));
  EXPECT_EQ(LocalDataBuffer::GetInt("DayKey_id0", 0), 2);
  EXPECT_EQ(LocalDataBuffer::GetInt("NextDayLeftKey_id0", 0), 15);
}

TEST_F(PersonTest, AStoredDayAboveTheLevelsStays) {
  // Must be stored before Start, which reads it. Twelve levels alone would mean day 2, and the
  // higher stored day is neither lowered nor announced again.
  LocalDataBuffer::SetInt("DayKey_id0", 7);
  PersonRecorder recorder;
  Start();
  EXPECT_EQ(Person(0).CurrentDayInfo().CurrentDay(), 7);
  Exercise(0, ExercisesType::WarmUp).LevelUp(12);
  EXPECT_EQ(Person(0).CurrentDayInfo().CurrentDay(), 7);
  EXPECT_TRUE(recorder.dayUps.empty());
  EXPECT_TRUE(dayWindows.empty());
}

TEST_F(PersonTest, UnlockingAPersonPaysItsPriceOnce) {
  Start();
  PersonData& second = Person(1);
  // One gold short of the price of 5000; the refused purchase must leave both the lock and the
  // gold as they were.
  Currency().SetGold(4999.0);
  EXPECT_FALSE(second.CanUnlock());
  EXPECT_FALSE(second.TryUnlock());
  EXPECT_FALSE(second.IsUnlock());
  EXPECT_EQ(Currency().Gold(), 4999.0);

  PersonRecorder recorder;
  Currency().SetGold(6000.0);
  EXPECT_TRUE(second.TryUnlock());
  EXPECT_TRUE(second.IsUnlock());
  EXPECT_EQ(Currency().Gold(), 1000.0);
  EXPECT_EQ(recorder.unlocked, (std::vector<int>{1}));
  EXPECT_EQ(QueuedDayEvents().back(), (std::pair<int, int>{2, 1}));

  EXPECT_FALSE(second.TryUnlock()) << "an unlocked person is not sold again";
  EXPECT_EQ(Currency().Gold(), 1000.0);
}

TEST_F(PersonTest, CompletionWindowOpensWhenTheLastExerciseReachesItsCap) {
  Start();
  PersonData& person = Person(0);
  // Yoga is left for last so that a single level, from 99 to 100, decides whether the window
  // opens.
  for (const auto& exercise : person.ExerciseDataList()) {
    if (exercise->ExercisesType() != ExercisesType::Yoga) exercise->LevelUp(100);
  }
  EXPECT_TRUE(completeWindows.empty());
  Exercise(0, ExercisesType::Yoga).LevelUp(99);
  EXPECT_TRUE(completeWindows.empty());
  Exercise(0, ExercisesType::Yoga).LevelUp(1);
  EXPECT_EQ(completeWindows, (std::vector<int>{0}));
  EXPECT_TRUE(person.IsAllMaxLevel());
  EXPECT_EQ(person.GetPersonProgress(), 1.0f);
}

// A person with every exercise at its cap can buy nothing more: the day in hand reads complete,
// with nothing left for it, and no day is given for it (the walk still decides the day).
TEST_F(PersonTest, AFinishedPersonsDayReadsComplete) {
  // The last row lies far beyond what the caps allow, so the plain share of levels would stay well
  // below 1. A reading of 1 can therefore only come from the finished state.
  PutDays({10, 25, 100000});
  PutPerson(0, 0);
  PutExercises(0);
  People().seams.openCompleteWindow = [this](PersonData& data) { completeWindows.push_back(data.Id()); };
  StartEconomy();
  PersonRecorder recorder;
  PersonData& person = Person(0);
  DayInfo& day = person.CurrentDayInfo();
  for (const auto& exercise : person.ExerciseDataList()) exercise->LevelUp(exercise->Data().LevelCap);
  const int total = person.GetUpgradeLevels();
  ASSERT_TRUE(person.IsAllMaxLevel());
  ASSERT_LT(total, 100000);
  EXPECT_EQ(day.CurrentDay(), 3);
  EXPECT_EQ(recorder.dayUps, (std::vector<int>{0}));  // the first exercise's hundred levels pass two rows
  EXPECT_FLOAT_EQ(day.Progress(), 1.0f);
  EXPECT_EQ(day.NextDayLeft(), 0);
  EXPECT_EQ(completeWindows, (std::vector<int>{0}));
  // As stored, so the next start shows the same.
  EXPECT_FLOAT_EQ(LocalDataBuffer::GetFloat("ProgresssKey_id0", -1.0f), 1.0f);
  EXPECT_EQ(LocalDataBuffer::GetInt("NextDayLeftKey_id0", -1), 0);
}

// Past the last row the walk finds no day (need taken as 0): the day reached stays, and the
// share and the levels left come out negative.
TEST_F(PersonTest, PastTheLastDayRowTheDayStays) {
  Start();
  PersonRecorder recorder;
  ExerciseData& warmUp = Exercise(0, ExercisesType::WarmUp);
  DayInfo& day = Person(0).CurrentDayInfo();
  warmUp.LevelUp(10);
  ASSERT_EQ(day.CurrentDay(), 2);
  // 30 levels are past the last row of 25, so the levels left are 0 - 30. The next level makes it
  // -31 and still opens no window.
  warmUp.LevelUp(20);
  EXPECT_EQ(day.CurrentDay(), 2);
  EXPECT_EQ(day.NextDayLeft(), -30);
  EXPECT_FLOAT_EQ(day.Progress(), -0.2f);  // (30 - 25) / (0 - 25)
  EXPECT_EQ(recorder.dayUps, (std::vector<int>{0}));
  EXPECT_EQ(dayWindows, (std::vector<int>{2}));
  warmUp.LevelUp(1);
  EXPECT_EQ(day.CurrentDay(), 2);
  EXPECT_EQ(day.NextDayLeft(), -31);
  EXPECT_EQ(dayWindows, (std::vector<int>{2}));
}

TEST_F(PersonTest, NewestExerciseWithALevel) {
  Start();
  PersonData& person = Person(0);
  // With no level anywhere the answer falls back to the warm-up, not to null.
  EXPECT_EQ(person.GetNewUnlockExerciseData()->ExercisesType(), ExercisesType::WarmUp);
  Exercise(0, ExercisesType::WarmUp).LevelUp(1);
  Exercise(0, ExercisesType::Dumbbell).LevelUp(1);
  EXPECT_EQ(person.GetNewUnlockExerciseData()->ExercisesType(), ExercisesType::Dumbbell);
}

// Frames without the start-up component: the test ticks the people itself, as Launch would.
class IncomeTickTest : public PersonTest {
 protected:
  void SetUp() override {
    PersonTest::SetUp();
    if (HasFatalFailure()) return;
    // Launch would tick the people too, and the income would then gather twice per frame. It is
    // destroyed at once so that it is gone before the first step.
    engine::DestroyImmediate(Launch::Instance()->gameObject());
  }
  void PlaySeconds(double seconds) {
    const double end = engine::Time::GameTime() + seconds;
    // Whole frames are played, so the time can run past the end by part of a frame. Step moves the
    // game clock first, then the people tick on the new time.
    while (engine::Time::GameTime() < end) {
      App().Step();
      People().Tick();
    }
  }
};

// Keeps the amount carried by each gold message, so a test can tell one lump from several small
// payments.
struct GoldChanges {
  std::vector<double> changes;
  void On(const Payload& p) { changes.push_back(PayloadAt<double>(p, 0)); }
  GoldChanges() { Send::RegisterMsg(SendType::GoldChange, BroadcastCallBack::Of<&GoldChanges::On>(this)); }
  ~GoldChanges() { Send::UnregisterMsg(SendType::GoldChange, BroadcastCallBack::Of<&GoldChanges::On>(this)); }
};

TEST_F(IncomeTickTest, IncomeArrivesInOneLumpPerTickAndDoublesWithTheBoost) {
  Start();
  Exercise(0, ExercisesType::WarmUp).LevelUp(12);
  const double ips = People().Ips();
  // 12 levels at 1 each with the 5 % bonus make 12.6; the product is taken in float to match the
  // income exactly.
  ASSERT_EQ(ips, static_cast<double>(1.05f * 12.0f));
  GoldChanges gold;

  PlaySeconds(0.9);
  EXPECT_TRUE(gold.changes.empty()) << "paid only once more than a second has gathered";
  // The total is now 1.1 s, yet the lump is the income of one second and not of 1.1.
  PlaySeconds(0.2);
  EXPECT_EQ(gold.changes, (std::vector<double>{ips}));

  RewardMgr::Instance().GetRewardData(RewardType::DoubleEnergy)->AddReward(2);
  gold.changes.clear();
  PlaySeconds(1.1);
  EXPECT_EQ(gold.changes, (std::vector<double>{ips * 2.0}));
}

TEST_F(IncomeTickTest, NoIncomeNoGoldChange) {
  Start();
  GoldChanges gold;
  PlaySeconds(5.0);
  EXPECT_TRUE(gold.changes.empty());
  EXPECT_EQ(Currency().Gold(), 0.0);
}

TEST_F(IncomeTickTest, ChangingPersonSlidesTheRootOutAndBackShowingOnlyThatFigure) {
  std::vector<std::pair<std::string, bool>> shown;
  People().seams.createPersonFigure = [](PersonData& data, engine::Transform* root) {
    return engine::GameObject::Create("Figure" + std::to_string(data.Id()), root);
  };
  // The calls are recorded in place of switching the objects, which shows the order of hiding and
  // showing as well as the result.
  People().seams.setPersonFigureActive = [&](engine::GameObject* figure, bool active) {
    shown.emplace_back(figure->name(), active);
  };
  Start();
  using Shown = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(shown, (Shown{{"Figure0", true}, {"Figure1", false}}));
  engine::Transform* root = People().TranPersonRoot();
  EXPECT_EQ(root->gameObject()->name(), "PersonRoot");
  EXPECT_EQ(root->localPosition, PersonMgr::idlePos);
  ASSERT_EQ(People().PersonEntityList().size(), 2u);
  EXPECT_EQ(People().PersonEntityList()[1]->transform()->parent(), root);

  shown.clear();
  // The second person is still locked here, and the change of figure goes ahead all the same.
  People().ChangePerson(&Person(1));
  PlaySeconds(0.15);
  EXPECT_LT(root->localPosition.x, 0.0f);
  EXPECT_GT(root->localPosition.x, PersonMgr::hidePos.x);
  EXPECT_TRUE(shown.empty()) << "the figures change only once the root is out of sight";
  // 0.35 s after the change the figures have been swapped, the old one hidden first. The root
  // needs until 0.75 s at the latest to be back in its resting place.
  PlaySeconds(0.2);
  EXPECT_EQ(shown, (Shown{{"Figure0", false}, {"Figure1", true}}));
  EXPECT_LT(root->localPosition.x, 0.0f) << "on its way back";
  PlaySeconds(0.4);
  EXPECT_EQ(root->localPosition, PersonMgr::idlePos);
}

}  // namespace
