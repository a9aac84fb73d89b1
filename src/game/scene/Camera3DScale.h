#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}  // namespace engine

// Keeps what a camera shows the same width on screens of another shape than the one the scene was
// laid out for: once, when it starts.
class Camera3DScale : public engine::Component {
 public:
  // The camera to fit; its own when none is set.
  engine::Ref<engine::Camera> myCamera;
  float designWidth = 1080.0f;
  float designHeight = 1920.0f;
  float initFieldOfView = 60.0f;
  float initOrthographicSize = 5.0f;
  float heightFactor = 0.0f;
  bool isOrthographic = true;
  float initAspectRatio = 0.0f;
  float infactAspectRatio = 0.0f;
  // The tablet camera height.
  static constexpr float kIpadParentY = 12.7f;

  void Start() override;
  // Fits the camera to a screen of that size; `deviceModel` as the device reports it.
  void Fit(float screenWidth, float screenHeight, std::string_view deviceModel);
};
