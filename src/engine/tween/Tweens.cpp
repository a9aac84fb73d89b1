/*
 * Builds tweens by wrapping typed getters and setters into ones that exchange a TweenValue of up
 * to four floats, and hands back handles that hold only an id. The To overloads and FadeTo go
 * straight to Make; the transform tweens pass through OnTransform, which checks the pointer and
 * sets the target. Creating a tween may install the tween system, whereas the kill and query calls
 * only look for an existing one.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

namespace engine {
namespace {

TweenSystem* SystemOrLog() {
  TweenSystem* system = TweenSystem::Current();
  if (!system) Log::Error("Tweens: no application is running; the tween is ignored");
  return system;
}

// The getter is stored, not called: the start value is read at the first render. A negative or NaN
// length becomes 0, which makes the tween jump to its end on its first step past the delay.
Tween Make(std::function<TweenValue()> getter, std::function<void(const TweenValue&)> setter, TweenValue end,
           float seconds) {
  TweenSystem* system = SystemOrLog();
  if (!system) return {};
  ValueTween& t = system->CreateValue();
  t.getter = std::move(getter);
  t.setter = std::move(setter);
  t.end = end;
  t.duration = seconds > 0.0f ? seconds : 0.0f;
  return Tween(t.GetId());
}

// The count in each Of overload decides how many floats are interpolated; the unused ones stay 0.
// The As functions must read the channels in the same order.
TweenValue Of(float a) {
  return {{a, 0, 0, 0}, 1};
}
TweenValue Of(Vec2 a) {
  return {{a.x, a.y, 0, 0}, 2};
}
TweenValue Of(Vec3 a) {
  return {{a.x, a.y, a.z, 0}, 3};
}
TweenValue Of(Color a) {
  return {{a.r, a.g, a.b, a.a}, 4};
}
Vec2 AsVec2(const TweenValue& v) {
  return {v.v[0], v.v[1]};
}
Vec3 AsVec3(const TweenValue& v) {
  return {v.v[0], v.v[1], v.v[2]};
}
Color AsColor(const TweenValue& v) {
  return {v.v[0], v.v[1], v.v[2], v.v[3]};
}

// The setters capture a raw pointer, so the target is what protects them: GoTo checks that it
// still resolves before rendering, and ends the tween if it doesn't. A null pointer is refused
// before a tween exists, since the lambdas dereference it unchecked.
Tween OnTransform(Transform* transform, std::function<TweenValue()> getter,
                  std::function<void(const TweenValue&)> setter, TweenValue end, float seconds) {
  if (!transform) {
    Log::Error("Tweens: no transform to tween");
    return {};
  }
  return Make(std::move(getter), std::move(setter), end, seconds).SetTarget(transform);
}

}  // namespace

// Calling an empty std::function throws, so a missing getter reads as 0 and a missing setter is
// skipped. No target is set here: if the callables refer to an object, the caller must use
// SetTarget for the tween to end with it.
Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float seconds) {
  return Make([g = std::move(getter)] { return Of(g ? g() : 0.0f); },
              [s = std::move(setter)](const TweenValue& v) {
                if (s) s(v.v[0]);
              },
              Of(end), seconds);
}

// An absent getter gives a default Vec2 as the start, and both components share one eased
// progress.
Tween Tweens::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float seconds) {
  return Make([g = std::move(getter)] { return Of(g ? g() : Vec2{}); },
              [s = std::move(setter)](const TweenValue& v) {
                if (s) s(AsVec2(v));
              },
              Of(end), seconds);
}

Tween Tweens::To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float seconds) {
  return Make([g = std::move(getter)] { return Of(g ? g() : Vec3{}); },
              [s = std::move(setter)](const TweenValue& v) {
                if (s) s(AsVec3(v));
              },
              Of(end), seconds);
}

Tween Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float seconds) {
  return Make([g = std::move(getter)] { return Of(g ? g() : Color{}); },
              [s = std::move(setter)](const TweenValue& v) {
                if (s) s(AsColor(v));
              },
              Of(end), seconds);
}

// The getter is needed twice, for the starting alpha and for the current colour on each step, so
// both lambdas share one copy. With colour (1, 0.5, 0, 1), target alpha 0 and eased progress 0.5,
// the setter receives (1, 0.5, 0, 0.5).
Tween Tweens::FadeTo(std::function<Color()> getter, std::function<void(Color)> setter, float alpha,
                     float seconds) {
  auto get = std::make_shared<std::function<Color()>>(std::move(getter));
  return Make([get] { return Of(*get ? (*get)().a : 0.0f); },
              [get, s = std::move(setter)](const TweenValue& v) {
                if (!s) return;
                Color c = *get ? (*get)() : Color{};
                c.a = v.v[0];
                s(c);
              },
              Of(alpha), seconds);
}

// Writes all three components on each step, so it overrides a single-axis tween running on the
// same transform if it is stepped later.
Tween Tweens::LocalMove(Transform* t, Vec3 end, float seconds) {
  return OnTransform(
      t, [t] { return Of(t->localPosition); }, [t](const TweenValue& v) { t->localPosition = AsVec3(v); },
      Of(end), seconds);
}

// Touches x alone, so it can run beside LocalMoveY without either undoing the other.
Tween Tweens::LocalMoveX(Transform* t, float x, float seconds) {
  return OnTransform(
      t, [t] { return Of(t->localPosition.x); }, [t](const TweenValue& v) { t->localPosition.x = v.v[0]; },
      Of(x), seconds);
}

Tween Tweens::LocalMoveY(Transform* t, float y, float seconds) {
  return OnTransform(
      t, [t] { return Of(t->localPosition.y); }, [t](const TweenValue& v) { t->localPosition.y = v.v[0]; },
      Of(y), seconds);
}

Tween Tweens::Move(Transform* t, Vec3 end, float seconds) {
  return OnTransform(
      t, [t] { return Of(t->position()); }, [t](const TweenValue& v) { t->SetPosition(AsVec3(v)); }, Of(end),
      seconds);
}

// The position is written as a whole, so it is read again on each step; y and z keep whatever
// other code gave them since the last one.
Tween Tweens::MoveX(Transform* t, float x, float seconds) {
  return OnTransform(
      t, [t] { return Of(t->position().x); },
      [t](const TweenValue& v) {
        Vec3 p = t->position();
        p.x = v.v[0];
        t->SetPosition(p);
      },
      Of(x), seconds);
}

Tween Tweens::AnchorPos(Transform* t, Vec2 end, float seconds) {
  return OnTransform(
      t, [t] { return Of(t->anchoredPosition); },
      [t](const TweenValue& v) { t->anchoredPosition = AsVec2(v); }, Of(end), seconds);
}

// Stores a single component, so x and y can be tweened at the same time with different lengths or
// eases.
Tween Tweens::AnchorPosX(Transform* t, float x, float seconds) {
  return OnTransform(
      t, [t] { return Of(t->anchoredPosition.x); },
      [t](const TweenValue& v) { t->anchoredPosition.x = v.v[0]; }, Of(x), seconds);
}

Tween Tweens::AnchorPosY(Transform* t, float y, float seconds) {
  return OnTransform(
      t, [t] { return Of(t->anchoredPosition.y); },
      [t](const TweenValue& v) { t->anchoredPosition.y = v.v[0]; }, Of(y), seconds);
}

// Each axis starts from its own current scale, so a non-uniform one evens out only at the end: (1,
// 2, 1) towards 3 is (2, 2.5, 2) at eased progress 0.5.
Tween Tweens::Scale(Transform* t, float uniform, float seconds) {
  return Scale(t, Vec3{uniform, uniform, uniform}, seconds);
}

Tween Tweens::Scale(Transform* t, Vec3 end, float seconds) {
  return OnTransform(
      t, [t] { return Of(t->localScale); }, [t](const TweenValue& v) { t->localScale = AsVec3(v); }, Of(end),
      seconds);
}

// Interpolates the plain number: from 350 to 10 it turns back through 180 rather than forward by
// 20 degrees.
Tween Tweens::LocalRotate(Transform* t, float degrees, float seconds) {
  return OnTransform(
      t, [t] { return Of(t->localRotation); }, [t](const TweenValue& v) { t->localRotation = v.v[0]; },
      Of(degrees), seconds);
}

// The return type is qualified because inside Tweens the name Sequence means this method. The new
// sequence has no length until parts are added, so one left empty completes on its first step past
// the delay.
engine::Sequence Tweens::Sequence() {
  TweenSystem* system = SystemOrLog();
  if (!system) return {};
  return engine::Sequence(system->CreateSequence().GetId());
}

// Uses GetSystem rather than Current, so a kill with nothing to stop doesn't install a system. No
// application, no system or a null target gives 0.
int Tweens::Kill(const Object* target, bool complete) {
  Application* app = Application::Current();
  auto* system = app ? app->GetSystem<TweenSystem>() : nullptr;
  return system && target ? system->KillTarget(target->GetId(), complete) : 0;
}

int Tweens::KillOnObject(const GameObject* object, bool complete) {
  Application* app = Application::Current();
  auto* system = app ? app->GetSystem<TweenSystem>() : nullptr;
  return system && object ? system->KillOnObject(*object, complete) : 0;
}

// False for a null target, and for a tween nested in a sequence, even when that tween has this
// target.
bool Tweens::IsTweening(const Object* target) {
  Application* app = Application::Current();
  auto* system = app ? app->GetSystem<TweenSystem>() : nullptr;
  return system && target && system->IsTweening(target->GetId());
}

int Tweens::ActiveCount() {
  Application* app = Application::Current();
  auto* system = app ? app->GetSystem<TweenSystem>() : nullptr;
  return system ? system->ActiveCount() : 0;
}

}  // namespace engine
