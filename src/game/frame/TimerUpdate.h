#pragma once

#include <cstddef>
#include <vector>

#include "game/frame/SingletonMonoBehavior.h"
#include "game/frame/Timer.h"

// Steps every running timer once per frame, in the order they were added.
class TimerUpdate : public SingletonMonoBehavior<TimerUpdate> {
 public:
  static void AddTimer(const TimerPtr& timer);
  static void RemoveTimer(const TimerPtr& timer);
  static void RemoveTimer(const Timer* timer);
  static void RemoveAll();
  static bool Contains(const Timer* timer);
  static std::size_t Count() { return timers.size(); }

  void Update() override;

 private:
  static void ForgetRun();
  static inline std::vector<TimerPtr> timers;
  static inline std::ptrdiff_t walkIndex = -1;  // position of the timer being stepped, -1 outside a walk
  static inline bool resetRegistered = false;
};
