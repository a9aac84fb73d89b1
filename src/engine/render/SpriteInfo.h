#pragma once

#include <string>

#include "engine/core/Math.h"

namespace engine {

class Sprite;

// What drawing needs to know of a sprite, kept in one place so that the interface and the
// renderers do not depend on how sprites are loaded. A null sprite has no file and no size.
std::string SpriteFilePath(const Sprite* sprite);
Vec2 SpriteNaturalSize(const Sprite* sprite);
// Vector art, rasterised at the size it is drawn; otherwise a bitmap.
bool SpriteIsVector(const Sprite* sprite);

}  // namespace engine
