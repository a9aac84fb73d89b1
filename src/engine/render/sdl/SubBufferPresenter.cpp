#include "engine/render/sdl/SubBufferPresenter.h"

#include <SDL.h>

#include <cstring>
#include <string_view>

namespace engine {
namespace {

bool DrawsWithGlOnX11(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  const char* video = SDL_GetCurrentVideoDriver();
  return std::string_view(info.name) == "opengl" && video && std::string_view(video) == "x11";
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

}  // namespace

std::unique_ptr<SubBufferPresenter> SubBufferPresenter::Find(SDL_Renderer* renderer) {
  if (!DrawsWithGlOnX11(renderer)) return nullptr;
  using QueryExtensions = const char* (*)(void*, int);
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
  return std::unique_ptr<SubBufferPresenter>(
      new SubBufferPresenter(window, context, display, drawable, copy));
}

void SubBufferPresenter::Show(SDL_Renderer* renderer, std::span<const PixelBox> areas,
                              int outputHeight) const {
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

}  // namespace engine
