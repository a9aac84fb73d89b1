#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Pixels.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlFonts.h"
#include "engine/render/sdl/SdlSpriteCache.h"
#include "engine/render/sdl/SdlTextCache.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

// Draws frames with an SDL renderer: into a window, or in software into a memory surface (no
// display needed). The reference area is letterboxed into the output, the bars left black.
class SdlRenderer final : public Renderer {
 public:
  // Accelerated when the system offers it, software otherwise. None (logged) when neither works.
  static std::unique_ptr<SdlRenderer> ForWindow(SDL_Window* window, bool vsync);
  static std::unique_ptr<SdlRenderer> Offscreen(int width, int height);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void Draw(const DrawList& list) override;
  void Present() override;
  bool SaveScreenshot(const std::filesystem::path& path) override;
  Letterbox CurrentLetterbox() const override;
  void OnOutputChanged() override;

  // The last frame drawn, read back from the output; empty before the first frame.
  Pixels ReadPixels();

  std::string BackendName() const;
  std::size_t CachedSprites() const { return sprites_.TextureCount(); }
  std::size_t CachedTextLines() const { return texts_.LineCount(); }

 private:
  SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
  void Render(const DrawList& list);
  void DrawMesh(const DrawList& list, const DrawCommand& command, const Letterbox& box);
  void DrawText(const TextRun& run, const Letterbox& box);
  // False when nothing of the command can show.
  bool ApplyClip(const DrawCommand& command, const Letterbox& box);

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;  // owned; only for the off-screen renderer
  SdlFonts fonts_;
  SdlSpriteCache sprites_;
  SdlTextCache texts_;
  DrawList last_;
  bool hasFrame_ = false;
};

}  // namespace engine
