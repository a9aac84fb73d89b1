#pragma once

#include <filesystem>
#include <span>

#include "engine/render/DamageTracker.h"
#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"

namespace engine {

// Turns a frame's draw list into pixels. The interface and the world never talk to a graphics
// library; they fill a DrawList and a Renderer draws it.
class Renderer {
 public:
  virtual ~Renderer() = default;

  // Draws the list into the back buffer (the reference area letterboxed into the output).
  virtual void Draw(const DrawList& list) = 0;
  // Shows what Draw produced.
  virtual void Present() = 0;
  // Writes the last drawn frame as PNG. False (and logged) when it cannot.
  virtual bool SaveScreenshot(const std::filesystem::path& path) = 0;
  // Where the reference area sits in the output, for mapping pointer positions.
  virtual Letterbox CurrentLetterbox() const = 0;
  // The output changed (resized, device lost): cached pixels may need rebuilding.
  virtual void OnOutputChanged() {}
  // What the output shows may be gone (uncovered, shown again, resized): the next frame is shown
  // whole, even where it did not change.
  virtual void OnOutputExposed() {}
  // The areas of the output the last Draw painted again (output pixels); valid until the next Draw.
  virtual std::span<const PixelBox> LastDrawnAreas() const { return {}; }
};

}  // namespace engine
