#include "engine/render/sdl/SubBufferPresenter.h"

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string_view RendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
  return info.name;
}

bool DrawsWithGlOnX11(SDL_Renderer* renderer) {
  const char* video = SDL_GetCurrentVideoDriver();
  return RendererName(renderer) == "opengl" && video && std::string_view(video) == "x11";
}

bool HasExtension(const char* list, std::string_view name) {
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    const std::size_t space = rest.find(' ');
    if (rest.substr(0, space) == name) return true;
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return false;
}

// The back buffer of a GL window, copied to the window in parts by the driver.
class GlSubBufferCopy final : public SubBufferPresenter {
 public:
  using CurrentDisplay = void* (*)();
  using CurrentDrawable = unsigned long (*)();
  using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);

  GlSubBufferCopy(SDL_Window* window, void* context, CurrentDisplay display, CurrentDrawable drawable,
                  CopySubBuffer copy)
      : window_(window), context_(context), display_(display), drawable_(drawable), copy_(copy) {}

  void Show(SDL_Renderer* renderer, std::span<const PixelBox> areas, int outputHeight) const override {
    // What the renderer still holds back must reach the back buffer first.
    SDL_RenderFlush(renderer);
    // Another window's renderer may have drawn last.
    if (SDL_GL_GetCurrentContext() != context_ && SDL_GL_MakeCurrent(window_, context_) != 0) return;
    void* x = display_();
    const unsigned long target = drawable_();
    if (!x || target == 0) return;
    // GL counts rows from the bottom.
    for (const PixelBox& a : areas) {
      if (!a.Empty()) copy_(x, target, a.x0, outputHeight - a.y1, a.x1 - a.x0, a.y1 - a.y0);
    }
  }

 private:
  // The renderer's window and GL context: the copy reads the back buffer of the current one.
  SDL_Window* window_;
  void* context_;
  CurrentDisplay display_;
  CurrentDrawable drawable_;
  CopySubBuffer copy_;
};

std::unique_ptr<SubBufferPresenter> FindGlSubBufferCopy(SDL_Renderer* renderer) {
  if (!DrawsWithGlOnX11(renderer)) return nullptr;
  using QueryExtensions = const char* (*)(void*, int);
  using CurrentDisplay = GlSubBufferCopy::CurrentDisplay;
  using CurrentDrawable = GlSubBufferCopy::CurrentDrawable;
  using CopySubBuffer = GlSubBufferCopy::CopySubBuffer;
  const auto display = reinterpret_cast<CurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
  const auto drawable = reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
  const auto extensions =
      reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  const auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  if (!display || !drawable || !extensions || !copy) return nullptr;
  // The renderer's context is current once it exists; without one there is nothing to ask.
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  void* x = display();
  if (!window || !context || SDL_GL_GetCurrentWindow() != window || !x || drawable() == 0) return nullptr;
  if (!HasExtension(extensions(x, 0), "GLX_MESA_copy_sub_buffer")) return nullptr;
  return std::make_unique<GlSubBufferCopy>(window, context, display, drawable, copy);
}

// The window's own surface, which SDL's software renderer draws into: sent in rectangles.
class WindowSurfaceRects final : public SubBufferPresenter {
 public:
  explicit WindowSurfaceRects(SDL_Window* window) : window_(window) {}

  void Show(SDL_Renderer* renderer, std::span<const PixelBox> areas, int /*outputHeight*/) const override {
    // The software renderer holds its commands back until flushed; they draw into the surface.
    SDL_RenderFlush(renderer);
    rects_.clear();
    for (const PixelBox& a : areas) {
      if (!a.Empty()) rects_.push_back({a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0});
    }
    if (rects_.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) != 0 &&
        !warned_) {
      warned_ = true;
      Log::Warning(std::string("the window was not sent its frame: ") + SDL_GetError());
    }
  }

 private:
  SDL_Window* window_;
  mutable std::vector<SDL_Rect> rects_;
  mutable bool warned_ = false;
};

}  // namespace

std::unique_ptr<SubBufferPresenter> SubBufferPresenter::Find(SDL_Renderer* renderer) {
  if (RendererName(renderer) == "software") {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (!window) return nullptr;
    return std::make_unique<WindowSurfaceRects>(window);
  }
  return FindGlSubBufferCopy(renderer);
}

}  // namespace engine
