/*
 * Drives Timer objects through whole application frames and checks when they end and whether
 * TimerUpdate still holds them. A timer does nothing until it is passed to TimerUpdate::AddTimer;
 * from then on app.Frame steps it and its callbacks fire inside that frame. Because an end needs
 * more than the duration to have passed, the expected times lie one frame after the exact sum.
 * TimerUpdate is reached through static calls, so the fixture brackets each test with BeginRun and
 * EndRun.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/frame/TimerUpdate.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { app.BeginRun(); }
  void TearDown() override { app.EndRun(); }

  // Frames of `dt` until `seconds` of game time have passed.
  void Run(double seconds, double dt = 0.25) {
    // The small slack absorbs rounding in the sum: ten steps of 0.1 add up to just under 1, and
    // without it an eleventh frame would run.
    for (double t = 0; t < seconds - 1e-9; t += dt) app.Frame(dt);
  }

  engine::LogCapture log;
  engine::Application app;
  std::vector<std::string> events;
};

TEST_F(TimerTest, EndsInTheFirstFrameThatExceedsItsDurationThenLeaves) {
  app.Frame(0.5);  // timers start at a game time other than zero
  double endedAt = -1;
  auto timer = Timer::Create(1.5f, [&] { endedAt = engine::Time::GameTime(); });
  TimerUpdate::AddTimer(timer);
  Run(1.5);
  EXPECT_EQ(endedAt, -1) << "exactly the duration is not more than it";
  app.Frame(0.25);
  EXPECT_DOUBLE_EQ(endedAt, 2.25);
  EXPECT_FALSE(TimerUpdate::Contains(timer.get()));
}

TEST_F(TimerTest, PauseAndDelayPushTheEndBack) {
  double pausedEnd = -1, delayedEnd = -1;
  auto paused = Timer::Create(1.0f, [&] { pausedEnd = engine::Time::GameTime(); });
  auto delayed = Timer::Create(1.0f, false, 0.5f, [&] { delayedEnd = engine::Time::GameTime(); });
  TimerUpdate::AddTimer(paused);
  TimerUpdate::AddTimer(delayed);
  Run(0.5);
  paused->Pause();
  Run(2.0);
  paused->Continue();
  Run(1.0);
  // The delayed timer is due at 0.5 + 1.0 = 1.5 and ends one frame later. The paused one has run
  // 0.5 by the pause, stands still until 2.5, reaches its full second at 3.0 and ends at 3.25.
  EXPECT_DOUBLE_EQ(delayedEnd, 1.75);
  EXPECT_DOUBLE_EQ(pausedEnd, 3.25);
}

TEST_F(TimerTest, RepeatingTimerWaitsItsDelayOnlyOnce) {
  std::vector<double> ends;
  auto timer = Timer::Create(1.0f, true, 2.0f, [&] { ends.push_back(engine::Time::GameTime()); });
  TimerUpdate::AddTimer(timer);
  Run(5.5, 0.25);
  // The first end is due at 2 + 1 = 3 and comes at 3.25; the second round is due at 4.25 and comes
  // at 4.5. A third would be due at exactly 5.5, the last frame, which is not yet past it. Waiting
  // the delay again would leave one end in this span.
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0], 3.25, 1e-6);
  EXPECT_NEAR(ends[1], 4.5, 1e-6);
  EXPECT_TRUE(TimerUpdate::Contains(timer.get()));
}

TEST_F(TimerTest, TimersEndingInOneFrameDoNotMakeOthersMissTheirStep) {
  int updatesOfThird = 0;
  auto first = Timer::Create(0.05f, [&] { events.push_back("first"); });
  auto second = Timer::Create(0.05f, [&] {
    events.push_back("second");
    // Adds to the set of timers from inside a callback, while that set is being stepped; the new
    // timer is expected to end within the same frame.
    TimerUpdate::AddTimer(Timer::Create(0.0f, [&] { events.push_back("added"); }));
  });
  auto third = Timer::Create(10.0f, nullptr);
  third->OnUpdate.Add([&] { ++updatesOfThird; });
  TimerUpdate::AddTimer(first);
  TimerUpdate::AddTimer(second);
  TimerUpdate::AddTimer(third);
  app.Frame(0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "added"}));
  // Exactly one step: two timers leaving ahead of it and one joining must neither skip the third
  // nor step it twice.
  EXPECT_EQ(updatesOfThird, 1);
  EXPECT_EQ(TimerUpdate::Count(), 1u);
}

TEST_F(TimerTest, AddingARunningTimerWarnsAndKeepsItsRun) {
  auto timer = Timer::Create(1.0f, nullptr);
  TimerUpdate::AddTimer(timer);
  Run(0.5);
  const float start = timer->StartTime;
  TimerUpdate::AddTimer(timer);
  EXPECT_EQ(log.Count("已经添加此计时器，请勿重复添加"), 1u);
  // An unchanged start time shows that the refused add did not begin the run again.
  EXPECT_EQ(timer->StartTime, start);
  EXPECT_EQ(TimerUpdate::Count(), 1u);
}

TEST_F(TimerTest, CancelResetAndRestart) {
  int cancels = 0;
  auto timer = Timer::Create(2.0f, false, 1.0f, nullptr);
  timer->OnCancel.Add([&] { ++cancels; });
  TimerUpdate::AddTimer(timer);
  Run(0.5);
  timer->Cancel();
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(TimerUpdate::Contains(timer.get()));
  // The cancel came halfway through the one-second delay, yet the delay is whole again, so the
  // timer can be added anew.
  EXPECT_FLOAT_EQ(timer->DelayTime, 1.0f);

  TimerUpdate::AddTimer(timer);
  timer->Reset();
  EXPECT_FALSE(TimerUpdate::Contains(timer.get()));
  timer->Restart();
  EXPECT_FALSE(TimerUpdate::Contains(timer.get())) << "restart does not put it back";
  EXPECT_FLOAT_EQ(timer->Ratio(), 1.0f);
}

TEST_F(TimerTest, ANewRunStartsWithNoTimers) {
  // No frame is run, so this timer cannot have ended by itself; the change of run has to clear it.
  TimerUpdate::AddTimer(Timer::Create(5.0f, nullptr));
  app.EndRun();
  app.BeginRun();
  EXPECT_EQ(TimerUpdate::Count(), 0u);
}

}  // namespace
