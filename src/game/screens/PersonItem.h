#pragma once

#include "engine/core/Component.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class PersonData;

// One portrait of the people strip: tapping it selects that person in the main window.
class PersonItem : public engine::Component {
 public:
  engine::Button* btnSelect = nullptr;
  engine::GameObject* goSelect = nullptr;
  engine::Image* imgIcon = nullptr;
  engine::Text* txtName = nullptr;
  PersonData* data = nullptr;

  void Init(PersonData* person);
  // Shows the selection marker only when `id` is this person's.
  void Refresh(int id);
  void OnBtnSelect();
};
