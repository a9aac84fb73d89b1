#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

// One image file of an atlas folder and its natural size. Loading reads only the header, so no
// graphics device is involved; a renderer keeps what it makes of the file in `rendererData`.
class Sprite {
 public:
  enum class Format { Svg, Png };

  std::string path;  // resource path without extension ("Atlas/Common/btn_02")
  std::string name;  // its last part ("btn_02")
  std::filesystem::path file;
  Format format = Format::Svg;
  Vec2 size;  // natural size in pixels
  mutable std::shared_ptr<void> rendererData;

  // Reads the file's header. Null (logged) when the file cannot be read or is not of its format.
  static std::unique_ptr<Sprite> FromFile(const std::filesystem::path& file, std::string resourcePath);

  // Size from the root element's width and height, else from its viewBox.
  static std::optional<Vec2> ReadSvgSize(std::string_view svgText);
  // Size from the IHDR chunk.
  static std::optional<Vec2> ReadPngSize(std::string_view bytes);
};

}  // namespace engine
