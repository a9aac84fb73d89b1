/*
 * Left-button pointer clicks and clicks from code both end in Press, which asks for the sound
 * before calling the listeners.
 */
#include "engine/ui/Button.h"

#include "engine/ui/EventSystem.h"

namespace engine {

void Button::OnPointerClick(PointerEventData& data) {
  if (data.button != PointerButton::Left) return;
  Press();
}

void Button::Press() {
  if (!IsInteractable()) return;
  if (!clickSound.empty()) {
    if (EventSystem* events = EventSystem::Current()) events->PlayClickSound(clickSound);
  }
  onClick.Invoke();
}

}  // namespace engine
