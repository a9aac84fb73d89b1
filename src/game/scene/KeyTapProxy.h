#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"

// Lets a key press the button on the same object, as a tap at its centre would: only while the
// button is on the screen, interactable and not covered by something else (a pop-up, the guide's
// mask), so a key never reaches past what the player sees.
class KeyTapProxy : public engine::Component {
 public:
  std::vector<engine::Key> keys;

  // Key names as templates write them: "space", "enter". Unknown names are logged and skipped.
  void SetKeys(const std::vector<std::string>& names);

  void OnEnable() override;
  void OnDisable() override;
  void OnKey(engine::Key key);
};
