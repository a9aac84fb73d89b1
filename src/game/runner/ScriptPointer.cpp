/*
 * Turns a play script's tap and drag into pointer events at the screen position of a named
 * control. Tap and Drag both start with AimAt, which resolves the name through ScriptQuery, takes
 * the centre of the control's rectangle and asks Blocker whether a press there would reach it. A
 * null control in the result ends the gesture before any event is sent, while an error beside a
 * control is only handed back after the gesture has played. Frames run after each event so the
 * game can respond before the next one.
 */
#include "game/runner/ScriptPointer.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "game/app/GameHost.h"
#include "game/runner/ScriptQuery.h"

namespace {

std::string PathOf(const engine::GameObject& go) {
  std::string path = go.name();
  for (const engine::Transform* t = go.transform()->parent(); t; t = t->parent()) {
    path = t->gameObject()->name() + "/" + path;
  }
  return path;
}

std::string PointText(engine::Vec2 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", static_cast<double>(p.x), static_cast<double>(p.y));
  return buf;
}

// The down handler is preferred and the click handler is the fallback, so a control that listens
// only for clicks still has something for Blocker to compare.
engine::GameObject* PressHandlerOf(engine::GameObject* go) {
  if (engine::GameObject* press = engine::EventSystem::GetEventHandler<engine::PointerDownHandler>(go))
    return press;
  return engine::EventSystem::GetEventHandler<engine::PointerClickHandler>(go);
}

}  // namespace

engine::EventSystem& ScriptPointer::Events() {
  return engine::EventSystem::Install(host_.App());
}

ScriptPointer::Aim ScriptPointer::AimAt(const std::string& target, engine::EventSystem& events) {
  Aim aim;
  engine::Transform* t = ScriptQuery::ResolveTarget(target, aim.error);
  if (!t) return aim;
  engine::GameObject* control = t->gameObject();
  if (!control->activeInHierarchy()) {
    aim.error = target + " is not active";
    return aim;
  }
  auto rect = engine::EventSystem::ScreenRect(*control);
  if (!rect) {
    aim.error = target + " is not on the interface";
    return aim;
  }
  aim.at = rect->Center();
  if (!engine::Screen::ReferenceRect().Contains(aim.at)) {
    aim.error = target + " is off-screen at " + PointText(aim.at);
    return aim;
  }
  aim.error = Blocker(events, *control, aim.at);
  aim.control = control;
  return aim;
}

std::string ScriptPointer::Blocker(engine::EventSystem& events, engine::GameObject& control,
                                   engine::Vec2 at) {
  if (!events.IsCovered(control, at)) return {};
  // A control that draws nothing hit-testable itself (a label on a button) is reached when the
  // press lands on the handler a finger on it would press.
  engine::GameObject* press = events.PressTargetAt(at);
  // The null test matters: with no handler on either side the two null pointers would match and
  // the press would count as received.
  if (press && press == PressHandlerOf(&control)) return {};
  engine::GameObject* top = events.TopmostHit(at);
  if (!top) return "nothing at " + PointText(at) + " takes a press";
  return "covered at " + PointText(at) + " by " + PathOf(*top);
}

std::string ScriptPointer::Tap(const std::string& target) {
  engine::EventSystem& events = Events();
  Aim aim = AimAt(target, events);
  if (!aim.control) return aim.error;
  events.PointerDown(aim.at);
  host_.Frames(1);
  events.PointerUp(aim.at);
  host_.Frames(1);
  return aim.error;
}

std::string ScriptPointer::Drag(const std::string& target, engine::Vec2 delta) {
  engine::EventSystem& events = Events();
  Aim aim = AimAt(target, events);
  if (!aim.control) return aim.error;
  events.PointerDown(aim.at);
  host_.Frames(1);
  for (int step = 1; step <= kDragSteps; ++step) {
    // Positions are taken from the start point, not summed, so rounding does not build up. With a
    // delta of 60 the six moves are at 10, 20, 30, 40, 50 and 60.
    const float share = static_cast<float>(step) / static_cast<float>(kDragSteps);
    events.PointerMove({aim.at.x + delta.x * share, aim.at.y + delta.y * share});
    host_.Frames(1);
  }
  events.PointerUp({aim.at.x + delta.x, aim.at.y + delta.y});
  host_.Frames(1);
  return aim.error;
}
