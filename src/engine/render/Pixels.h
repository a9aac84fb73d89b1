#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// An image in memory, RGBA with 8 bits a channel, rows from the top. What a screenshot holds, so
// a test can look at what was drawn without a display.
struct Pixels {
  struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    constexpr bool operator==(const Rgba&) const = default;
  };

  int width = 0;
  int height = 0;
  std::vector<Rgba> data;

  bool Empty() const { return width <= 0 || height <= 0 || data.empty(); }
  // Outside the image: transparent black.
  Rgba At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    return data[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

}  // namespace engine
