#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;

// An on/off control: a click flips it; its `graphic` (the check mark) shows while it is on.
class Toggle : public Selectable, public PointerClickHandler {
 public:
  // The check mark: this one, else the graphic at graphicPath below this object.
  Graphic* graphic = nullptr;
  std::string graphicPath;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Listeners hear of a change only, never of setting the same value.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(PointerEventData& data) override;
  void Awake() override;
  void Start() override;

 private:
  void ShowGraphic();

  bool isOn_ = true;
};

}  // namespace engine
