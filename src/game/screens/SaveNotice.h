#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

// A strip across the top of the screen, over every window, for as long as the game cannot save: the
// player learns that progress is at risk while there is still time to free some disk space. It goes
// away by itself once a save works again. It never takes a press.
class SaveNotice : public engine::Component {
 public:
  static constexpr const char* kObjectName = "SaveNotice";
  static constexpr const char* kTitle = "YOUR PROGRESS IS NOT BEING SAVED";
  static constexpr const char* kDetail = "The game keeps trying. Check the free space on the disk.";

  void Update() override;
  bool IsShown() const;

 private:
  void Show();

  engine::Ref<engine::GameObject> strip_;
};
