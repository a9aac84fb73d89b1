#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// A rectangle of whole output pixels, [x0, x1) x [y0, y1), y down. Empty when it covers none.
struct PixelBox {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  std::int64_t Area() const { return Empty() ? 0 : std::int64_t{x1 - x0} * (y1 - y0); }
  bool Intersects(const PixelBox& o) const {
    return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  PixelBox Intersection(const PixelBox& o) const;
  // The smallest box holding both (an empty box adds nothing).
  PixelBox Union(const PixelBox& o) const;
  bool operator==(const PixelBox&) const = default;
};

// What one draw command puts on screen: a digest of everything it draws and the pixels it can
// touch (already clipped; empty when it shows nothing).
struct Footprint {
  std::uint64_t digest = 0;
  PixelBox bounds;
  bool operator==(const Footprint&) const = default;
};

// Works out which parts of the output differ from the frame before, so that an animation in one
// corner does not repaint (and, on a software rasteriser, reshade) the whole screen each frame.
//
// A pixel's colour depends only on the commands that touch it, in their order. Commands are
// paired between the frames from both ends, and in between by position when the counts agree or
// else as a longest common subsequence; every command that is not matched by an identical one
// marks its old and its new area. Pixels outside those areas are therefore drawn by the same
// commands in the same order as before and keep their colour.
class DamageTracker {
 public:
  // More separate areas than this are merged; each costs a pass over the frame's commands.
  static constexpr std::size_t kMaxAreas = 4;

  // The next frame is drawn whole (first frame, output resized or lost).
  void Invalidate() { valid_ = false; }

  // The areas of `output` to draw again for a frame made of `frame` (in drawing order) over a
  // frame-wide `setting` (background, output size: any change redraws everything). Remembers the
  // frame for the next call. Empty when nothing changed.
  std::vector<PixelBox> Update(std::vector<Footprint> frame, std::uint64_t setting, PixelBox output);
  // How many leading commands the last Update found as they were the frame before; none when
  // that frame was drawn whole without comparing (first frame, new setting or output).
  std::optional<std::size_t> UnchangedPrefix() const { return prefix_; }

 private:
  std::optional<std::size_t> prefix_;
  std::vector<Footprint> previous_;
  std::uint64_t setting_ = 0;
  PixelBox output_;
  bool valid_ = false;
};

// Merges overlapping boxes and, beyond `maxAreas`, the pair that grows least; a union that would
// cover most of `output` becomes `output` itself.
std::vector<PixelBox> MergeDamage(std::vector<PixelBox> boxes, std::size_t maxAreas, PixelBox output);

}  // namespace engine
