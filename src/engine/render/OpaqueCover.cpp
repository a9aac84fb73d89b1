#include "engine/render/OpaqueCover.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Row by row, each column's run of opaque texels ending at that row is a histogram; the largest
// rectangle under a histogram is found with a stack of rising bars. Linear in the texels.
PixelBox LargestOpaqueRect(const std::uint32_t* texels, int width, int height, int pitch,
                           std::uint32_t alphaMask) {
  PixelBox best;
  if (!texels || width <= 0 || height <= 0 || pitch < width || alphaMask == 0) return best;
  std::vector<int> run(static_cast<std::size_t>(width) + 1, 0);  // a last bar of 0 empties the stack
  std::vector<int> rising;
  rising.reserve(static_cast<std::size_t>(width) + 1);
  std::int64_t bestArea = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = texels + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; ++x) run[x] = (row[x] & alphaMask) == alphaMask ? run[x] + 1 : 0;
    rising.clear();
    for (int x = 0; x <= width; ++x) {
      while (!rising.empty() && run[rising.back()] >= run[x]) {
        const int tall = run[rising.back()];
        rising.pop_back();
        const int from = rising.empty() ? 0 : rising.back() + 1;
        const std::int64_t area = std::int64_t{tall} * (x - from);
        if (area > bestArea) {
          bestArea = area;
          best = {from, y + 1 - tall, x, y + 1};
        }
      }
      rising.push_back(x);
    }
  }
  return best;
}

PixelBox PixelsWithin(float left, float right, float top, float bottom, int margin) {
  if (!(left < right) || !(top < bottom)) return {};
  // Pixel i has its centre at i + 0.5: it lies inside when left <= i + 0.5 < right.
  const auto first = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); };
  PixelBox box{first(left) + margin, first(top) + margin, first(right) - margin, first(bottom) - margin};
  return box.Empty() ? PixelBox{} : box;
}

std::vector<PixelBox> AroundInner(const PixelBox& area, const PixelBox& inner) {
  std::vector<PixelBox> around;
  const PixelBox in = inner.Intersection(area);
  if (in.Empty()) {
    if (!area.Empty()) around.push_back(area);
    return around;
  }
  const auto add = [&around](const PixelBox& b) {
    if (!b.Empty()) around.push_back(b);
  };
  add({area.x0, area.y0, area.x1, in.y0});
  add({area.x0, in.y1, area.x1, area.y1});
  add({area.x0, in.y0, in.x0, in.y1});
  add({in.x1, in.y0, area.x1, in.y1});
  return around;
}

}  // namespace engine
