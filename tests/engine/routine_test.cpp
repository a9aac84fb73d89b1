/*
 * Tests coroutines that components run across frames: when they start and resume, how they wait
 * and how they end. Routines are started on a Host, and Application::Step moves the game on by one
 * frame. The coroutines append events, many stamped with the frame number, so the expected lists
 * check order and timing together. BeginRun has to come before objects are created.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::Time;
using ::testing::ElementsAre;
using Events = std::vector<std::string>;

class Host : public engine::Component {};

// Counts its own destruction, so a test sees that a stopped routine's frame was freed.
struct FrameGuard {
  int* freed;
  ~FrameGuard() { ++*freed; }
};

std::string At(const std::string& what) {
  return what + "@" + std::to_string(Time::FrameCount());
}

// With a count of 2 the events fall in frames 0, 1 and 2, as "end" comes after the last wait.
Routine Steps(Events* out, int count) {
  for (int i = 0; i < count; ++i) {
    out->push_back(At("step" + std::to_string(i)));
    co_await NextFrame{};
  }
  out->push_back(At("end"));
}

Routine WaitGame(float seconds, std::int64_t* doneFrame) {
  // The frame is written only after the wait, so tests start it at -1 and read that as still
  // waiting.
  co_await engine::WaitForSeconds{seconds};
  *doneFrame = Time::FrameCount();
}

Routine WaitReal(float seconds, std::int64_t* doneFrame) {
  co_await engine::WaitForSecondsRealtime{seconds};
  *doneFrame = Time::FrameCount();
}

Routine Forever(Events* out, int* freed) {
  // The loop has no exit, so the guard is destroyed only when the coroutine frame is destroyed
  // from outside.
  FrameGuard guard{freed};
  for (;;) {
    out->push_back(At("tick"));
    co_await NextFrame{};
  }
}

Routine Child(Events* out, int frames) {
  out->push_back(At("child begins"));
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  out->push_back(At("child ends"));
}

Routine AwaitHandle(Host* host, Events* out) {
  RoutineHandle child = host->StartRoutine(Child(out, 2));
  co_await child;
  out->push_back(At("parent resumes"));
  co_await child;  // already over: no wait
  out->push_back(At("parent again"));
}

Routine AwaitNested(Events* out) {
  co_await Child(out, 1);
  out->push_back(At("parent resumes"));
  co_await Child(out, 0);  // ends at once: no wait
  out->push_back(At("parent done"));
}

Routine StopsItself(Host* host, RoutineHandle* self, Events* out, int* freed) {
  FrameGuard guard{freed};
  // This wait lets StartRoutine return, so the caller has stored the handle in *self before it is
  // read.
  co_await NextFrame{};
  host->StopRoutine(*self);
  // Stopping takes effect at the next wait. The code up to there still runs, so the coroutine
  // frame must live that long.
  out->push_back("stopped itself");
  co_await NextFrame{};
  out->push_back("must not run");
}

Routine DestroysHost(Host* host, bool immediate, Events* out, int* freed) {
  FrameGuard guard{freed};
  co_await NextFrame{};
  if (immediate) {
    engine::DestroyImmediate(host->gameObject());
  } else {
    engine::Destroy(host->gameObject());
  }
  out->push_back("host going");
  co_await NextFrame{};
  out->push_back("must not run");
}

Routine Throws(bool atOnce, int* freed) {
  FrameGuard guard{freed};
  // With atOnce the exception is thrown during StartRoutine, otherwise during a later Step.
  if (!atOnce) co_await NextFrame{};
  throw std::runtime_error("boom");
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.BeginRun();
    host = GameObject::Create("host")->AddComponent<Host>();
  }
  void TearDown() override { app.EndRun(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) app.Step();
  }
  std::size_t Running() { return app.GetScene().Routines().Count(); }

  engine::LogCapture log;
  engine::Application app;
  Host* host = nullptr;
  Events events;
  int freed = 0;
};

TEST_F(RoutineTest, RunsAtOnceToFirstWaitThenOnceAFrame) {
  RoutineHandle h = host->StartRoutine(Steps(&events, 2));
  EXPECT_THAT(events, ElementsAre("step0@0"));
  EXPECT_FALSE(h.IsDone());
  Frames(2);
  EXPECT_THAT(events, ElementsAre("step0@0", "step1@1", "end@2"));
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(Running(), 0u);

  // An empty or instantly finished routine gives a done handle.
  EXPECT_TRUE(host->StartRoutine(Routine{}).IsDone());
  EXPECT_TRUE(host->StartRoutine(Child(&events, 0)).IsDone());
}

TEST_F(RoutineTest, StartedDuringUpdateWaitsForTheNextFrame) {
  struct Starter : engine::Component {
    Events* out = nullptr;
    bool started = false;
    void Update() override {
      if (!std::exchange(started, true)) StartRoutine(Steps(out, 1));
    }
  };
  GameObject::Create("starter")->AddComponent<Starter>()->out = &events;
  Frames(2);
  // Update starts the routine in frame 1. It must not be resumed again in that frame, or "end"
  // would carry @1.
  EXPECT_THAT(events, ElementsAre("step0@1", "end@2"));
}

TEST_F(RoutineTest, WaitForSecondsCountsGameTime) {
  struct Case {
    float seconds;
    float timeScale;
    std::int64_t frame;  // frame at which the wait is over, at 60 frames a second
  };
  // The frame is seconds x 60 / scale: 0.5 s gives 30, or 15 at double speed. A wait of 0 still
  // lasts until the next frame.
  for (const Case& c : {Case{0.5f, 1.0f, 30}, Case{0.1f, 1.0f, 6}, Case{1.0f, 1.0f, 60}, Case{0.5f, 2.0f, 15},
                        Case{0.0f, 1.0f, 1}}) {
    // A new run starts the frame count again, so done can be compared with the length of the wait.
    app.BeginRun();
    host = GameObject::Create("host")->AddComponent<Host>();
    Time::SetTimeScale(c.timeScale);
    std::int64_t done = -1;
    host->StartRoutine(WaitGame(c.seconds, &done));
    for (int i = 0; i < 200 && done < 0; ++i) app.Step();
    EXPECT_EQ(done, c.frame) << c.seconds << " s at scale " << c.timeScale;
  }
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameWaitsButNotRealtimeWaits) {
  std::int64_t gameDone = -1;
  std::int64_t realDone = -1;
  Time::SetTimeScale(0.0f);
  host->StartRoutine(WaitGame(0.5f, &gameDone));
  host->StartRoutine(WaitReal(0.5f, &realDone));
  Frames(120);
  EXPECT_EQ(realDone, 30);
  EXPECT_EQ(gameDone, -1);
  Time::SetTimeScale(1.0f);
  Frames(30);
  // The 120 frozen frames add nothing to the wait, and the next 30 make up the full 0.5 s: 120 +
  // 30 = 150.
  EXPECT_EQ(gameDone, 150);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesInTheFrameItEnds) {
  host->StartRoutine(AwaitHandle(host, &events));
  Frames(3);
  // The child waits two frames. The parent goes on within frame 2, and its second wait on the
  // finished child costs no frame.
  EXPECT_THAT(events, ElementsAre("child begins@0", "child ends@2", "parent resumes@2", "parent again@2"));

  events.clear();
  host->StartRoutine(AwaitNested(&events));
  Frames(2);
  EXPECT_THAT(events, ElementsAre("child begins@3", "child ends@4", "parent resumes@4", "child begins@4",
                                  "child ends@4", "parent done@4"));
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, RoutineDiesWithItsHost) {
  // Deferred component removal, removal of the whole object, and immediate removal.
  for (int variant = 0; variant < 3; ++variant) {
    events.clear();
    freed = 0;
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    h->StartRoutine(Forever(&events, &freed));
    app.Step();
    if (variant == 0) engine::Destroy(h);
    if (variant == 1) engine::Destroy(h->gameObject());
    if (variant == 2) engine::DestroyImmediate(h->gameObject());
    Frames(3);
    EXPECT_EQ(freed, 1) << "variant " << variant;
    // One tick at the start and one in the first Step make 2. Destroy is deferred, so the routine
    // ticks once more in the next frame, giving 3; DestroyImmediate ends it before that.
    EXPECT_EQ(events.size(), variant == 2 ? 2u : 3u) << "variant " << variant;
  }
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, StoppingByHandleNameOrHost) {
  int freedA = 0;
  int freedB = 0;
  Events a;
  Events b;
  RoutineHandle ha = host->StartRoutine(Forever(&a, &freedA));
  host->StartRoutine(Forever(&b, &freedB).Named("pulse"));
  app.Step();
  host->StopRoutine(ha);
  EXPECT_TRUE(ha.IsDone());
  EXPECT_EQ(freedA, 1);
  host->StopRoutine("other");
  app.Step();
  // One tick at the start and one in each of two Steps: stopping the unknown name "other" touched
  // nothing.
  EXPECT_EQ(b.size(), 3u);
  host->StopRoutine("pulse");
  EXPECT_EQ(freedB, 1);
  host->StopRoutine(ha);  // stopping twice is harmless

  host->StartRoutine(Forever(&a, &freedA));
  host->StartRoutine(Forever(&b, &freedB));
  host->StopAllRoutines();
  // Each counter holds 1 from the earlier stops and gains 1 from StopAllRoutines.
  EXPECT_EQ(freedA + freedB, 4);
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, RoutineMayStopItselfOrRemoveItsHostWhileRunning) {
  RoutineHandle self;
  self = host->StartRoutine(StopsItself(host, &self, &events, &freed));
  Frames(3);
  EXPECT_THAT(events, ElementsAre("stopped itself"));
  EXPECT_EQ(freed, 1);

  for (bool immediate : {false, true}) {
    events.clear();
    freed = 0;
    Host* h = GameObject::Create("doomed")->AddComponent<Host>();
    // Lets the test ask whether the host still exists; h itself must not be used once the host is
    // removed.
    engine::Ref<Host> ref(h);
    h->StartRoutine(DestroysHost(h, immediate, &events, &freed));
    Frames(3);
    EXPECT_THAT(events, ElementsAre("host going")) << immediate;
    EXPECT_EQ(freed, 1) << immediate;
    EXPECT_FALSE(ref);
  }
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, ExceptionsAreLoggedAndOtherRoutinesGoOn) {
  host->StartRoutine(Forever(&events, &freed));
  int thrownFreed = 0;
  // The exception does not reach the caller: it is logged, and the handle returned is already
  // done.
  EXPECT_TRUE(host->StartRoutine(Throws(true, &thrownFreed)).IsDone());
  RoutineHandle later = host->StartRoutine(Throws(false, &thrownFreed));
  Frames(2);
  EXPECT_EQ(log.Count("routine failed: boom"), 2u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(thrownFreed, 2);
  EXPECT_TRUE(later.IsDone());
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(RoutineTest, HandlesOfAnEndedRunDoNotReachTheNextRun) {
  RoutineHandle old = host->StartRoutine(Forever(&events, &freed));
  app.EndRun();
  EXPECT_EQ(freed, 1);
  app.BeginRun();
  host = GameObject::Create("host")->AddComponent<Host>();
  int freshFreed = 0;
  Events fresh;
  host->StartRoutine(Forever(&fresh, &freshFreed));
  // The old handle must read as done, and stopping it must not reach the new run's routine. If it
  // did, freshFreed would be 1 and fresh would hold only the tick from the start.
  EXPECT_TRUE(old.IsDone());
  host->StopRoutine(old);
  app.Step();
  EXPECT_EQ(freshFreed, 0);
  EXPECT_EQ(fresh.size(), 2u);
}

}  // namespace
