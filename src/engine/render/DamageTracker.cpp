#include "engine/render/DamageTracker.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace engine {
namespace {

// Past this many changed areas the frame has changed broadly; pairing them up costs more than
// the pixels it could save.
constexpr std::size_t kManyBoxes = 48;

// Drawing an area costs a pass over the frame's commands besides its pixels: about as much as
// this many pixels more.
constexpr std::int64_t kAreaCost = 4096;

// Two areas are drawn as one when that costs less than drawing both. Overlapping areas may stay
// apart: their common pixels are drawn twice, the same each time, which can cost less than the
// corners a box around both adds.
bool WorthMerging(const PixelBox& a, const PixelBox& b) {
  return a.Union(b).Area() <= a.Area() + b.Area() + kAreaCost;
}

std::int64_t Growth(const PixelBox& a, const PixelBox& b) {
  return a.Union(b).Area() - a.Area() - b.Area();
}

// Merges pairs worth merging until none is left.
void MergeNeighbours(std::vector<PixelBox>& boxes) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < boxes.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        if (!WorthMerging(boxes[i], boxes[j])) continue;
        boxes[i] = boxes[i].Union(boxes[j]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
}

void MergeCheapestPair(std::vector<PixelBox>& boxes) {
  std::size_t bestI = 0;
  std::size_t bestJ = 1;
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const std::int64_t growth = Growth(boxes[i], boxes[j]);
      if (growth < best) {
        best = growth;
        bestI = i;
        bestJ = j;
      }
    }
  }
  boxes[bestI] = boxes[bestI].Union(boxes[bestJ]);
  boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestJ));
}

}  // namespace

PixelBox PixelBox::Intersection(const PixelBox& o) const {
  PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  return r.Empty() ? PixelBox{} : r;
}

PixelBox PixelBox::Union(const PixelBox& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

std::vector<PixelBox> MergeDamage(std::vector<PixelBox> boxes, std::size_t maxAreas, PixelBox output) {
  for (PixelBox& b : boxes) b = b.Intersection(output);
  std::erase_if(boxes, [](const PixelBox& b) { return b.Empty(); });
  if (boxes.empty()) return boxes;
  if (boxes.size() > kManyBoxes) {
    PixelBox all;
    for (const PixelBox& b : boxes) all = all.Union(b);
    boxes = {all};
  }
  MergeNeighbours(boxes);
  while (boxes.size() > std::max<std::size_t>(1, maxAreas)) MergeCheapestPair(boxes);
  std::int64_t covered = 0;
  for (const PixelBox& b : boxes) covered += b.Area();
  // Most of the screen: one pass over all of it is cheaper than several over parts.
  if (covered * 3 >= output.Area() * 2) return {output};
  return boxes;
}

std::vector<PixelBox> DamageTracker::Update(std::vector<Footprint> frame, std::uint64_t setting,
                                            PixelBox output) {
  std::vector<PixelBox> changed;
  prefix_.reset();
  if (!valid_ || setting != setting_ || output != output_) {
    if (!output.Empty()) changed.push_back(output);
  } else {
    const std::size_t n = previous_.size();
    const std::size_t m = frame.size();
    std::size_t head = 0;
    while (head < n && head < m && previous_[head] == frame[head]) ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && previous_[n - 1 - tail] == frame[m - 1 - tail]) ++tail;
    prefix_ = head;
    const std::size_t oldCount = n - head - tail;
    const std::size_t newCount = m - head - tail;
    if (oldCount == newCount) {
      // Same number of commands in between: only those that differ changed what they cover.
      for (std::size_t k = head; k < head + oldCount; ++k) {
        if (previous_[k] == frame[k]) continue;
        changed.push_back(previous_[k].bounds);
        changed.push_back(frame[k].bounds);
      }
    } else {
      for (std::size_t k = head; k < head + oldCount; ++k) changed.push_back(previous_[k].bounds);
      for (std::size_t k = head; k < head + newCount; ++k) changed.push_back(frame[k].bounds);
    }
  }
  previous_ = std::move(frame);
  setting_ = setting;
  output_ = output;
  valid_ = true;
  return MergeDamage(std::move(changed), kMaxAreas, output);
}

}  // namespace engine
