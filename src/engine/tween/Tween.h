#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenItem.h"

namespace engine {

// Observes a tween or sequence held by the tween system. Cheap to copy; once the tween has finished
// or was killed every call is a no-op and the queries read as dead, so a stale handle is harmless.
class TweenRef {
 public:
  TweenRef() = default;

  // Not finished and not killed.
  bool IsActive() const;
  bool IsPlaying() const;
  // Ends it at once. With complete, it first jumps to its end values and runs its OnComplete.
  void Kill(bool complete = false);
  void Complete();
  void Pause();
  void Play();
  // Seconds since it was made (delay included).
  float Elapsed() const;
  // Delay plus all loops; infinity when endless.
  float Duration() const;
  ObjectId GetId() const { return id_; }
  bool operator==(const TweenRef& o) const { return id_ == o.id_; }

 protected:
  explicit TweenRef(ObjectId id) : id_(id) {}
  TweenItem* Item() const;

  ObjectId id_;
};

// The settings every tween and sequence shares, chainable.
template <typename Self>
class TweenSettings : public TweenRef {
 public:
  Self& SetDelay(float seconds) {
    return Set([&](TweenItem& t) { t.delay = seconds > 0.0f ? seconds : 0.0f; });
  }
  // On unscaled (real) time: it keeps going while the game's time scale is 0.
  Self& SetUpdate(bool unscaledTime) {
    return Set([&](TweenItem& t) { t.unscaled = unscaledTime; });
  }
  // Ties it to an object: Tweens::Kill(target) finds it, and it dies quietly once the object is gone.
  Self& SetTarget(const Object* target) {
    return Set([&](TweenItem& t) { t.target = target ? target->GetId() : ObjectId{}; });
  }
  // -1: endless. Yoyo plays every other loop backwards.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
    return Set([&](TweenItem& t) {
      t.loops = loops;
      t.loopType = type;
    });
  }
  Self& OnUpdate(std::function<void()> callback) {
    return Set([&](TweenItem& t) { t.onUpdate = std::move(callback); });
  }
  Self& OnComplete(std::function<void()> callback) {
    return Set([&](TweenItem& t) { t.onComplete = std::move(callback); });
  }

 protected:
  using TweenRef::TweenRef;

  template <typename F>
  Self& Set(F&& apply) {
    if (TweenItem* t = Item()) apply(*t);
    return static_cast<Self&>(*this);
  }
};

// A tween of one value (a float, a position, a colour) through a getter and a setter.
class Tween : public TweenSettings<Tween> {
 public:
  Tween() = default;
  explicit Tween(ObjectId id) : TweenSettings(id) {}

  Tween& SetEase(Ease ease);
  // A custom shape: the curve read over its own span as progress goes from 0 to 1.
  Tween& SetEase(AnimationCurve curve);
  // Starts from this value instead of the one the getter reads.
  Tween& From(float value);
  Tween& From(Vec2 value);
  Tween& From(Vec3 value);
  Tween& From(Color value);
  // The end value is an offset from the start value.
  Tween& SetRelative(bool relative = true);

 private:
  ValueTween* Value() const;
};

// Tweens and callbacks on one timeline. Append places after everything so far, Join alongside the
// part placed last, Insert at a time. Parts are configured before they are added; once added they
// play only as part of the sequence.
class Sequence : public TweenSettings<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(ObjectId id) : TweenSettings(id) {}

  Sequence& Append(const TweenRef& part);
  Sequence& Join(const TweenRef& part);
  Sequence& Insert(float at, const TweenRef& part);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float at, std::function<void()> callback);

 private:
  SequenceTween* Timeline() const;
  static TweenItem* PartOf(const TweenRef& part);
};

}  // namespace engine
