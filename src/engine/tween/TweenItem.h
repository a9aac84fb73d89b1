#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

namespace engine {

enum class LoopType { Restart, Yoyo };

// Up to four floats moved together (a float, a position, a colour).
struct TweenValue {
  std::array<float, 4> v{};
  int count = 1;
};

// A running tween as the tween system keeps it: a single value tween or a sequence. Game code never
// holds one; it holds a Tween or Sequence handle, which reads as dead once the item is gone.
//
// Time is absolute: an item is moved to a time since it was created (GoTo), not nudged by frame
// deltas, so whatever a step overshoots one tween of a sequence by is already time spent in the
// next, and a sequence ends exactly when the sum of its parts says.
class TweenItem : public Object {
 public:
  ~TweenItem() override;

  float delay = 0.0f;
  bool unscaled = false;
  bool paused = false;
  // Negative: endless; 0 counts as 1. A tween without duration plays once whatever it says.
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  ObjectId target{};
  std::function<void()> onUpdate;
  std::function<void()> onComplete;

  // Inside a sequence: the sequence moves it, the system does not.
  bool nested = false;

  bool killed() const { return killed_; }
  bool completed() const { return completed_; }
  bool IsAlive() const { return !killed_ && !completed_ && !killRequested_; }
  double elapsed() const { return elapsed_; }

  // Length of one loop, without the delay.
  virtual double LoopDuration() const = 0;
  // Delay plus every loop; infinity when endless.
  double FullDuration() const;

  void Step(double delta) { GoTo(elapsed_ + delta); }
  void GoTo(double time);
  // Jumps to the end (an endless tween: the end of the loop it is in) and reports completion.
  // Asked from inside its own step (a callback), it happens once that step has unwound.
  void Complete();
  // Ends without completing; nested items go with their sequence. From inside its own step, the
  // step stops and the tween ends as it unwinds.
  void Kill();
  // Back to the start of its timeline, values included, ready to play again (a looping sequence).
  virtual void Rewind();

 protected:
  // Shows the state at `local` seconds into loop `loopIndex`.
  virtual void Render(int loopIndex, double local) = 0;

  virtual void KillNow() { killed_ = true; }
  bool TargetGone() const;
  int EffectiveLoops() const;

  bool killed_ = false;
  bool completed_ = false;
  double elapsed_ = 0.0;

 private:
  struct Position {
    int loop = 0;
    double local = 0.0;
    bool finished = false;
  };
  Position PositionAt(double time) const;
  // After a step: honours a kill or completion asked for during it, or completes at the end.
  void Settle(bool reachedEnd);
  void EndLoopsHere();

  bool busy_ = false;
  bool killRequested_ = false;
  bool finishRequested_ = false;
};

// A tween of one value from where it is (read when it starts, after its delay) to an end value.
class ValueTween final : public TweenItem {
 public:
  std::function<TweenValue()> getter;
  std::function<void(const TweenValue&)> setter;
  TweenValue end;
  std::optional<TweenValue> from;
  bool relative = false;
  float duration = 0.0f;
  Ease ease = kDefaultEase;
  std::optional<AnimationCurve> curve;

  double LoopDuration() const override { return duration > 0.0f ? duration : 0.0; }
  void Rewind() override;
  bool started() const { return started_; }

 private:
  void Render(int loopIndex, double local) override;
  void Startup();
  float Shape(float t) const;

  TweenValue start_;
  bool started_ = false;
};

// Tweens and callbacks placed on one timeline.
class SequenceTween final : public TweenItem {
 public:
  void Append(TweenItem& item);
  void Join(TweenItem& item);
  void Insert(double at, TweenItem& item);
  void AppendInterval(double seconds);
  void PrependInterval(double seconds);
  void AppendCallback(std::function<void()> callback);
  void InsertCallback(double at, std::function<void()> callback);

  double LoopDuration() const override { return duration_; }
  void Rewind() override;

 private:
  struct Entry {
    double at = 0.0;
    ObjectId item{};  // null for a callback
    std::function<void()> callback;
    bool fired = false;
  };

  void Render(int loopIndex, double local) override;
  void KillNow() override;
  void RenderLocal(double local);
  void RewindEntries();
  bool Adopt(TweenItem& item);
  void Place(double at, TweenItem& item);
  static TweenItem* Resolve(ObjectId id);

  std::vector<Entry> entries_;
  double duration_ = 0.0;
  double lastInsertAt_ = 0.0;
  int currentLoop_ = 0;
  bool sorted_ = true;
};

}  // namespace engine
