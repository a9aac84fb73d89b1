/*
 * Keeps the running timers in a static list and steps them on each Update. Callbacks run inside
 * that walk and may add or remove timers, so RemoveTimer and RemoveAll adjust the shared
 * walkIndex.
 */
#include "game/frame/TimerUpdate.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/RunReset.h"
#include "engine/core/Time.h"

void TimerUpdate::ForgetRun() {
  if (resetRegistered) return;
  resetRegistered = true;
  engine::RunReset::Register([] {
    // The static list outlives the scene component, so it is emptied when the run ends.
    timers.clear();
    walkIndex = -1;
    resetRegistered = false;
  });
}

bool TimerUpdate::Contains(const Timer* timer) {
  return std::any_of(timers.begin(), timers.end(), [timer](const TimerPtr& t) { return t.get() == timer; });
}

void TimerUpdate::AddTimer(const TimerPtr& timer) {
  if (!timer) return;
  ForgetRun();
  Instance();  // the driver must exist for timers to be stepped
  if (Contains(timer.get())) {
    engine::Log::Warning("已经添加此计时器，请勿重复添加");
    return;
  }
  // Listed before Begin, so an OnStart handler can already remove it.
  timers.push_back(timer);
  timer->Begin();
}

void TimerUpdate::RemoveTimer(const TimerPtr& timer) {
  RemoveTimer(timer.get());
}

void TimerUpdate::RemoveTimer(const Timer* timer) {
  auto it =
      std::find_if(timers.begin(), timers.end(), [timer](const TimerPtr& t) { return t.get() == timer; });
  if (it == timers.end()) return;
  // With walkIndex 2, removing index 1 shifts the stepped timer to 1; walkIndex follows, and the
  // loop's increment reaches the next timer at 2.
  const std::ptrdiff_t index = it - timers.begin();
  // Keep the walk on the next timer when one at or before it leaves.
  if (walkIndex >= 0 && index <= walkIndex) --walkIndex;
  timers.erase(it);
}

void TimerUpdate::RemoveAll() {
  timers.clear();
  if (walkIndex >= 0) walkIndex = -1;
}

void TimerUpdate::Update() {
  if (walkIndex >= 0) return;  // a nested frame would step timers twice
  const float dt = engine::Time::DeltaTime();
  for (walkIndex = 0; walkIndex < static_cast<std::ptrdiff_t>(timers.size()); ++walkIndex) {
    // This copy keeps the timer alive if its own callback removes it.
    TimerPtr timer = timers[static_cast<std::size_t>(walkIndex)];
    timer->Step(dt);
  }
  walkIndex = -1;
}
