#pragma once

#include <filesystem>

namespace engine {

class Scene;

// Draws the scene once, off screen, and writes it as PNG: how a headless run saves what the
// screen would show. Needs no display.
class Screenshot {
 public:
  static bool Capture(Scene& scene, const std::filesystem::path& path, int width = 1080, int height = 1920);
};

}  // namespace engine
