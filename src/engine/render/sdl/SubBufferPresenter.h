#pragma once

#include <memory>
#include <span>

#include "engine/render/DamageTracker.h"

struct SDL_Renderer;

namespace engine {

// Shows parts of a window's frame without sending all of it: a frame that changed in one corner
// sends the window that corner, not every pixel of it. On a software rasteriser that is most of
// what showing a frame costs.
//
// Two kinds exist: a GL window's back buffer copied in parts where the driver offers it
// (GLX_MESA_copy_sub_buffer; Mesa's drivers on X11), and SDL's software renderer drawing straight
// into the window's own surface, which is sent in rectangles.
//
// The areas must hold the frame when Show is called; nothing else is read. Show never swaps, so a
// frame shown only through it stays where it was drawn from frame to frame (SdlRenderer draws
// straight over it then). The window must keep the pixels it was sent (an uncovered window is
// exposed, and its next frame shown whole).
class SubBufferPresenter {
 public:
  virtual ~SubBufferPresenter() = default;

  // None where the renderer has neither (an off-screen renderer, GL without the copy, other
  // systems).
  static std::unique_ptr<SubBufferPresenter> Find(SDL_Renderer* renderer);

  // Sends `areas` (output pixels, y down) of the frame to the window.
  virtual void Show(SDL_Renderer* renderer, std::span<const PixelBox> areas, int outputHeight) const = 0;
};

}  // namespace engine
