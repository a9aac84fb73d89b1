/*
 * Sets the local rotation to the negated parent rotation so the two cancel: 30 degrees above gives
 * -30 here.
 */
#include "game/scene/PositionProxy.h"

#include "engine/core/Transform.h"

void PositionProxy::Adjust() {
  const engine::Transform* parent = transform()->parent();
  transform()->localRotation = parent ? -parent->rotation() : 0.0f;
}
