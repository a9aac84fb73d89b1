#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/BackdropPlan.h"
#include "engine/render/DamageTracker.h"
#include "engine/render/Pixels.h"
#include "engine/render/QuadRaster.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlFonts.h"
#include "engine/render/sdl/SdlSpriteCache.h"
#include "engine/render/sdl/SdlTextCache.h"
#include "engine/render/sdl/SubBufferPresenter.h"

struct SDL_Color;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace engine {

// Draws frames with an SDL renderer: into a window, or in software into a memory surface (no
// display needed). The reference area is letterboxed into the output, the bars left black.
//
// A window's frames are kept and only the parts that changed since the frame before are drawn
// again (see DamageTracker): an animated figure on a still screen costs the figure's pixels, not
// every layer of the screen. Where the driver can show parts of the back buffer
// (SubBufferPresenter), the back buffer is never swapped: it keeps the frame, the changed parts
// are drawn straight into it and only they are shown (whole frames are shown by the same copy).
// Elsewhere frames are kept in a canvas texture, copied out and presented whole. Commands that
// fall outside their clip or the area being drawn are not sent at all. The leading commands that
// have stayed the same for a while (the backdrop) are kept drawn in a layer texture, and an area
// drawn again starts from a copy of it.
class SdlRenderer final : public Renderer {
 public:
  // How a window's frames are drawn: by SDL's GL renderer, or by its software renderer straight
  // into the window's surface.
  enum class WindowDrawing { kAccelerated, kSoftware };
  // Software where GL would itself be drawn on the processor (no graphics device), or where
  // SDL_RENDER_DRIVER asks for "software"; accelerated elsewhere and whenever vsync is wanted.
  static WindowDrawing PreferredWindowDrawing(bool vsync);
  // As preferred; the other kind when that fails. None (logged) when neither works.
  static std::unique_ptr<SdlRenderer> ForWindow(SDL_Window* window, bool vsync);
  static std::unique_ptr<SdlRenderer> ForWindow(SDL_Window* window, bool vsync, WindowDrawing drawing);
  static std::unique_ptr<SdlRenderer> Offscreen(int width, int height);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void Draw(const DrawList& list) override;
  void Present() override;
  bool SaveScreenshot(const std::filesystem::path& path) override;
  Letterbox CurrentLetterbox() const override;
  void OnOutputChanged() override;
  void OnOutputExposed() override;

  // The last frame drawn, read back from the output; empty before the first frame.
  Pixels ReadPixels();

  std::string BackendName() const;
  std::size_t CachedSprites() const { return sprites_.TextureCount(); }
  std::int64_t LargestSpriteRaster() const { return sprites_.LargestTexels(); }
  std::size_t CachedTextLines() const { return texts_.LineCount(); }
  // Whether only changed areas are drawn again (windows whose renderer can draw into a texture).
  bool RedrawsChangedAreas() const { return partial_; }
  // How many leading commands of the last frame came from the backdrop layer (0: none).
  std::size_t BackdropCommands() const { return backdropCount_; }
  // The areas drawn for the last frame, in output pixels.
  std::span<const PixelBox> LastDrawnAreas() const override { return drawnAreas_; }
  // Whether the window is sent only the parts of a frame that changed.
  bool ShowsChangedAreas() const { return subPresent_ != nullptr; }
  // Whether frames are drawn straight into the window's back buffer, with no canvas between.
  bool DrawsIntoBackBuffer() const { return direct_; }
  std::size_t CachedTextLayouts() const { return texts_.LayoutCount(); }
  // What the last Present sent the window (output pixels): all of it, or the parts that changed.
  const std::vector<PixelBox>& LastShownAreas() const { return shownAreas_; }
  // Where the last frame put the glyphs of text command `command` (an index into the list's
  // commands), in output pixels, before any clip: none for other commands and blank texts.
  // Valid until the next frame is drawn.
  std::optional<PixelBox> TextInk(std::size_t command) const;

  // Whether an area drawn again starts at the topmost opaque command covering most of it instead
  // of under everything (on by default; a test's reference frames turn it off).
  void SetSkipsCoveredDrawing(bool skip) { skipCovered_ = skip; }
  // Whether quads of our own are blended straight into the window's surface (where SDL blends its
  // copies exactly as we do) rather than through a scratch texture SDL copies in place, and plain
  // shapes filled there by our own code; either way gives the same pixels. A test's reference
  // frames leave it all to SDL.
  bool BlendsInPlace() const { return blendsInPlace_; }
  void StopBlendingInPlace() {
    blendsInPlace_ = false;
    fillsInPlace_ = false;
  }
  // Output pixels of the last frame drawn from a covering command up, not from under everything.
  std::int64_t LastCoveredPixels() const { return coveredPixels_; }
  // Commands of the last frame not drawn in an area because a later opaque one hid them there.
  std::int64_t LastHiddenCommands() const { return hiddenCommands_; }

 private:
  // A line of text as placed for this frame (output pixels).
  using PlacedLine = SdlTextCache::PlacedLine;
  // A command as this frame draws it: where it may touch pixels (clipped; empty when nowhere),
  // its clip, and for text its placed lines.
  struct Placed {
    PixelBox bounds;
    PixelBox clip;
    std::size_t firstLine = 0;
    std::size_t lineCount = 0;
    Vec2 outline;  // how far a text's outline is drawn off its glyphs
    // The bounds are narrower than the mesh (a sprite's showing texels reach no farther): it is
    // drawn only within them.
    bool drawnWithinBounds = false;
  };

  SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
  void Place(const DrawList& list, const Letterbox& box);
  PixelBox MeshBounds(const DrawList& list, const DrawCommand& command, const Letterbox& box) const;
  // For a sprite quad that is not a copy of whole texels onto whole pixels (ownQuads_): the pixels
  // its showing texels can reach, within the box around them and around the ellipse they stay
  // within however it turns. Unknown while its raster is not at hand; no box for other commands.
  struct ShownBounds {
    bool known = false;
    std::optional<PixelBox> box;
  };
  ShownBounds ShownSpriteBounds(const DrawList& list, const DrawCommand& command, const Letterbox& box) const;
  // The same, remembered by what the command draws: a still screen works it out once.
  std::optional<PixelBox> RememberedShownBounds(const DrawList& list, std::size_t index,
                                                const Letterbox& box);
  // `slot` is the text's index in the list.
  PixelBox PlaceText(const TextRun& run, std::size_t slot, const Letterbox& box, Vec2& outline);
  // Breaks and measures a text afresh (PlaceText keeps what this makes).
  SdlTextCache::Layout LayOutText(const TextRun& run, const Letterbox& box, Vec2 outline);
  std::vector<Footprint> Footprints(const DrawList& list) const;
  // Draws every command from `from` on that touches `area`, clipped to it, over a fresh
  // background or, when `from` is not 0, over the backdrop layer holding the commands before it.
  void RenderArea(const DrawList& list, const Letterbox& box, const PixelBox& area, std::size_t from = 0,
                  std::size_t to = std::numeric_limits<std::size_t>::max());
  // Draws the commands from `from` to `to` that touch `area`, each clipped to it and its own clip.
  void DrawCommands(const DrawList& list, const Letterbox& box, const PixelBox& area, std::size_t from,
                    std::size_t to);
  // Marks in hidden_ the commands from `from` to `end` whose part of `area` a later opaque command
  // covers whole.
  void MarkHidden(const DrawList& list, const Letterbox& box, const PixelBox& area, std::size_t from,
                  std::size_t end);
  // Draws a damaged area: where an opaque command covers most of it, that part from the command up
  // and the rest around it as usual.
  void RenderDamagedArea(const DrawList& list, const Letterbox& box, const PixelBox& area);
  // The output pixels that command `index` paints with nothing of what lies under it showing
  // through (fully opaque, after filtering); empty for most commands. Worked out once a frame.
  const PixelBox& OpaqueCover(const DrawList& list, const Letterbox& box, std::size_t index);
  PixelBox WorkOutOpaqueCover(const DrawList& list, const Letterbox& box, std::size_t index);
  // Keeps the backdrop layer in step with the frame: dropped when a command it holds changed,
  // drawn (again) once a longer run of leading commands has settled.
  void UpdateBackdrop(const DrawList& list, const Letterbox& box, const std::vector<Footprint>& frame,
                      std::uint64_t setting);
  void DropBackdrop();
  std::uint32_t BackdropFormat() const;
  // Has the sprite cache rasterise, side by side, the new art this frame's areas will draw.
  void PrepareSprites(const DrawList& list, const Letterbox& box);
  // `visible` is where the command shows on the output (its bounds within its clip).
  void DrawMesh(const DrawList& list, const DrawCommand& command, const Letterbox& box,
                const PixelBox& visible);
  // The command's vertices in output pixels and its indices, into the scratch mesh.
  void FillScratch(const DrawList& list, const DrawCommand& command, const Letterbox& box);
  // The part of the sprite's raster to make for the scratch mesh shown over `visible`; whole
  // unless most of the raster would not show.
  SdlSpriteCache::Part VisiblePart(const DrawCommand& command, Vec2 pixelSize, const PixelBox& visible) const;
  struct UprightQuad;
  // Whether the scratch mesh is an upright, evenly coloured quad, and its rectangle.
  bool FindUprightQuad(UprightQuad& quad) const;
  // Draws the scratch mesh as one rectangle copy when it is an upright, evenly coloured quad; false
  // when it is anything else.
  bool DrawUprightQuad(SDL_Texture* texture);
  // Draws the scratch mesh when it is one quad: as a copy, or (with ownQuads_) by RasterQuad into
  // a scratch texture copied in place. False when it is neither.
  bool DrawQuad(SDL_Texture* texture);
  bool DrawUpright(const UprightQuad& quad, SDL_Texture* texture);
  // The texels an upright quad shows, in whole texels of `texture` (its size into width and
  // height); none when its texture coordinates fall between texels.
  static std::optional<SDL_Rect> WholeTexelSource(const UprightQuad& quad, SDL_Texture* texture, int& width,
                                                  int& height);
  // The source of a copy of whole texels onto whole pixels, one to one; none for any other quad.
  static std::optional<SDL_Rect> ExactCopySource(const UprightQuad& quad, SDL_Texture* texture);
  // With ownQuads_: grows this frame's areas over the scaled texts they reach (scaledTexts_).
  void WidenAreasOverScaledText();
  bool DrawOwnQuad(SDL_Texture* texture);
  // Blends a quad of our own straight into the window's surface where that is what is drawn into;
  // false where it is not (a layer texture), or SDL would blend otherwise.
  bool BlendInPlace(const AffineQuad& quad, std::uint32_t color, const TexelImage* texture,
                    const PixelBox& area);
  // Fills a rectangle (output pixels) with a colour, blended, straight into the window's surface
  // where that is what is drawn into; false where it is not, or SDL would fill otherwise.
  bool FillInPlace(const SDL_FRect& rect, SDL_Color color);
  // The window surface's pixel at `area`'s corner, once SDL has drawn what it holds queued; none
  // when frames go elsewhere (a layer texture) or the area is not all on it.
  std::uint32_t* WindowPixels(const PixelBox& area, int& stride);
  bool EnsureQuadScratch(int width, int height);
  void DropQuadScratch();
  // The upright quad of `texture` (its texels in texels_) resampled over `whole`, kept while drawn.
  SDL_Texture* Resampled(SDL_Texture* texture, const AffineQuad& quad, const PixelBox& whole);
  void DropResampled();
  void DropIdleResampled();
  void DrawText(const TextRun& run, const Placed& placed);
  // Somewhere of the output's size that keeps the frame's pixels for the next to draw over: the
  // back buffer itself when drawing straight into it, else a canvas; false when there is none.
  bool EnsureFrameStore(int width, int height);
  void DropCanvas();
  // Copies the canvas into the back buffer: the drawn areas when only they will be shown, else all.
  void CopyCanvasOut();

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;  // owned; only for the off-screen renderer
  SdlFonts fonts_;
  SdlSpriteCache sprites_;
  SdlTextCache texts_;
  DrawList last_;
  bool hasFrame_ = false;
  bool partial_ = false;
  bool software_ = false;  // SDL's software renderer: large triangles are split before drawing
  // Quads other than exact copies are drawn by our own rasteriser (a software window): SDL's
  // software triangles and scaled copies cost many times as much per pixel, and its scaled copies
  // come out differently when clipped.
  bool ownQuads_ = false;
  // SDL's copies blend as BlendOver does, so quads of our own may skip the scratch texture.
  bool blendsInPlace_ = false;
  // SDL's blended fills come out as BlendFill's, so plain shapes may be filled by our own code.
  bool fillsInPlace_ = false;
  TexelImage texels_;                  // the pixels of the texture DrawMesh draws, where kept
  std::vector<PixelBox> scaledTexts_;  // this frame's texts drawn scaled (with ownQuads_)
  struct ResampleKey {
    SDL_Texture* source = nullptr;
    PixelBox whole;
    std::array<std::uint32_t, 12> geometry{};  // the quad's numbers, bit for bit
    bool operator==(const ResampleKey&) const = default;
  };
  struct ResampleKeyHash {
    std::size_t operator()(const ResampleKey& key) const;
  };
  struct ResampledEntry {
    SDL_Texture* texture = nullptr;
    std::int64_t lastUsed = 0;
    std::int64_t texels = 0;
  };
  std::unordered_map<ResampleKey, ResampledEntry, ResampleKeyHash> resampled_;
  std::int64_t resampledTexels_ = 0;
  std::int64_t resampleFrame_ = 0;
  std::uint64_t resampledSourcesFreed_ = 0;
  // Kept for a while unused, and up to this many outputs' worth of pixels.
  static constexpr std::int64_t kResampledIdleFrames = 300;
  static constexpr std::int64_t kResampledOutputs = 3;
  SDL_Texture* quadScratch_ = nullptr;
  int quadScratchWidth_ = 0;
  int quadScratchHeight_ = 0;
  static constexpr float kSoftwareMaxEdge = 256.0f;
  // Frames are drawn straight into the window's back buffer, which is never swapped (see ForWindow).
  bool direct_ = false;
  SDL_Texture* canvas_ = nullptr;  // where frames are kept otherwise
  // The size of the frame kept (in the canvas or the back buffer); 0 while none is.
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  DamageTracker damage_;
  std::vector<PixelBox> drawnAreas_;
  SDL_Texture* backdrop_ = nullptr;
  std::size_t backdropCount_ = 0;
  std::vector<Footprint> backdropCommands_;
  std::uint64_t backdropSetting_ = 0;
  BackdropPlan backdropPlan_;
  std::unique_ptr<SubBufferPresenter> subPresent_;
  // The window shows a whole frame of ours, so the next can be shown in parts.
  bool wholeShown_ = false;
  bool showParts_ = false;
  std::vector<PixelBox> shownAreas_;
  // This frame's placement, reused between frames to spare allocations.
  std::vector<Placed> placed_;
  std::vector<PlacedLine> lines_;
  std::vector<SdlSpriteCache::Wanted> wanted_;
  struct RememberedBounds {
    bool valid = false;
    std::uint64_t key = 0;  // the command's digest with the output's size
    std::optional<PixelBox> box;
    bool known = false;
    std::uint64_t rastersMade = 0;  // the sprite cache's count when worked out
  };
  // By command place: what the command there drew the frame before, and its bounds.
  std::vector<RememberedBounds> shownBounds_;
  std::vector<SDL_Vertex> vertexScratch_;
  std::vector<int> indexScratch_;
  // Covers smaller than this are not used: they would spare less than the extra passes at the
  // edges of the areas split around them cost, or hide too little to be worth checking against.
  static constexpr std::int64_t kMinCoverPixels = 64 * 64;
  bool skipCovered_ = true;
  std::vector<PixelBox> covers_;
  std::vector<bool> coverKnown_;
  std::int64_t coveredPixels_ = 0;
  // This frame's covers are being worked out (only while its damaged areas are drawn).
  bool coversReady_ = false;
  std::vector<bool> hidden_;
  std::vector<PixelBox> coversAbove_;
  std::int64_t hiddenCommands_ = 0;
};

}  // namespace engine
