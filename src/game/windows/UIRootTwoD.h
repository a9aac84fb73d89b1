#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "game/windows/WindowType.h"

// The persistent root of the interface: it knows one canvas per WindowType, the four layers every
// window is parented under. They are the engine's interface layers, drawn in the order Normal,
// Modal, Tips, System.
class UIRootTwoD : public engine::Component {
 public:
  static constexpr const char* kObjectName = "UIRoot";

  // The root; made on first use when the scene has none. Null only when no scene exists.
  static UIRootTwoD* Instance();
  static bool HasInstance() { return static_cast<bool>(instance_); }

  engine::Canvas* normalCanvas = nullptr;
  engine::Canvas* modalCanvas = nullptr;
  engine::Canvas* tipCanvas = nullptr;
  engine::Canvas* systemCanvas = nullptr;

  void Awake() override;
  // Moves `winTransform` under the canvas of `winType`, keeping its local values; a value outside
  // the four does nothing.
  void SortWindow(engine::Transform* winTransform, WindowType winType);
  engine::Canvas* CanvasOf(WindowType winType) const;
  // Takes the engine's four layer canvases (made when missing) into the fields still empty.
  void BindCanvases();

 private:
  static inline engine::Ref<UIRootTwoD> instance_;
};
