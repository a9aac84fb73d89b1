/*
 * Drives an Application through whole runs and checks how time turns into frames, what order the
 * phases and notifications come in, and what is left once a run ends. Probe components and a probe
 * frame system append tagged strings to one list held by the fixture, and the tests compare that
 * list entry for entry. The fixture begins a run before each test and ends it afterwards, though a
 * test may begin or end runs in between. The last test covers the RunReset callbacks on their own,
 * without an Application.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/RunReset.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

using engine::Application;
using engine::Clock;
using engine::DateTime;
using engine::GameObject;
using engine::Time;
using ::testing::ElementsAre;
using Events = std::vector<std::string>;

// Records the per-frame phases and the application notifications it receives.
class Listener : public engine::Component {
 public:
  // The list is kept by reference, so it must outlive the component, whose OnDestroy still writes
  // to it.
  Listener(Events& events, std::string tag) : events_(events), tag_(std::move(tag)) {}

  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    // Starting the routine in the first Update means it first waits in frame one and notes
    // "Routine" from frame two on.
    if (!routineStarted_) {
      routineStarted_ = true;
      StartRoutine(Resumes());
    }
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationFocus(bool hasFocus) override { Note(hasFocus ? "Focus" : "Blur"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

  bool recordFrames = false;

 private:
  engine::Routine Resumes() {
    for (;;) {
      co_await engine::NextFrame{};
      Note("Routine");
    }
  }
  void Note(const std::string& what) {
    // Frame phases are dropped unless recordFrames is set, so a test about focus or quitting can
    // step frames without filling its list.
    const bool framePhase = what == "Start" || what == "Update" || what == "LateUpdate" || what == "Routine";
    if (framePhase && !recordFrames) return;
    events_.push_back(tag_ + ":" + what);
  }

  Events& events_;
  std::string tag_;
  bool routineStarted_ = false;
};

class RecordingSystem : public engine::FrameSystem {
 public:
  explicit RecordingSystem(Events& events) : events_(events) {}
  void Update() override { events_.push_back("system:Update"); }
  void OnRunEnd() override { events_.push_back("system:OnRunEnd"); }

 private:
  Events& events_;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { app.BeginRun(); }
  void TearDown() override {
    // Ending the run here destroys the listeners while events still exists; as a member declared
    // after app, events would otherwise be destroyed before app.
    app.EndRun();
    Clock::Reset();
  }

  Listener* Add(GameObject* go, const std::string& tag) { return go->AddComponent<Listener>(events, tag); }

  engine::LogCapture log;
  Application app;
  Events events;
};

TEST_F(ApplicationTest, AdvanceRunsWholeFixedStepsAndCarriesTheRest) {
  struct Case {
    double seconds;
    int calls;
    std::int64_t frames;
  };
  // A step is a sixtieth of a second: five calls of 0.01 make 0.05 seconds and 3 frames, while
  // three of 0.005 make 0.015 and none. Three seconds at once gives the full 180 frames, and
  // negative time runs nothing.
  for (const Case& c : {Case{1.0, 1, 60}, Case{0.01, 100, 60}, Case{0.01, 5, 3}, Case{0.005, 3, 0},
                        Case{1.0 / 60.0, 600, 600}, Case{0.25, 4, 60}, Case{3.0, 1, 180}, Case{-1.0, 1, 0}}) {
    // Beginning again without EndRun restarts the counters; otherwise the second case would read
    // 120 frames, not 60.
    app.BeginRun();
    for (int i = 0; i < c.calls; ++i) app.Advance(c.seconds);
    EXPECT_EQ(app.FramesRun(), c.frames) << c.calls << " x " << c.seconds;
    EXPECT_EQ(Time::FrameCount(), c.frames) << c.calls << " x " << c.seconds;
    EXPECT_NEAR(Time::GameTime(), static_cast<double>(c.frames) / 60.0, 1e-9);
  }
}

TEST_F(ApplicationTest, FrameRunsItsPhasesInOrder) {
  app.AddSystem(std::make_unique<RecordingSystem>(events));
  Add(GameObject::Create("a"), "a")->recordFrames = true;
  app.Step();
  app.Step();
  // The system was added before the component yet updates after it, and the routine resumes
  // between the two.
  EXPECT_THAT(events, ElementsAre("a:Start", "a:Update", "system:Update", "a:LateUpdate",  //
                                  "a:Update", "a:Routine", "system:Update", "a:LateUpdate"));
  events.clear();
  app.EndRun();
  // Components are destroyed before systems hear that the run is over.
  EXPECT_THAT(events, ElementsAre("a:OnDestroy", "system:OnRunEnd"));
}

TEST_F(ApplicationTest, FocusPauseAndQuitReachEveryActiveComponentInCreationOrder) {
  GameObject* first = GameObject::Create("first");
  Add(first, "a");
  GameObject* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  Add(hidden, "hidden");
  Add(GameObject::Create("off"), "off")->SetEnabled(false);
  Add(GameObject::Create("child", first->transform()), "b");
  // Added last but to the first object: the expected a, b, c follows the creation of components,
  // where a walk object by object would give a, c, b.
  Add(first, "c");
  events.clear();

  app.SetFocus(false);
  app.SetFocus(true);
  app.SetPause(true);
  app.SetPause(false);
  app.Quit();
  // The second Quit must not notify anybody again.
  app.Quit();
  EXPECT_THAT(events,
              ElementsAre("a:Blur", "b:Blur", "c:Blur", "a:Focus", "b:Focus", "c:Focus", "a:Pause", "b:Pause",
                          "c:Pause", "a:Resume", "b:Resume", "c:Resume", "a:Quit", "b:Quit", "c:Quit"));
  EXPECT_TRUE(app.HasQuit());
  EXPECT_TRUE(app.HasFocus());
}

TEST_F(ApplicationTest, EndRunDestroysEverythingAndResetsRunState) {
  int resets = 0;
  engine::RunReset::Register([&] { ++resets; });
  GameObject* root = GameObject::Create("root");
  Add(root, "root");
  Add(GameObject::Create("child", root->transform()), "child");
  GameObject* kept = GameObject::Create("kept");
  // This flag does not spare an object when the run itself ends.
  kept->dontDestroyOnLoad = true;
  Add(kept, "kept");
  // Time scale, frame count and the quit flag are moved off their defaults so that the checks
  // after BeginRun prove a reset.
  Time::SetTimeScale(0.5f);
  app.Advance(1.0);
  app.Quit();
  events.clear();

  app.EndRun();
  EXPECT_THAT(events, ElementsAre("root:OnDestroy", "child:OnDestroy", "kept:OnDestroy"));
  EXPECT_EQ(resets, 1);
  EXPECT_FALSE(app.HasRun());
  EXPECT_EQ(engine::Scene::Active(), nullptr);
  app.EndRun();  // nothing left to end
  EXPECT_EQ(resets, 1);

  app.BeginRun();
  EXPECT_TRUE(app.GetScene().Roots().empty());
  EXPECT_EQ(engine::Scene::Active(), &app.GetScene());
  EXPECT_EQ(Time::FrameCount(), 0);
  EXPECT_EQ(Time::GameTime(), 0.0);
  EXPECT_EQ(Time::UnscaledTime(), 0.0);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_EQ(app.FramesRun(), 0);
  EXPECT_FALSE(app.HasQuit());
  Add(GameObject::Create("again"), "again");
  app.Quit();
  EXPECT_THAT(events, ElementsAre("root:OnDestroy", "child:OnDestroy", "kept:OnDestroy", "again:Quit"));
}

TEST_F(ApplicationTest, HeadlessFramesMoveTheWallClockByTheSameAmount) {
  const DateTime start = DateTime::FromParts(2026, 12, 23, 23, 59, 0);
  Clock::Set(start);
  const double startUnix = Clock::UnixNow();
  app.Advance(1.0);
  EXPECT_EQ(Clock::Now(), start.AddSeconds(1));
  // 3540 steps are 59 seconds, which with the first second carries 23:59:00 past midnight.
  for (int i = 0; i < 59 * 60; ++i) app.Step();
  EXPECT_EQ(Clock::Now(), start.AddSeconds(60));
  EXPECT_EQ(Clock::Now().ToString(), "2026-12-24 00:00:00");
  app.Advance(0.5);
  EXPECT_NEAR(Clock::UnixNow() - startUnix, 60.5, 1e-6);
  // Now shows whole seconds, so the extra half is visible in UnixNow alone until the next half
  // second completes it.
  EXPECT_EQ(Clock::Now(), start.AddSeconds(60));
  // Time scale slows the game, not the wall clock.
  Time::SetTimeScale(0.0f);
  app.Advance(0.5);
  EXPECT_EQ(Clock::Now(), start.AddSeconds(61));
}

}  // namespace

namespace {

// Each call queues another one, so the queue would never run dry by itself.
void RegisterSelfAgain(int* calls) {
  ++*calls;
  engine::RunReset::Register([calls] { RegisterSelfAgain(calls); });
}

TEST(RunReset, ResetsRegisteredDuringResetRunTooButNeverForever) {
  engine::LogCapture log;
  std::vector<int> order;
  engine::RunReset::Register([&] { order.push_back(1); });
  engine::RunReset::Register([&] {
    order.push_back(2);
    engine::RunReset::Register([&] { order.push_back(3); });
  });
  engine::RunReset::ResetAll();
  // Callbacks run newest first, and one registered during the reset runs in a later pass of the
  // same ResetAll.
  EXPECT_THAT(order, ElementsAre(2, 1, 3));
  engine::RunReset::ResetAll();
  EXPECT_EQ(order.size(), 3u);

  int calls = 0;
  engine::RunReset::Register([&] { RegisterSelfAgain(&calls); });
  engine::RunReset::ResetAll();
  // Each pass makes one call, and the passes stop at 16 with one warning. The callback still
  // queued then is dropped, as the next ResetAll adds no call.
  EXPECT_EQ(calls, 16);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
  engine::RunReset::ResetAll();
  EXPECT_EQ(calls, 16);
}

}  // namespace
