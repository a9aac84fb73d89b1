/*
 * Measures what part of the output each frame redrew and keeps a running sum and maximum of those
 * shares. AddFrame divides the covered pixel count by the output's area, and the report turns the
 * stored fractions into percentages.
 */
#include "engine/render/RedrawShare.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace engine {

std::int64_t RedrawShare::CoveredPixels(std::span<const PixelBox> areas, const PixelBox& output) {
  // The union of a few boxes: cut the plane at every box edge and count the cells some box holds.
  std::vector<PixelBox> boxes;
  std::vector<int> xs;
  std::vector<int> ys;
  // Clipping to the output first keeps a share from passing 1 when an area hangs over the edge.
  for (const PixelBox& a : areas) {
    const PixelBox b = a.Intersection(output);
    if (b.Empty()) continue;
    boxes.push_back(b);
    xs.insert(xs.end(), {b.x0, b.x1});
    ys.insert(ys.end(), {b.y0, b.y1});
  }
  if (boxes.empty()) return 0;
  if (boxes.size() == 1) return boxes.front().Area();
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::int64_t covered = 0;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      // Cells lie between neighbouring cuts, so a box holds a cell whole or not at all. Boxes
      // (0,0)-(2,2) and (1,1)-(3,3) cut the plane into 9 unit cells, 7 of them held: 4 + 4 less
      // the shared one.
      const PixelBox cell{xs[i], ys[j], xs[i + 1], ys[j + 1]};
      const bool inside = std::any_of(boxes.begin(), boxes.end(), [&cell](const PixelBox& b) {
        return b.x0 <= cell.x0 && cell.x1 <= b.x1 && b.y0 <= cell.y0 && cell.y1 <= b.y1;
      });
      if (inside) covered += cell.Area();
    }
  }
  return covered;
}

void RedrawShare::AddFrame(std::span<const PixelBox> areas, int width, int height) {
  ++frames_;
  const PixelBox output{0, 0, width, height};
  // The frame is already counted, so an empty output lowers the mean like a 0 % frame; returning
  // here also avoids dividing by zero.
  if (output.Empty()) return;
  width_ = width;
  height_ = height;
  const double share = static_cast<double>(CoveredPixels(areas, output)) / static_cast<double>(output.Area());
  sum_ += share;
  worst_ = std::max(worst_, share);
}

double RedrawShare::MeanPercent() const {
  return frames_ > 0 ? sum_ / static_cast<double>(frames_) * 100.0 : 0.0;
}

std::string RedrawShare::Describe() const {
  char line[128];
  std::snprintf(line, sizeof line, "mean %.1f %%, worst %.1f %% of %dx%d", MeanPercent(), WorstPercent(),
                width_, height_);
  return line;
}

}  // namespace engine
