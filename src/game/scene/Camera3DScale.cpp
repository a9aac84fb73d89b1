/*
 * Scales a camera's view for the real screen shape. Start passes the current screen size to Fit,
 * which finds the camera, stores both aspect ratios and then adjusts either the orthographic size,
 * or the field of view and the height of the camera's parent.
 */
#include "game/scene/Camera3DScale.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace {

// Leading blanks and letter case don't matter, so " iPad13,4" matches. The npos check must come
// first, because compare throws for a start beyond the end.
bool IsIpad(std::string_view deviceModel) {
  std::string model(deviceModel);
  std::transform(model.begin(), model.end(), model.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto first = model.find_first_not_of(" \t\r\n");
  return first != std::string::npos && model.compare(first, 4, "ipad") == 0;
}

}  // namespace

void Camera3DScale::Start() {
  // A desktop build has no device model to report.
  Fit(engine::Screen::width(), engine::Screen::height(), "");
}

void Camera3DScale::Fit(float screenWidth, float screenHeight, std::string_view deviceModel) {
  engine::Camera* camera = myCamera.Get();
  if (!camera) camera = GetComponent<engine::Camera>();
  if (!camera) {
    engine::Log::Error("Camera3DScale on " + gameObject()->name() + " has no camera to fit");
    return;
  }
  // Negated tests also reject NaN; the camera then stays as it was.
  if (!(designHeight > 0.0f) || !(screenHeight > 0.0f) || !(screenWidth > 0.0f)) return;
  initAspectRatio = designWidth / designHeight;
  infactAspectRatio = screenWidth / screenHeight;
  const float design = initAspectRatio;
  const float actual = infactAspectRatio;
  if (isOrthographic) {
    // At 1080 x 2400 the ratio is 0.45 against a design of 0.5625, so a size of 5 becomes 6.25.
    camera->orthographicSize = design * initOrthographicSize / actual;
    return;
  }
  camera->fieldOfView = design * initFieldOfView / actual;
  engine::Transform* parent = camera->transform()->parent();
  if (!parent) return;
  engine::Vec3 position = parent->localPosition;
  // Works from the parent's current height, so a repeated Fit scales it again.
  position.y = position.y * design / actual * (1.0f - heightFactor * (actual - design));
  if (IsIpad(deviceModel)) position.y = kIpadParentY;
  parent->localPosition = position;
}
