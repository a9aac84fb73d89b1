#pragma once

#include <memory>
#include <span>

#include "engine/render/DamageTracker.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

// Shows parts of a window's back buffer without presenting all of it, where the GL driver offers
// a copy of a part of the back buffer to the window (GLX_MESA_copy_sub_buffer; Mesa's drivers on
// X11). A frame that changed in one corner then sends the window that corner, not every pixel of
// it: on a software rasteriser that is most of what presenting costs.
//
// The copied areas must hold the frame in the back buffer when Show is called; nothing else of
// the back buffer is read. Show never swaps, so a back buffer shown only through it keeps its
// pixels from frame to frame (SdlRenderer draws straight into it then). The window must keep the
// pixels it was sent (an uncovered window is exposed, and its next frame shown whole).
class SubBufferPresenter {
 public:
  // None where the renderer does not draw with GL on X11, or the driver lacks the copy.
  static std::unique_ptr<SubBufferPresenter> Find(SDL_Renderer* renderer);

  // Sends `areas` (output pixels, y down) of the back buffer to the window.
  void Show(SDL_Renderer* renderer, std::span<const PixelBox> areas, int outputHeight) const;

 private:
  using CurrentDisplay = void* (*)();
  using CurrentDrawable = unsigned long (*)();
  using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);

  SubBufferPresenter(SDL_Window* window, void* context, CurrentDisplay display, CurrentDrawable drawable,
                     CopySubBuffer copy)
      : window_(window), context_(context), display_(display), drawable_(drawable), copy_(copy) {}

  // The renderer's window and GL context: the copy reads the back buffer of the current one.
  SDL_Window* window_;
  void* context_;
  CurrentDisplay display_;
  CurrentDrawable drawable_;
  CopySubBuffer copy_;
};

}  // namespace engine
