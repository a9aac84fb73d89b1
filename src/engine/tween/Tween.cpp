/*
 * Implements the handles through which callers steer tweens and sequences. A handle keeps an id,
 * not a pointer, and looks its item up anew on each call, so it may outlive the item: commands
 * then do nothing and queries return false or 0. Tween and Sequence narrow the found item to its
 * concrete kind with a dynamic_cast, which makes calls on the wrong kind do nothing as well. Their
 * setters return the handle itself, so a chain carries on even when a step had no effect.
 */
#include "engine/tween/Tween.h"

#include <limits>

namespace engine {
namespace {

TweenValue ValueOf(std::initializer_list<float> values) {
  TweenValue v;
  // The count doubles as the write index, so it must start at 0. TweenValue needs room for four
  // floats, as a Color passes that many.
  v.count = 0;
  for (float f : values) v.v[static_cast<std::size_t>(v.count++)] = f;
  return v;
}

}  // namespace

TweenItem* TweenRef::Item() const {
  auto* item = dynamic_cast<TweenItem*>(Object::Resolve(id_));
  // An object can still resolve when it is no longer alive; such an item counts as gone.
  return item && item->IsAlive() ? item : nullptr;
}

bool TweenRef::IsActive() const {
  return Item() != nullptr;
}

bool TweenRef::IsPlaying() const {
  TweenItem* t = Item();
  // False for a paused item as well as a missing one; IsActive tells the two apart.
  return t && !t->paused;
}

void TweenRef::Kill(bool complete) {
  TweenItem* t = Item();
  if (!t) return;
  // Completing comes first, while the item is still alive. The pointer is not looked up again, so
  // the object must still exist when Complete returns.
  if (complete) t->Complete();
  t->Kill();
}

void TweenRef::Complete() {
  if (TweenItem* t = Item()) t->Complete();
}

void TweenRef::Pause() {
  if (TweenItem* t = Item()) t->paused = true;
}

void TweenRef::Play() {
  if (TweenItem* t = Item()) t->paused = false;
}

float TweenRef::Elapsed() const {
  TweenItem* t = Item();
  return t ? static_cast<float>(t->elapsed()) : 0.0f;
}

float TweenRef::Duration() const {
  TweenItem* t = Item();
  if (!t) return 0.0f;
  const double full = t->FullDuration();
  // An endless item reports infinity, so callers must be ready for a duration that is not finite.
  return full == std::numeric_limits<double>::infinity() ? std::numeric_limits<float>::infinity()
                                                         : static_cast<float>(full);
}

// --- Tween ---

ValueTween* Tween::Value() const {
  return dynamic_cast<ValueTween*>(Item());
}

Tween& Tween::SetEase(Ease ease) {
  if (ValueTween* t = Value()) {
    t->ease = ease;
    // Drops a curve set earlier, so that the named ease is the only shape left. The curve overload
    // leaves the ease field as it was.
    t->curve.reset();
  }
  return *this;
}

Tween& Tween::SetEase(AnimationCurve curve) {
  if (ValueTween* t = Value()) t->curve = std::move(curve);
  return *this;
}

Tween& Tween::From(float value) {
  // The stored count follows the argument's type (1 here, 2 for Vec2, 4 for Color) and is not
  // compared with what the tween animates.
  if (ValueTween* t = Value()) t->from = ValueOf({value});
  return *this;
}

Tween& Tween::From(Vec2 value) {
  if (ValueTween* t = Value()) t->from = ValueOf({value.x, value.y});
  return *this;
}

Tween& Tween::From(Vec3 value) {
  if (ValueTween* t = Value()) t->from = ValueOf({value.x, value.y, value.z});
  return *this;
}

Tween& Tween::From(Color value) {
  if (ValueTween* t = Value()) t->from = ValueOf({value.r, value.g, value.b, value.a});
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (ValueTween* t = Value()) t->relative = relative;
  return *this;
}

// --- Sequence ---

SequenceTween* Sequence::Timeline() const {
  return dynamic_cast<SequenceTween*>(Item());
}

TweenItem* Sequence::PartOf(const TweenRef& part) {
  // Unlike Item, this does not ask IsAlive; it yields null only when the id resolves to nothing or
  // to another kind of object.
  return dynamic_cast<TweenItem*>(Object::Resolve(part.GetId()));
}

Sequence& Sequence::Append(const TweenRef& part) {
  SequenceTween* s = Timeline();
  TweenItem* p = PartOf(part);
  // Both sides must be found; otherwise the timeline stays as it was and the part is left alone.
  if (s && p) s->Append(*p);
  return *this;
}

Sequence& Sequence::Join(const TweenRef& part) {
  SequenceTween* s = Timeline();
  TweenItem* p = PartOf(part);
  if (s && p) s->Join(*p);
  return *this;
}

Sequence& Sequence::Insert(float at, const TweenRef& part) {
  SequenceTween* s = Timeline();
  TweenItem* p = PartOf(part);
  if (s && p) s->Insert(at, *p);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (SequenceTween* s = Timeline()) s->AppendInterval(seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (SequenceTween* s = Timeline()) s->PrependInterval(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  // When the timeline is gone, the callback is destroyed on return without being run.
  if (SequenceTween* s = Timeline()) s->AppendCallback(std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
  if (SequenceTween* s = Timeline()) s->InsertCallback(at, std::move(callback));
  return *this;
}

}  // namespace engine
