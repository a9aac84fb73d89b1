/*
 * Flips a flag on left clicks while the control is interactable, and enables or disables the check
 * mark to match.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData& data) {
  if (data.button != PointerButton::Left || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::Awake() {
  Selectable::Awake();
  ShowGraphic();
}

void Toggle::Start() {
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  // The lookup is repeated on each call until it finds a graphic, so Start can still succeed where
  // Awake did not.
  if (!graphic && !graphicPath.empty()) {
    if (Transform* t = transform()->Find(graphicPath)) graphic = t->gameObject()->GetComponent<Graphic>();
  }
  if (graphic) graphic->SetEnabled(isOn_);
}

}  // namespace engine
