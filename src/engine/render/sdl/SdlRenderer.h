#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/DamageTracker.h"
#include "engine/render/Pixels.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlFonts.h"
#include "engine/render/sdl/SdlSpriteCache.h"
#include "engine/render/sdl/SdlTextCache.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace engine {

// Draws frames with an SDL renderer: into a window, or in software into a memory surface (no
// display needed). The reference area is letterboxed into the output, the bars left black.
//
// A window's frames are kept in a canvas texture and only the parts that changed since the frame
// before are drawn again (see DamageTracker), then the canvas is copied out whole: an animated
// figure on a still screen costs the figure's pixels, not every layer of the screen. Commands that
// fall outside their clip or the area being drawn are not sent at all.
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
  // Whether only changed areas are drawn again (windows whose renderer can draw into a texture).
  bool RedrawsChangedAreas() const { return partial_; }
  // The areas drawn for the last frame, in output pixels.
  const std::vector<PixelBox>& LastDrawnAreas() const { return drawnAreas_; }
  // Where the last frame put the glyphs of text command `command` (an index into the list's
  // commands), in output pixels, before any clip: none for other commands and blank texts.
  // Valid until the next frame is drawn.
  std::optional<PixelBox> TextInk(std::size_t command) const;

 private:
  // A line of text as placed for this frame (output pixels).
  struct PlacedLine {
    const SdlTextCache::Line* line = nullptr;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
  };
  // A command as this frame draws it: where it may touch pixels (clipped; empty when nowhere),
  // its clip, and for text its placed lines.
  struct Placed {
    PixelBox bounds;
    PixelBox clip;
    std::size_t firstLine = 0;
    std::size_t lineCount = 0;
    Vec2 outline;  // how far a text's outline is drawn off its glyphs
  };

  SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
  void Place(const DrawList& list, const Letterbox& box);
  PixelBox MeshBounds(const DrawList& list, const DrawCommand& command, const Letterbox& box) const;
  PixelBox PlaceText(const TextRun& run, const Letterbox& box, Vec2& outline);
  std::vector<Footprint> Footprints(const DrawList& list) const;
  // Draws every command that touches `area`, clipped to it, over a fresh background.
  void RenderArea(const DrawList& list, const Letterbox& box, const PixelBox& area);
  void DrawMesh(const DrawList& list, const DrawCommand& command, const Letterbox& box);
  // Draws the scratch mesh as one rectangle copy when it is an upright, evenly coloured quad; false
  // when it is anything else.
  bool DrawUprightQuad(SDL_Texture* texture);
  void DrawText(const TextRun& run, const Placed& placed);
  // A canvas of the output's size; false when the renderer cannot draw into one.
  bool EnsureCanvas(int width, int height);
  void DropCanvas();

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;  // owned; only for the off-screen renderer
  SdlFonts fonts_;
  SdlSpriteCache sprites_;
  SdlTextCache texts_;
  DrawList last_;
  bool hasFrame_ = false;
  bool partial_ = false;
  bool software_ = false;  // SDL's software renderer: large triangles are split before drawing
  static constexpr float kSoftwareMaxEdge = 256.0f;
  SDL_Texture* canvas_ = nullptr;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  DamageTracker damage_;
  std::vector<PixelBox> drawnAreas_;
  // This frame's placement, reused between frames to spare allocations.
  std::vector<Placed> placed_;
  std::vector<PlacedLine> lines_;
  std::vector<SDL_Vertex> vertexScratch_;
  std::vector<int> indexScratch_;
};

}  // namespace engine
