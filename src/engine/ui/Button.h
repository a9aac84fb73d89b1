#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// Calls its listeners on a click (a press and a release on it without a drag) while interactable.
class Button : public Selectable, public PointerClickHandler {
 public:
  UiEvent<> onClick;
  // Name of a sound the game plays on every click of this button; empty: none.
  std::string clickSound;

  void OnPointerClick(PointerEventData& data) override;
  // A click from code: the same as a player's, interactable or not is checked.
  void Press();
};

}  // namespace engine
