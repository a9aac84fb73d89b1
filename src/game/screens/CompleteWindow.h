#pragma once

#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class Image;
}  // namespace engine
class PersonData;

// Shown once a person has every exercise at its cap: the person's completion picture.
class CompleteWindow : public BaseWindowWrapper<CompleteWindow> {
 public:
  // The completion pictures live in their own atlas, named after the portrait with this suffix.
  static constexpr const char* kAtlas = "Big";
  static constexpr const char* kPictureSuffix = "C";

  engine::Image* imgIcon = nullptr;
  engine::Button* btnYes = nullptr;

  // Shows `data`'s completion picture and opens the window.
  void Open(PersonData& data);

  void InitCtrl() override;

  // Points the people manager's completion hook at this window for this run.
  static void ServePersonMgr();
};
