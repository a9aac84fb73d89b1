/*
 * Draws a scene into an offscreen renderer, to be saved as a picture or read back as pixels, and
 * loads pictures from disk into the same pixel form. Capture and Render share one drawing step and
 * differ only in what they take from the renderer.
 */
#include "engine/platform/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/ui/ScreenComposer.h"

namespace engine {
namespace {

std::unique_ptr<SdlRenderer> DrawOnce(Scene& scene, int width, int height) {
  // Each side falls back on its own: a width of 0 with a height of 500 gives 1080 by 500.
  auto renderer = SdlRenderer::Offscreen(width > 0 ? width : 1080, height > 0 ? height : 1920);
  if (!renderer) return nullptr;
  DrawList list;
  ScreenComposer::Compose(scene, list);
  renderer->Draw(list);
  return renderer;
}

}  // namespace

bool Screenshot::Capture(Scene& scene, const std::filesystem::path& path, int width, int height) {
  auto renderer = DrawOnce(scene, width, height);
  return renderer && renderer->SaveScreenshot(path);
}

Pixels Screenshot::Render(Scene& scene, int width, int height) {
  auto renderer = DrawOnce(scene, width, height);
  return renderer ? renderer->ReadPixels() : Pixels{};
}

Pixels Screenshot::ReadPng(const std::filesystem::path& path) {
  Pixels pixels;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, four to a pixel.
  SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  // The loaded surface is finished with whether or not the conversion worked.
  if (loaded) SDL_FreeSurface(loaded);
  if (!rgba) {
    Log::Error("the picture " + path.string() + " could not be read: " + IMG_GetError());
    return pixels;
  }
  pixels.width = rgba->w;
  pixels.height = rgba->h;
  pixels.data.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h));
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are copied one by one because a surface's pitch may be larger than its width times
    // four.
    const auto* row =
        static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    std::memcpy(&pixels.data[static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w)], row,
                static_cast<std::size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return pixels;
}

}  // namespace engine
