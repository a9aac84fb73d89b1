#include "engine/render/DamageTracker.h"

#include <algorithm>
#include <limits>
#include <span>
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

// Commands between the frames' common ends are paired in order with this many insertions and
// deletions at most; past it, by position.
constexpr std::size_t kMaxEdits = 128;

// Marks which commands of `before` and `after` belong to a longest common subsequence of the
// two (Myers' greedy diff: time and memory grow with the edits, not with the lengths). Paired
// commands are identical and keep their order, so a pixel that no unpaired command touches is
// drawn by the same commands in the same order in both frames. False when the frames need more
// than `maxEdits` insertions and deletions.
bool PairInOrder(std::span<const Footprint> before, std::span<const Footprint> after, std::size_t maxEdits,
                 std::vector<bool>& beforePaired, std::vector<bool>& afterPaired) {
  const int n = static_cast<int>(before.size());
  const int m = static_cast<int>(after.size());
  const int most = static_cast<int>(std::min<std::size_t>(maxEdits, before.size() + after.size()));
  const int offset = most + 1;
  std::vector<int> furthest(static_cast<std::size_t>(2 * most + 3), 0);
  std::vector<std::vector<int>> trace;
  const auto at = [offset](std::vector<int>& v, int k) -> int& {
    return v[static_cast<std::size_t>(k + offset)];
  };
  int edits = -1;
  for (int d = 0; d <= most && edits < 0; ++d) {
    trace.push_back(furthest);
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && at(furthest, k - 1) < at(furthest, k + 1))) ? at(furthest, k + 1)
                                                                                 : at(furthest, k - 1) + 1;
      int y = x - k;
      while (x < n && y < m && before[static_cast<std::size_t>(x)] == after[static_cast<std::size_t>(y)]) {
        ++x;
        ++y;
      }
      at(furthest, k) = x;
      if (x >= n && y >= m) {
        edits = d;
        break;
      }
    }
  }
  if (edits < 0) return false;
  beforePaired.assign(before.size(), false);
  afterPaired.assign(after.size(), false);
  int x = n;
  int y = m;
  for (int d = edits; d >= 0; --d) {
    std::vector<int>& v = trace[static_cast<std::size_t>(d)];
    const int k = x - y;
    const int previousK = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? k + 1 : k - 1;
    const int previousX = at(v, previousK);
    const int previousY = previousX - previousK;
    while (x > previousX && y > previousY) {
      --x;
      --y;
      beforePaired[static_cast<std::size_t>(x)] = true;
      afterPaired[static_cast<std::size_t>(y)] = true;
    }
    x = previousX;
    y = previousY;
  }
  return true;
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
    // Pairing what stayed, in order, keeps a command added or removed while others change (a
    // drop of sweat appearing under a moving finger) from marking everything in between.
    const std::span<const Footprint> before(previous_.data() + head, oldCount);
    const std::span<const Footprint> after(frame.data() + head, newCount);
    std::vector<bool> beforePaired;
    std::vector<bool> afterPaired;
    if (PairInOrder(before, after, kMaxEdits, beforePaired, afterPaired)) {
      for (std::size_t k = 0; k < oldCount; ++k) {
        if (!beforePaired[k]) changed.push_back(before[k].bounds);
      }
      for (std::size_t k = 0; k < newCount; ++k) {
        if (!afterPaired[k]) changed.push_back(after[k].bounds);
      }
    } else if (oldCount == newCount) {
      // Too many edits to pair cheaply: by position, only those that differ changed what they cover.
      for (std::size_t k = 0; k < oldCount; ++k) {
        if (before[k] == after[k]) continue;
        changed.push_back(before[k].bounds);
        changed.push_back(after[k].bounds);
      }
    } else {
      for (const Footprint& f : before) changed.push_back(f.bounds);
      for (const Footprint& f : after) changed.push_back(f.bounds);
    }
  }
  previous_ = std::move(frame);
  setting_ = setting;
  output_ = output;
  valid_ = true;
  return MergeDamage(std::move(changed), kMaxAreas, output);
}

}  // namespace engine
