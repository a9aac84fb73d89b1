/*
 * Adds a turn scaled by frame time, so the defaults take 80 degrees off the angle each second at
 * any frame rate.
 */
#include "game/scene/RotateSelfProxy.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void RotateSelfProxy::Update() {
  transform()->localRotation += Direct.z * engine::Time::DeltaTime() * static_cast<float>(Speed);
}
