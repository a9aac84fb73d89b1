#pragma once

#include <filesystem>

#include "engine/render/Pixels.h"

namespace engine {

class Scene;

// Draws the scene once, off screen, and writes it as PNG: how a headless run saves what the
// screen would show. Needs no display.
class Screenshot {
 public:
  static bool Capture(Scene& scene, const std::filesystem::path& path, int width = 1080, int height = 1920);
  // Draws the scene once, off screen, into memory. Empty when no software renderer can be had.
  static Pixels Render(Scene& scene, int width = 1080, int height = 1920);
  // Reads a PNG back (a saved screenshot); empty (logged) when it cannot be read.
  static Pixels ReadPng(const std::filesystem::path& path);
};

}  // namespace engine
