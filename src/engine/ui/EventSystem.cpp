/*
 * Finds what lies under the pointer and turns presses, moves and releases into handler calls.
 * RaycastAll rebuilds the layout and collects the hits, and the pointer methods build on it
 * through TopmostHit. PointerDown records the press and drag targets in data_, PointerMove may
 * start a drag from them, and PointerUp decides between a click and a drop and then clears them.
 * data_ and pressed_ tie the three together, so a release without a press does nothing.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"

namespace engine {
namespace {

// One refusal by an enabled filter is enough to let the hit fall to the graphic below.
bool PassesFilters(const GameObject& go, Vec2 position) {
  for (const auto& c : go.Components()) {
    const auto* filter = ComponentCast<RaycastFilter>(c.get());
    if (filter && c->enabled() && !filter->IsRaycastLocationValid(position)) return false;
  }
  return true;
}

}  // namespace

EventSystem& EventSystem::Install(Application& app) {
  if (auto* existing = app.GetSystem<EventSystem>()) return *existing;
  auto owned = std::make_unique<EventSystem>();
  EventSystem& events = *owned;
  app.AddSystem(std::move(owned));
  return events;
}

EventSystem* EventSystem::Current() {
  Application* app = Application::Current();
  return app ? app->GetSystem<EventSystem>() : nullptr;
}

Scene* EventSystem::ActiveScene() const {
  return Scene::Active();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 position) {
  std::vector<RaycastResult> results;
  Scene* scene = ActiveScene();
  if (!scene) return results;
  UiLayout::Rebuild(*scene);
  const std::vector<RaycastTarget> targets = CanvasWalker::RaycastTargets(*scene);
  int depth = 0;
  // Targets come bottom first, so walking them backwards gives depth 0 to the topmost graphic that
  // passes the tests.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (it->clip && !it->clip->Contains(position)) continue;
    if (!UiRect::Contains(it->node, position)) continue;
    GameObject* go = it->graphic->gameObject();
    if (!PassesFilters(*go, position)) continue;
    results.push_back({go, it->graphic, depth++, position});
  }
  return results;
}

GameObject* EventSystem::TopmostHit(Vec2 position) {
  const auto hits = RaycastAll(position);
  return hits.empty() ? nullptr : hits.front().gameObject;
}

GameObject* EventSystem::PressTargetAt(Vec2 position) {
  GameObject* top = TopmostHit(position);
  // The same choice PointerDown makes: a press handler anywhere up the hierarchy wins over a click
  // handler, even a nearer one.
  if (GameObject* press = GetEventHandler<PointerDownHandler>(top)) return press;
  return GetEventHandler<PointerClickHandler>(top);
}

bool EventSystem::IsCovered(const GameObject& control, Vec2 position) {
  const GameObject* top = TopmostHit(position);
  return !top || !top->transform()->IsChildOf(control.transform());
}

std::optional<Rect> EventSystem::ScreenRect(const GameObject& control) {
  if (!control.activeInHierarchy()) return std::nullopt;
  if (Scene* scene = control.scene()) UiLayout::Rebuild(*scene);
  return UiRect::ScreenBounds(*control.transform());
}

void EventSystem::UpdateHover(GameObject* over) {
  GameObject* previous = hovered_.Get();
  if (previous == over) return;
  // Stored before the handlers run, so a nested call compares against the new object.
  hovered_ = over;
  if (previous) ExecuteHierarchy<PointerExitHandler>(previous, data_, &PointerExitHandler::OnPointerExit);
  if (over) ExecuteHierarchy<PointerEnterHandler>(over, data_, &PointerEnterHandler::OnPointerEnter);
}

void EventSystem::PointerDown(Vec2 position, PointerButton button) {
  // A press while another is held first releases the old one at its last position, so its handlers
  // get their closing calls.
  if (pressed_) PointerUp(data_.position);
  data_ = PointerEventData{};
  data_.button = button;
  data_.position = position;
  data_.pressPosition = position;
  data_.eligibleForClick = true;
  pressed_ = true;

  GameObject* top = TopmostHit(position);
  data_.currentRaycast = top;
  UpdateHover(top);
  GameObject* press = ExecuteHierarchy<PointerDownHandler>(top, data_, &PointerDownHandler::OnPointerDown);
  if (!press) press = GetEventHandler<PointerClickHandler>(top);
  data_.pointerPress = press;
  GameObject* drag = GetEventHandler<DragHandler>(top);
  data_.pointerDrag = drag;
  if (drag) {
    Execute<InitializePotentialDragHandler>(drag, data_,
                                            &InitializePotentialDragHandler::OnInitializePotentialDrag);
  }
  onPointerDown.Invoke(position);
}

void EventSystem::BeginDragIfMoved() {
  if (data_.dragging) return;
  // Reaching the threshold is enough: a move of (6, 8) has length 10 and starts a drag at the
  // default of 10.
  if ((data_.position - data_.pressPosition).Length() < dragThreshold) return;
  data_.dragging = true;
  data_.eligibleForClick = false;
  if (GameObject* drag = data_.pointerDrag.Get()) {
    Execute<BeginDragHandler>(drag, data_, &BeginDragHandler::OnBeginDrag);
  }
}

void EventSystem::PointerMove(Vec2 position) {
  data_.delta = position - data_.position;
  data_.position = position;
  // Hits are looked for only while pressed: a touch screen has no hovering, and the mouse moves a lot.
  if (!pressed_) return;
  GameObject* top = TopmostHit(position);
  data_.currentRaycast = top;
  UpdateHover(top);
  BeginDragIfMoved();
  // The move that starts a drag delivers OnBeginDrag and then OnDrag with the same data.
  if (GameObject* drag = data_.pointerDrag.Get(); drag && data_.dragging) {
    Execute<DragHandler>(drag, data_, &DragHandler::OnDrag);
  }
}

void EventSystem::PointerUp(Vec2 position) {
  if (!pressed_) return;
  // A release elsewhere counts as a move first, so a quick jump past the threshold becomes a drag
  // and not a click.
  if (!(position == data_.position)) PointerMove(position);
  GameObject* top = TopmostHit(position);
  data_.currentRaycast = top;
  GameObject* press = data_.pointerPress.Get();
  if (press) Execute<PointerUpHandler>(press, data_, &PointerUpHandler::OnPointerUp);
  GameObject* clickTarget = GetEventHandler<PointerClickHandler>(top);
  // The click handler found under the release must be the very object pressed. If a child took the
  // press and only its parent handles clicks, the two differ and no click is sent.
  if (press && press == clickTarget && data_.eligibleForClick) {
    Execute<PointerClickHandler>(press, data_, &PointerClickHandler::OnPointerClick);
  } else if (data_.dragging) {
    ExecuteHierarchy<DropHandler>(top, data_, &DropHandler::OnDrop);
  }
  if (GameObject* drag = data_.pointerDrag.Get(); drag && data_.dragging) {
    Execute<EndDragHandler>(drag, data_, &EndDragHandler::OnEndDrag);
  }
  // Hover ends with the press, so exit handlers run even if the pointer stays where it is.
  UpdateHover(nullptr);
  pressed_ = false;
  data_.dragging = false;
  data_.eligibleForClick = false;
  data_.pointerPress.Reset();
  data_.pointerDrag.Reset();
}

void EventSystem::Scroll(Vec2 position, Vec2 delta) {
  // A copy, so a wheel turn during a press leaves the press's own position and targets untouched.
  PointerEventData event = data_;
  event.position = position;
  event.scrollDelta = delta;
  GameObject* top = TopmostHit(position);
  event.currentRaycast = top;
  ExecuteHierarchy<ScrollHandler>(top, event, &ScrollHandler::OnScroll);
}

void EventSystem::Tap(Vec2 position) {
  PointerDown(position);
  PointerUp(position);
}

void EventSystem::PressBack() {
  ++backPresses_;
  onBack.Invoke();
}

void EventSystem::PressKey(Key key) {
  onKey.Invoke(key);
}

void EventSystem::PlayClickSound(const std::string& name) const {
  if (clickSoundPlayer) clickSoundPlayer(name);
}

void EventSystem::OnRunEnd() {
  data_ = PointerEventData{};
  pressed_ = false;
  hovered_.Reset();
  backPresses_ = 0;
  // Listeners and the sound player are dropped so that none from the finished run is called in a
  // later one.
  onBack.RemoveAllListeners();
  onPointerDown.RemoveAllListeners();
  onKey.RemoveAllListeners();
  clickSoundPlayer = nullptr;
}

}  // namespace engine
