/*
 * Runs a countdown by moving CurTime forward in Step until it passes EndTime, then fires OnEnd and
 * either leaves TimerUpdate or starts the next round. Begin takes the times from the game clock
 * and must come before the first Step; TimerUpdate::AddTimer calls it.
 */
#include "game/frame/Timer.h"

#include "engine/core/Time.h"
#include "game/frame/TimerUpdate.h"

namespace {
float GameNow() {
  return static_cast<float>(engine::Time::GameTime());
}
}  // namespace

Timer::Timer(float duration, bool isRepeat, float delaytime, std::function<void()> onComplete)
    : DelayTime(delaytime),
      Duration(duration),
      isRepeat_(isRepeat),
      originalDelayTime_(delaytime),
      originalDurationTime_(duration) {
  if (onComplete) OnEnd.Add(std::move(onComplete));
}

Timer::Timer(float duration, std::function<void()> onComplete)
    : Timer(duration, false, 0.0f, std::move(onComplete)) {}

void Timer::Begin() {
  IsPause = false;
  StartTime = CurTime = GameNow();
  EndTime = StartTime + Duration;
  OnStart.Invoke();
}

void Timer::Step(float dt) {
  CurTime += dt;
  // A pause or delay moves EndTime along with CurTime, so the time left stands still: with 2
  // seconds to go, a step of 0.5 still leaves 2.
  if (IsPause) EndTime += dt;
  if (DelayTime > 0.0f && !IsPause) {
    DelayTime -= dt;
    EndTime += dt;
    return;
  }
  if (EndTime < CurTime) {
    End();
  } else if (!IsPause) {
    OnUpdate.Invoke();
  }
}

void Timer::End() {
  // Keep this timer alive while its callbacks run, even if they drop every other reference.
  auto self = weak_from_this().lock();
  OnEnd.Invoke();
  if (!isRepeat_) {
    TimerUpdate::RemoveTimer(this);
  } else {
    // The next round counts from now, without OnStart and without restoring a used-up delay.
    StartTime = CurTime = GameNow();
    EndTime = StartTime + Duration;
  }
}

void Timer::Cancel() {
  auto self = weak_from_this().lock();
  OnCancel.Invoke();
  TimerUpdate::RemoveTimer(this);
  DelayTime = originalDelayTime_;
  Duration = originalDurationTime_;
}

void Timer::Pause() {
  IsPause = true;
  OnPause.Invoke();
}

void Timer::Continue() {
  IsPause = false;
  OnContinue.Invoke();
}

void Timer::Reset() {
  IsPause = false;
  TimerUpdate::RemoveTimer(this);
}

void Timer::Restart() {
  // Sets only the times; a timer that has left TimerUpdate must be added again to run.
  DelayTime = originalDelayTime_;
  Duration = originalDurationTime_;
  Begin();
}
