#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// Fill origins, per method (the int stored in Image::fillOrigin).
enum class OriginHorizontal { Left = 0, Right = 1 };
enum class OriginVertical { Bottom = 0, Top = 1 };
enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

struct ImageShape {
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  bool fillClockwise = true;
  bool preserveAspect = false;
  Vec2 spriteSize{};  // natural size; zero when unknown (no aspect to preserve)
};

// Geometry of an image in its own space: the part of `rect` the shape shows, as triangles whose
// uv maps the whole (aspect-fitted) rect onto the sprite. Vertex colours are left white.
class ImageMesh {
 public:
  // The rect the sprite covers, after fitting its aspect about the pivot when asked.
  static Rect FittedRect(const Rect& rect, Vec2 pivot, const ImageShape& shape);
  static void Build(const Rect& rect, Vec2 pivot, const ImageShape& shape, std::vector<Vertex>& vertices,
                    std::vector<std::uint32_t>& indices);
  // Area covered by a mesh (sum of its triangles), for checks.
  static float Area(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices);
};

}  // namespace engine
