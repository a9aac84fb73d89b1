#pragma once

#include <functional>
#include <memory>

#include "game/frame/CallbackList.h"

// A countdown in game time, one-shot or repeating, with an optional start delay. It runs while
// TimerUpdate holds it (TimerUpdate::AddTimer starts it).
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  Timer(float duration, bool isRepeat, float delaytime, std::function<void()> onComplete = {});
  Timer(float duration, std::function<void()> onComplete);

  static std::shared_ptr<Timer> Create(float duration, std::function<void()> onComplete) {
    return std::make_shared<Timer>(duration, std::move(onComplete));
  }
  static std::shared_ptr<Timer> Create(float duration, bool isRepeat, float delaytime,
                                       std::function<void()> onComplete = {}) {
    return std::make_shared<Timer>(duration, isRepeat, delaytime, std::move(onComplete));
  }

  float StartTime = 0.0f;
  float DelayTime = 0.0f;
  float Duration = 0.0f;
  float EndTime = 0.0f;
  float CurTime = 0.0f;
  bool IsPause = false;
  bool IsRepeat() const { return isRepeat_; }

  CallbackList OnStart;
  CallbackList OnEnd;
  CallbackList OnUpdate;
  CallbackList OnCancel;
  CallbackList OnPause;
  CallbackList OnContinue;

  // Share of the run still to go: 1 at the start, falling towards 0.
  float Ratio() const { return Duration != 0.0f ? (EndTime - CurTime) / Duration : 0.0f; }

  void Begin();
  void Step(float dt);
  void End();
  void Cancel();
  void Pause();
  void Continue();
  void Reset();
  void Restart();

 private:
  bool isRepeat_ = false;
  float originalDelayTime_ = 0.0f;
  float originalDurationTime_ = 0.0f;
};

using TimerPtr = std::shared_ptr<Timer>;
