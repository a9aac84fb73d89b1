#pragma once

#include "engine/core/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class ExerciseData;

// A row of the exercise list for an exercise at its level cap: name, icon and the income it earns.
// Rows come from the "UI" pool; the main window binds a row to an exercise between Open and Close.
class ExerciseDataCompleteItem : public engine::Component {
 public:
  engine::Text* txtName = nullptr;
  engine::Text* txtIps = nullptr;
  engine::Image* imgIcon = nullptr;
  ExerciseData* data = nullptr;
  bool isInit = false;

  // Finds the controls, once; later calls do nothing.
  virtual void Init();
  virtual void Open(ExerciseData* exercise);
  virtual void InitMsg() {}
  virtual void ClearMsg() {}
  virtual void Close();
  virtual void RefreshData();

  ExerciseData* Data() const { return data; }
};
