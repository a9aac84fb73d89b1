#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Text;
}  // namespace engine

// One unlock requirement of a locked exercise row: the exercise that must be trained and to
// which level, the level green once it is reached.
class RequireItem : public engine::Component {
 public:
  engine::Text* txtName = nullptr;
  engine::Text* txtLevel = nullptr;
  bool isInit = false;

  void Init();
  void SetData(const std::string& name, int level, bool isReach);
};
