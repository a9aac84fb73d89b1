/*
 * Answers questions about a sprite's file, size and format, with an empty or false answer for a
 * null sprite.
 */
#include "engine/render/SpriteInfo.h"

#include "engine/res/Sprite.h"

namespace engine {

std::string SpriteFilePath(const Sprite* sprite) {
  return sprite ? sprite->file.string() : std::string();
}

Vec2 SpriteNaturalSize(const Sprite* sprite) {
  return sprite ? sprite->size : Vec2{};
}

bool SpriteIsVector(const Sprite* sprite) {
  return sprite && sprite->format == Sprite::Format::Svg;
}

}  // namespace engine
