#include "engine/render/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/BitCast.h"
#include "engine/core/Log.h"
#include "engine/render/OpaqueCover.h"
#include "engine/render/QuadRaster.h"
#include "engine/render/SpriteInfo.h"
#include "engine/render/TextLayout.h"

namespace engine {
namespace {

Uint8 Channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
SDL_Color ToSdl(const Color& c) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// A reference-space rectangle in whole output pixels (y down).
SDL_Rect PixelRect(const Rect& r, const Letterbox& box) {
  const Vec2 topLeft = box.ReferenceToPixel({r.x, r.y + r.height});
  const Vec2 bottomRight = box.ReferenceToPixel({r.x + r.width, r.y});
  const int x0 = static_cast<int>(std::floor(topLeft.x));
  const int y0 = static_cast<int>(std::floor(topLeft.y));
  const int x1 = static_cast<int>(std::ceil(bottomRight.x));
  const int y1 = static_cast<int>(std::ceil(bottomRight.y));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect ToSdl(const PixelBox& b) {
  return {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
}
PixelBox ToBox(const SDL_Rect& r) {
  return {r.x, r.y, r.x + r.w, r.y + r.h};
}

// The whole pixels a shape spanning these output coordinates can touch, with a pixel to spare
// for filtering and rounding at its edges.
PixelBox Covering(float minX, float minY, float maxX, float maxY) {
  if (!(minX <= maxX) || !(minY <= maxY)) return {};
  return {static_cast<int>(std::floor(minX)) - 1, static_cast<int>(std::floor(minY)) - 1,
          static_cast<int>(std::ceil(maxX)) + 1, static_cast<int>(std::ceil(maxY)) + 1};
}

// Everything that decides where a text's lines go and what they look like, but its colours.
SdlTextCache::LayoutKey TextLayoutKey(const TextRun& run, const Letterbox& box) {
  SdlTextCache::LayoutKey key{{}, run.font, run.text};
  std::size_t n = 0;
  for (const float v :
       {run.scale, run.box.x, run.box.y, run.box.width, run.box.height, run.lineSpacing,
        run.outlineDistance.x, run.outlineDistance.y, box.scale, box.offset.x, box.offset.y, box.reference.y})
    key.numbers[n++] = BitCast<std::uint32_t>(v);
  for (const int v : {run.fontSize, static_cast<int>(run.style), static_cast<int>(run.alignment),
                      static_cast<int>(run.wrap), static_cast<int>(run.truncateVertical),
                      static_cast<int>(run.outlineColor.has_value()), box.outputWidth, box.outputHeight})
    key.numbers[n++] = static_cast<std::uint32_t>(v);
  return key;
}

// Whether a texture coordinate, in texels, falls on a texel's edge (up to float rounding): a quad
// whose corners all do is drawn as a copy of whole texels.
bool OnTexelEdge(float texels) {
  return std::abs(texels - std::round(texels)) < 0.01f;
}

// A copy tinted by `color`; the texture is left untinted for whoever draws it next.
template <typename Destination>
void CopyTinted(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& src, const Destination& dst,
                SDL_Color color) {
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, color.a);
  if constexpr (std::is_same_v<Destination, SDL_FRect>) {
    SDL_RenderCopyF(renderer, texture, &src, &dst);
  } else {
    SDL_RenderCopy(renderer, texture, &src, &dst);
  }
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
}

void UseLinearFiltering() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
}

// Drawing only what changed pays off where each pixel is costly and the canvas keeps its pixels
// between frames. SDL's own software renderer is left drawing whole frames: its scaled copies
// round differently when clipped, which would leave seams.
bool CanRedrawParts(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return false;
  return (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
}

bool IsSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SDL_Vertex Midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
  const auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((static_cast<int>(x) + y + 1) / 2); };
  return {{(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f},
          {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
           mix(a.color.a, b.color.a)},
          {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f}};
}

// SDL's software renderer fails on large textured triangles (it can even crash), so there every
// triangle with an edge longer than `maxEdge` pixels is halved along that edge until none is.
void SplitLargeTriangles(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices, float maxEdge) {
  constexpr std::size_t kMaxTriangles = 1 << 14;
  const auto length2 = [&vertices](int i, int j) {
    const float dx = vertices[i].position.x - vertices[j].position.x;
    const float dy = vertices[i].position.y - vertices[j].position.y;
    return dx * dx + dy * dy;
  };
  std::vector<int> result;
  std::vector<std::array<int, 3>> pending;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    pending.push_back({indices[t], indices[t + 1], indices[t + 2]});
    while (!pending.empty()) {
      std::array<int, 3> tri = pending.back();
      pending.pop_back();
      // Turn the triangle so that its first edge is the longest.
      for (int turn = 0; turn < 2; ++turn) {
        if (length2(tri[0], tri[1]) >= length2(tri[1], tri[2]) &&
            length2(tri[0], tri[1]) >= length2(tri[2], tri[0]))
          break;
        tri = {tri[1], tri[2], tri[0]};
      }
      if (length2(tri[0], tri[1]) <= maxEdge * maxEdge || result.size() / 3 >= kMaxTriangles) {
        result.insert(result.end(), tri.begin(), tri.end());
        continue;
      }
      const int middle = static_cast<int>(vertices.size());
      vertices.push_back(Midpoint(vertices[tri[0]], vertices[tri[1]]));
      pending.push_back({tri[0], middle, tri[2]});
      pending.push_back({middle, tri[1], tri[2]});
    }
  }
  indices.swap(result);
}

}  // namespace

// Whether SDL's software renderer, drawing with `draw` over rows of `before` (kWidth words each)
// in a surface of `format`, leaves exactly `expected` wherever the format shows.
template <class Draw>
bool SoftwareDrawsAsExpected(Uint32 format, const std::vector<std::uint32_t>& before,
                             const std::vector<std::uint32_t>& expected, int width, Draw draw) {
  const int rows = static_cast<int>(before.size()) / width;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, rows, 32, format);
  if (!target) return false;
  bool same = SDL_MUSTLOCK(target) == SDL_FALSE && target->format->BytesPerPixel == 4;
  SDL_Renderer* renderer = same ? SDL_CreateSoftwareRenderer(target) : nullptr;
  same = renderer != nullptr;
  if (same) {
    for (int y = 0; y < rows; ++y)
      std::memcpy(static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch,
                  before.data() + static_cast<std::ptrdiff_t>(y) * width,
                  static_cast<std::size_t>(width) * 4);
    same = draw(renderer) && SDL_RenderFlush(renderer) == 0;
  }
  // A target without alpha keeps whatever lands in its spare byte; only what shows must agree.
  const std::uint32_t shown =
      target->format->Rmask | target->format->Gmask | target->format->Bmask | target->format->Amask;
  for (int y = 0; same && y < rows; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch);
    for (int x = 0; same && x < width; ++x)
      same = ((row[x] ^ expected[static_cast<std::size_t>(y * width + x)]) & shown) == 0;
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  return same;
}

// Whether SDL's software renderer, copying an ARGB texture over a target of `format`, blends
// every pixel as BlendOver does (SDL picks its blitter by processor and build): then quads can be
// blended straight into the window's surface and come out as they would through a texture copy.
bool SoftwareCopyBlendsAsOurs(Uint32 format) {
  constexpr int kWidth = 256;
  constexpr int kRows = 6;
  constexpr std::array<std::uint32_t, kRows> kSources{0x00FFFFFFu, 0x00000000u, 0x0080C0FFu,
                                                      0x00FF0000u, 0x007F017Eu, 0x0033AA55u};
  constexpr std::array<std::uint32_t, kRows> kTargets{0xFF000000u, 0xFFFFFFFFu, 0x80102030u,
                                                      0x00FEFDFCu, 0xFF7F807Fu, 0x40C86432u};
  std::vector<std::uint32_t> sources(static_cast<std::size_t>(kWidth * kRows));
  std::vector<std::uint32_t> before(sources.size());
  std::vector<std::uint32_t> expected(sources.size());
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto i = static_cast<std::size_t>(y * kWidth + x);
      // Every alpha over every row; the colours wander a little so that no channel stays put.
      sources[i] =
          (static_cast<std::uint32_t>(x) << 24) | (kSources[static_cast<std::size_t>(y)] ^ (x * 0x010305u));
      before[i] = kTargets[static_cast<std::size_t>(y)] ^ (static_cast<std::uint32_t>(x) * 0x00070B0Du);
      expected[i] = BlendOver(sources[i], before[i]);
    }
  }
  return SoftwareDrawsAsExpected(format, before, expected, kWidth, [&](SDL_Renderer* renderer) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kRows);
    const bool drawn = texture && SDL_UpdateTexture(texture, nullptr, sources.data(), kWidth * 4) == 0 &&
                       SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND) == 0 &&
                       SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0 &&
                       SDL_RenderFlush(renderer) == 0;
    if (texture) SDL_DestroyTexture(texture);
    return drawn;
  });
}

// The same for a rectangle filled with a colour, blended: SDL fills by a rule of its own.
bool SoftwareFillBlendsAsOurs(Uint32 format) {
  constexpr int kWidth = 256;
  constexpr std::array<std::uint32_t, 6> kColours{0x80FFFFFFu, 0x4D000000u, 0x99203040u,
                                                  0x01FF8040u, 0xFEFFFFFFu, 0xFF336699u};
  constexpr int kRows = static_cast<int>(kColours.size());
  std::vector<std::uint32_t> before(static_cast<std::size_t>(kWidth * kRows));
  for (std::size_t i = 0; i < before.size(); ++i)
    before[i] = static_cast<std::uint32_t>(i) * 0x01030507u ^ 0x40C86432u;
  std::vector<std::uint32_t> expected = before;
  for (int y = 0; y < kRows; ++y)
    BlendFill(kColours[static_cast<std::size_t>(y)], expected.data() + y * kWidth, kWidth, kWidth, 1);
  return SoftwareDrawsAsExpected(format, before, expected, kWidth, [&](SDL_Renderer* renderer) {
    bool drawn = SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND) == 0;
    for (int y = 0; drawn && y < kRows; ++y) {
      const std::uint32_t c = kColours[static_cast<std::size_t>(y)];
      const SDL_Rect row{0, y, kWidth, 1};
      drawn = SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
                                     static_cast<Uint8>(c), static_cast<Uint8>(c >> 24)) == 0 &&
              SDL_RenderFillRect(renderer, &row) == 0;
    }
    return drawn;
  });
}

// The window surface's layout is ours (0xAARRGGBB words, red to blue from the high byte down).
bool HoldsArgbWords(const SDL_Surface* surface) {
  return surface && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0x00FF0000u &&
         surface->format->Gmask == 0x0000FF00u && surface->format->Bmask == 0x000000FFu &&
         (surface->format->Amask == 0 || surface->format->Amask == 0xFF000000u) && surface->pitch % 4 == 0;
}

SdlRenderer::WindowDrawing SdlRenderer::PreferredWindowDrawing(bool vsync) {
  // Only GL waits for the display.
  if (vsync) return WindowDrawing::kAccelerated;
  // SDL's own setting (SDL_RENDER_DRIVER) names the renderer the player wants.
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && *driver)
    return std::string_view(driver) == "software" ? WindowDrawing::kSoftware : WindowDrawing::kAccelerated;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // Without a graphics device GL is itself drawn on the processor, through a general rasteriser
  // that costs more per pixel, memory and start-up than SDL's blitter drawing the same frames
  // straight into the window.
  if (const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE"); forced && std::string_view(forced) == "1")
    return WindowDrawing::kSoftware;
  std::error_code error;
  const bool device =
      std::filesystem::exists("/dev/dri", error) || std::filesystem::exists("/dev/nvidiactl", error);
  return device ? WindowDrawing::kAccelerated : WindowDrawing::kSoftware;
#else
  return WindowDrawing::kAccelerated;
#endif
}

std::unique_ptr<SdlRenderer> SdlRenderer::ForWindow(SDL_Window* window, bool vsync) {
  return ForWindow(window, vsync, PreferredWindowDrawing(vsync));
}

std::unique_ptr<SdlRenderer> SdlRenderer::ForWindow(SDL_Window* window, bool vsync, WindowDrawing drawing) {
  UseLinearFiltering();
  SDL_Renderer* renderer = nullptr;
  if (drawing == WindowDrawing::kSoftware) {
    // The window's surface must be plain memory the renderer draws into; SDL would otherwise back
    // it with a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) Log::Warning(std::string("no software renderer for the window: ") + SDL_GetError());
  }
  if (!renderer) {
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    renderer = SDL_CreateRenderer(window, -1, flags);
  }
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    Log::Error(std::string("no renderer for the window: ") + SDL_GetError());
    return nullptr;
  }
  auto result = std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr));
  if (result->software_) {
    // The window's surface keeps its pixels between frames: the changed areas are drawn straight
    // into it and sent on their own.
    result->subPresent_ = SubBufferPresenter::Find(renderer);
    result->partial_ = result->subPresent_ != nullptr;
    result->direct_ = result->partial_;
    result->ownQuads_ = true;
    result->sprites_.KeepTexels(true);
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    result->blendsInPlace_ = HoldsArgbWords(surface) && SoftwareCopyBlendsAsOurs(surface->format->format);
    result->fillsInPlace_ = HoldsArgbWords(surface) && SoftwareFillBlendsAsOurs(surface->format->format);
    if (!result->fillsInPlace_)
      Log::Info("plain shapes are filled by SDL: this SDL blends its fills its own way");
    if (!result->blendsInPlace_)
      Log::Info("turned sprites are drawn through a scratch texture: this SDL blends its copies its own way");
    return result;
  }
  result->partial_ = CanRedrawParts(renderer);
  // Showing parts skips the swap, which is what waits for vsync.
  if (result->partial_ && !vsync) result->subPresent_ = SubBufferPresenter::Find(renderer);
  // Where every frame is shown by copying from the back buffer, it is never swapped and keeps its
  // pixels: frames are drawn straight into it, with no canvas to copy out of.
  result->direct_ = result->subPresent_ != nullptr;
  return result;
}

std::unique_ptr<SdlRenderer> SdlRenderer::Offscreen(int width, int height) {
  UseLinearFiltering();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Log::Error(std::string("no off-screen surface: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    Log::Error(std::string("no off-screen renderer: ") + SDL_GetError());
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer), surface_(surface), sprites_(renderer), texts_(renderer) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  software_ = IsSoftware(renderer_);
}

SdlRenderer::~SdlRenderer() {
  // Textures belong to the renderer: free them before it goes.
  DropCanvas();
  DropQuadScratch();
  DropResampled();
  sprites_.Clear();
  texts_.Clear();
  SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

std::string SdlRenderer::BackendName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
  return info.name;
}

Letterbox SdlRenderer::CurrentLetterbox() const {
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return Letterbox::Fit(0, 0);
  return Letterbox::Fit(w, h);
}

void SdlRenderer::OnOutputChanged() {
  shownBounds_.clear();
  // A lost device takes the canvas's pixels (and maybe the canvas) with it.
  DropCanvas();
  DropQuadScratch();
  DropResampled();
  wholeShown_ = false;
  damage_.Invalidate();
  sprites_.Clear();
  texts_.Clear();
}

void SdlRenderer::OnOutputExposed() {
  wholeShown_ = false;
  // The back buffer should have kept its pixels, but a window shown afresh, moved or resized may
  // come with new buffers: drawing it all again is cheap next to showing a broken frame.
  if (direct_) damage_.Invalidate();
}

void SdlRenderer::DropResampled() {
  for (auto& [key, entry] : resampled_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  resampled_.clear();
  resampledTexels_ = 0;
}

void SdlRenderer::DropIdleResampled() {
  ++resampleFrame_;
  if (sprites_.FreedTextures() != resampledSourcesFreed_) {
    DropResampled();
    resampledSourcesFreed_ = sprites_.FreedTextures();
    return;
  }
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const std::int64_t limit = std::int64_t{w} * h * kResampledOutputs;
  for (auto it = resampled_.begin(); it != resampled_.end();) {
    // A quad seen once and not again is forgotten at once.
    const std::int64_t keep = it->second.texture ? kResampledIdleFrames : 1;
    const bool idle = resampleFrame_ - it->second.lastUsed > keep;
    // Over the limit, what this frame did not draw goes too.
    const bool surplus = resampledTexels_ > limit && it->second.lastUsed < resampleFrame_ - 1;
    if (idle || surplus) {
      resampledTexels_ -= it->second.texels;
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = resampled_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlRenderer::DropQuadScratch() {
  if (quadScratch_) SDL_DestroyTexture(quadScratch_);
  quadScratch_ = nullptr;
  quadScratchWidth_ = 0;
  quadScratchHeight_ = 0;
}

void SdlRenderer::DropCanvas() {
  DropBackdrop();
  if (canvas_) SDL_DestroyTexture(canvas_);
  canvas_ = nullptr;
  frameWidth_ = 0;
  frameHeight_ = 0;
}

bool SdlRenderer::EnsureFrameStore(int width, int height) {
  if (frameWidth_ == width && frameHeight_ == height && (direct_ || canvas_)) return true;
  DropCanvas();
  damage_.Invalidate();
  if (width <= 0 || height <= 0) return false;
  if (!direct_) {
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!canvas_) {
      Log::Warning(std::string("frames are drawn whole, no canvas texture: ") + SDL_GetError());
      partial_ = false;
      return false;
    }
    // Copied out pixel for pixel.
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
  }
  frameWidth_ = width;
  frameHeight_ = height;
  return true;
}

void SdlRenderer::Draw(const DrawList& list) {
  last_ = list;
  hasFrame_ = true;
  const Letterbox box = CurrentLetterbox();
  const PixelBox output{0, 0, box.outputWidth, box.outputHeight};
  Place(list, box);
  if (partial_ && EnsureFrameStore(box.outputWidth, box.outputHeight)) {
    // The background shows through everywhere: a new one repaints the whole frame.
    const SDL_Color bg = ToSdl(list.background);
    const std::uint64_t setting = (std::uint64_t{bg.r} << 16) | (std::uint64_t{bg.g} << 8) | bg.b;
    std::vector<Footprint> frame = Footprints(list);
    // Whether the backdrop still holds what this frame draws first is checked before the damage
    // takes the frame.
    UpdateBackdrop(list, box, frame, setting);
    drawnAreas_ = damage_.Update(std::move(frame), setting, output);
    backdropPlan_.Observe(damage_.UnchangedPrefix());
    if (ownQuads_) WidenAreasOverScaledText();
    PrepareSprites(list, box);
    SDL_SetRenderTarget(renderer_, canvas_);
    covers_.assign(placed_.size(), PixelBox{});
    coverKnown_.assign(placed_.size(), false);
    coveredPixels_ = 0;
    hiddenCommands_ = 0;
    coversReady_ = skipCovered_ && box.scale > 0.0f;
    for (const PixelBox& area : drawnAreas_) RenderDamagedArea(list, box, area);
    coversReady_ = false;
    if (canvas_) SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    showParts_ = subPresent_ && wholeShown_ && !(drawnAreas_.size() == 1 && drawnAreas_.front() == output);
    if (canvas_) CopyCanvasOut();
  } else {
    drawnAreas_.assign(1, output);
    showParts_ = false;
    PrepareSprites(list, box);
    RenderArea(list, box, output);
  }
  sprites_.EndFrame();
  texts_.EndFrame();
  DropIdleResampled();
}

// SDL's software renderer samples a scaled copy differently when it is clipped, so a text drawn
// scaled (a pop-up growing) is drawn whole into any area it reaches: the area grows over it.
// Areas that come to overlap may stay apart; each draws their common pixels the same.
void SdlRenderer::WidenAreasOverScaledText() {
  scaledTexts_.clear();
  for (std::size_t i = backdropCount_; i < placed_.size(); ++i) {
    const Placed& placed = placed_[i];
    if (placed.lineCount == 0 || placed.bounds.Empty()) continue;
    const auto scaled = [](const PlacedLine& p) {
      return static_cast<int>(p.width) != p.line->width || static_cast<int>(p.height) != p.line->height;
    };
    const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(placed.firstLine);
    if (std::any_of(first, first + static_cast<std::ptrdiff_t>(placed.lineCount), scaled))
      scaledTexts_.push_back(placed.bounds);
  }
  if (scaledTexts_.empty()) return;
  for (bool changed = true; changed;) {
    changed = false;
    for (PixelBox& area : drawnAreas_) {
      for (const PixelBox& text : scaledTexts_) {
        if (!area.Intersects(text) || area.Union(text) == area) continue;
        area = area.Union(text);
        changed = true;
      }
    }
  }
}

void SdlRenderer::PrepareSprites(const DrawList& list, const Letterbox& box) {
  wanted_.clear();
  const auto& commands = list.Commands();
  for (std::size_t i = 0; i < commands.size() && i < placed_.size(); ++i) {
    if (commands[i].kind != DrawCommand::Kind::Mesh || !commands[i].sprite) continue;
    const PixelBox& bounds = placed_[i].bounds;
    if (std::none_of(drawnAreas_.begin(), drawnAreas_.end(),
                     [&bounds](const PixelBox& a) { return bounds.Intersects(a); }))
      continue;
    const Vec2 pixelSize = commands[i].rasterSize * box.scale;
    SdlSpriteCache::Part part;
    if (SpriteIsVector(commands[i].sprite)) {
      FillScratch(list, commands[i], box);
      part = VisiblePart(commands[i], pixelSize, bounds);
    }
    wanted_.push_back({commands[i].sprite, pixelSize, part});
  }
  sprites_.Prepare(wanted_);
}

void SdlRenderer::DropBackdrop() {
  if (backdrop_) SDL_DestroyTexture(backdrop_);
  backdrop_ = nullptr;
  backdropCount_ = 0;
  backdropCommands_.clear();
  backdropPlan_.Reset();
}

void SdlRenderer::UpdateBackdrop(const DrawList& list, const Letterbox& box,
                                 const std::vector<Footprint>& frame, std::uint64_t setting) {
  if (backdropCount_ > 0) {
    const bool same = setting == backdropSetting_ && backdropCount_ <= frame.size() &&
                      std::equal(backdropCommands_.begin(), backdropCommands_.end(), frame.begin());
    if (!same) DropBackdrop();
  }
  const std::size_t settled = std::min(backdropPlan_.Settled(), frame.size());
  if (settled <= backdropCount_ || box.scale <= 0.0f) return;
  if (!backdrop_) {
    backdrop_ =
        SDL_CreateTexture(renderer_, BackdropFormat(), SDL_TEXTUREACCESS_TARGET, frameWidth_, frameHeight_);
    if (!backdrop_) {
      // Areas are drawn from the background up, as without a layer; asked again a while later.
      backdropPlan_.Reset();
      return;
    }
    // Copied into the frame pixel for pixel.
    SDL_SetTextureBlendMode(backdrop_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(backdrop_, SDL_ScaleModeNearest);
  }
  // Drawn whole, exactly as a whole frame draws its first commands.
  SDL_SetRenderTarget(renderer_, backdrop_);
  RenderArea(list, box, {0, 0, frameWidth_, frameHeight_}, 0, settled);
  SDL_SetRenderTarget(renderer_, nullptr);
  backdropCount_ = settled;
  backdropCommands_.assign(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(settled));
  backdropSetting_ = setting;
  backdropPlan_.Reset();
}

// In the window surface's own format where frames are drawn straight into it: SDL copies an area
// of it out as whole rows, instead of a pixel at a time between formats.
std::uint32_t SdlRenderer::BackdropFormat() const {
  if (direct_ && software_) {
    const SDL_Surface* surface = SDL_GetWindowSurface(SDL_RenderGetWindow(renderer_));
    if (HoldsArgbWords(surface)) return surface->format->format;
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

void SdlRenderer::CopyCanvasOut() {
  if (!showParts_) {
    SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
    return;
  }
  for (const PixelBox& area : drawnAreas_) {
    const SDL_Rect r = ToSdl(area);
    SDL_RenderCopy(renderer_, canvas_, &r, &r);
  }
}

void SdlRenderer::Place(const DrawList& list, const Letterbox& box) {
  placed_.clear();
  lines_.clear();
  const PixelBox screen = box.scale > 0.0f ? ToBox(PixelRect(Screen::ReferenceRect(), box)) : PixelBox{};
  const PixelBox output = box.scale > 0.0f ? PixelBox{0, 0, box.outputWidth, box.outputHeight} : PixelBox{};
  shownBounds_.resize(list.Commands().size());
  for (std::size_t index = 0; index < list.Commands().size(); ++index) {
    const DrawCommand& command = list.Commands()[index];
    Placed placed;
    const PixelBox& area = command.overscan ? output : screen;
    placed.clip = command.clip ? area.Intersection(ToBox(PixelRect(*command.clip, box))) : area;
    if (!placed.clip.Empty()) {
      if (command.kind == DrawCommand::Kind::Text) {
        placed.firstLine = lines_.size();
        placed.bounds = PlaceText(list.Texts()[command.text], command.text, box, placed.outline);
        placed.lineCount = lines_.size() - placed.firstLine;
      } else {
        placed.bounds = MeshBounds(list, command, box);
        if (ownQuads_) {
          if (const std::optional<PixelBox> reach = RememberedShownBounds(list, index, box)) {
            placed.bounds = placed.bounds.Intersection(*reach);
            placed.drawnWithinBounds = true;
          }
        }
      }
      placed.bounds = placed.bounds.Intersection(placed.clip);
    }
    placed_.push_back(placed);
  }
}

PixelBox SdlRenderer::MeshBounds(const DrawList& list, const DrawCommand& command,
                                 const Letterbox& box) const {
  const std::uint32_t count = list.VertexCount(command);
  if (count == 0) return {};
  float minX = std::numeric_limits<float>::max();
  float minY = minX;
  float maxX = std::numeric_limits<float>::lowest();
  float maxY = maxX;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Vec2 p = box.ReferenceToPixel(list.Vertices()[command.firstVertex + i].position);
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return Covering(minX, minY, maxX, maxY);
}

// A sprite turning in place (the rays behind a prize) sweeps the box of its turned corners, but
// what shows of it stays within the circle its texels reach: often much less. A sprite moving or
// growing (a figure breathing) is drawn again every frame, so the clear margins of its art are
// worth leaving out.
SdlRenderer::ShownBounds SdlRenderer::ShownSpriteBounds(const DrawList& list, const DrawCommand& command,
                                                        const Letterbox& box) const {
  const ShownBounds meshBox{true, std::nullopt};
  if (!command.sprite || command.indexCount != 6 || list.VertexCount(command) != 4) return meshBox;
  std::array<QuadCorner, 4> corners;
  bool onWholePixels = true;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vertex& v = list.Vertices()[command.firstVertex + i];
    const Vec2 p = box.ReferenceToPixel(v.position);
    corners[i] = {{p.x, p.y}, {v.uv.x, v.uv.y}};
    onWholePixels = onWholePixels && OnTexelEdge(p.x) && OnTexelEdge(p.y);
  }
  std::array<int, 6> indices;
  for (std::size_t i = 0; i < 6; ++i) indices[i] = static_cast<int>(list.Indices()[command.firstIndex + i]);
  const std::optional<AffineQuad> quad = FindAffineQuad(corners, indices);
  // Most of a screen is copies of whole texels, standing still: left with their boxes.
  if (!quad || (onWholePixels && IsUpright(*quad))) return meshBox;
  const std::optional<SdlSpriteCache::Reach> reach =
      sprites_.ReachOf(command.sprite, command.rasterSize * box.scale);
  if (!reach) return {};
  if (reach->shown.Empty()) return {true, PixelBox{}};
  // Texel coordinates (centres at whole numbers) move by these per unit along the quad's edges.
  const double width = reach->width;
  const double height = reach->height;
  const double a = quad->uvA.x * width, b = quad->uvB.x * width;
  const double c = quad->uvA.y * height, d = quad->uvB.y * height;
  const double det = a * d - b * c;
  if (!(std::abs(det) > 1e-9)) return meshBox;
  // Where texel coordinates (u, v) land on the output.
  const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  const double u0 = quad->uvOrigin.x * width - 0.5;
  const double v0 = quad->uvOrigin.y * height - 0.5;
  const auto onOutput = [&](double u, double v) {
    const double s = ia * (u - u0) + ib * (v - v0);
    const double t = ic * (u - u0) + id * (v - v0);
    return std::array<double, 2>{quad->origin.x + quad->edgeA.x * s + quad->edgeB.x * t,
                                 quad->origin.y + quad->edgeA.y * s + quad->edgeB.y * t};
  };
  // A sample shows only within a texel of a showing texel, either way: inside this box of texels.
  const double left = reach->shown.x0 - 1.0, right = reach->shown.x1;
  const double top = reach->shown.y0 - 1.0, bottom = reach->shown.y1;
  double minX = std::numeric_limits<double>::max(), minY = minX;
  double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
  for (const auto& [u, v] :
       {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom}, std::pair{right, bottom}}) {
    const auto [x, y] = onOutput(u, v);
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  // And within the circle around the raster's middle, whose image is an ellipse.
  const auto [centreX, centreY] = onOutput((width - 1.0) * 0.5, (height - 1.0) * 0.5);
  const double m00 = quad->edgeA.x * ia + quad->edgeB.x * ic, m01 = quad->edgeA.x * ib + quad->edgeB.x * id;
  const double m10 = quad->edgeA.y * ia + quad->edgeB.y * ic, m11 = quad->edgeA.y * ib + quad->edgeB.y * id;
  const double halfWidth = reach->texels * std::sqrt(m00 * m00 + m01 * m01);
  const double halfHeight = reach->texels * std::sqrt(m10 * m10 + m11 * m11);
  minX = std::max(minX, centreX - halfWidth);
  maxX = std::min(maxX, centreX + halfWidth);
  minY = std::max(minY, centreY - halfHeight);
  maxY = std::min(maxY, centreY + halfHeight);
  if (!(minX <= maxX) || !(minY <= maxY)) return {true, PixelBox{}};
  return {true, Covering(static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX),
                         static_cast<float>(maxY))};
}

// Commands mostly keep their place from one frame to the next: each place remembers what its
// command drew last time, and a command drawing the same again finds its bounds there.
std::optional<PixelBox> SdlRenderer::RememberedShownBounds(const DrawList& list, std::size_t index,
                                                           const Letterbox& box) {
  const DrawCommand& command = list.Commands()[index];
  if (!command.sprite) return std::nullopt;
  const std::uint64_t key =
      list.CommandDigest(index) ^ (std::uint64_t{static_cast<std::uint32_t>(box.outputWidth)} << 32 |
                                   static_cast<std::uint32_t>(box.outputHeight));
  RememberedBounds& kept = shownBounds_[index];
  // Unknown until the raster is at hand: asked again once the cache has made a raster since.
  if (kept.valid && kept.key == key && (kept.known || kept.rastersMade == sprites_.RastersMade()))
    return kept.box;
  const ShownBounds shown = ShownSpriteBounds(list, command, box);
  kept = RememberedBounds{true, key, shown.box, shown.known, sprites_.RastersMade()};
  return shown.box;
}

std::vector<Footprint> SdlRenderer::Footprints(const DrawList& list) const {
  std::vector<Footprint> result(placed_.size());
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    result[i].bounds = placed_[i].bounds;
    // What shows nowhere cannot change a pixel, whatever it holds.
    result[i].digest = placed_[i].bounds.Empty() ? 0 : list.CommandDigest(i);
  }
  return result;
}

struct SdlRenderer::UprightQuad {
  float left = 0, right = 0, top = 0, bottom = 0;
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  SDL_Color color{};
};

void SdlRenderer::RenderArea(const DrawList& list, const Letterbox& box, const PixelBox& area,
                             std::size_t from, std::size_t to) {
  const SDL_Rect whole = ToSdl(area);
  SDL_RenderSetClipRect(renderer_, &whole);
  if (from > 0 && backdrop_) {
    SDL_RenderCopy(renderer_, backdrop_, &whole, &whole);
  } else {
    from = 0;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &whole);
  }
  if (box.scale > 0.0f) {
    if (from == 0) {
      // A world drawn past the reference area has no bars: its background fills the whole output.
      const PixelBox screen = (list.HasOverscan() ? PixelBox{0, 0, box.outputWidth, box.outputHeight}
                                                  : ToBox(PixelRect(Screen::ReferenceRect(), box)))
                                  .Intersection(area);
      const SDL_Color bg = ToSdl(list.background);
      const SDL_Rect fill = ToSdl(screen);
      SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
      if (!screen.Empty()) SDL_RenderFillRect(renderer_, &fill);
    }
    DrawCommands(list, box, area, from, to);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::DrawCommands(const DrawList& list, const Letterbox& box, const PixelBox& area,
                               std::size_t from, std::size_t to) {
  const auto& commands = list.Commands();
  const std::size_t end = std::min({to, commands.size(), placed_.size()});
  if (coversReady_) MarkHidden(list, box, area, from, end);
  for (std::size_t i = from; i < end; ++i) {
    const Placed& placed = placed_[i];
    if (!placed.bounds.Intersects(area)) continue;
    if (coversReady_ && hidden_[i - from]) {
      ++hiddenCommands_;
      continue;
    }
    const PixelBox within = placed.drawnWithinBounds ? placed.bounds : placed.clip;
    const SDL_Rect clip = ToSdl(within.Intersection(area));
    SDL_RenderSetClipRect(renderer_, &clip);
    if (commands[i].kind == DrawCommand::Kind::Text) {
      DrawText(list.Texts()[commands[i].text], placed);
    } else {
      DrawMesh(list, commands[i], box, placed.bounds);
    }
  }
}

// Whatever a command shows of `area` may lie wholly under the opaque part of a later one (the
// screen under a pop-up's panel): it would be painted over, so it is not drawn at all.
void SdlRenderer::MarkHidden(const DrawList& list, const Letterbox& box, const PixelBox& area,
                             std::size_t from, std::size_t end) {
  hidden_.assign(end > from ? end - from : 0, false);
  coversAbove_.clear();
  for (std::size_t i = end; i-- > from;) {
    const PixelBox shown = placed_[i].bounds.Intersection(area);
    if (shown.Empty()) continue;
    const auto holds = [&shown](const PixelBox& cover) {
      return cover.x0 <= shown.x0 && cover.y0 <= shown.y0 && shown.x1 <= cover.x1 && shown.y1 <= cover.y1;
    };
    if (std::any_of(coversAbove_.begin(), coversAbove_.end(), holds)) {
      hidden_[i - from] = true;
      continue;
    }
    const PixelBox cover = OpaqueCover(list, box, i).Intersection(area);
    if (cover.Area() >= kMinCoverPixels) coversAbove_.push_back(cover);
  }
}

// A pop-up's opaque panel hides the screen under it: an area drawn again inside the panel starts
// with the panel, sparing every layer beneath (the backdrop copy, the figure, the veil). The pixels
// are the same either way, since a fully opaque pixel drawn over anything is itself.
void SdlRenderer::RenderDamagedArea(const DrawList& list, const Letterbox& box, const PixelBox& area) {
  // A whole frame (the first, an exposed window) is left whole: the areas around a cover would
  // each send most of the frame's commands again, and the driver holds them all at once.
  const bool mostOfTheOutput = area.Area() * 2 > std::int64_t{box.outputWidth} * box.outputHeight;
  // The parts around a cover would clip a scaled text the whole frame draws unclipped.
  const bool scaledText = std::any_of(scaledTexts_.begin(), scaledTexts_.end(),
                                      [&area](const PixelBox& text) { return text.Intersects(area); });
  if (skipCovered_ && box.scale > 0.0f && !mostOfTheOutput && !scaledText) {
    const std::size_t count = std::min(list.Commands().size(), placed_.size());
    for (std::size_t i = count; i-- > backdropCount_;) {
      if (!placed_[i].bounds.Intersects(area)) continue;
      const PixelBox inner = OpaqueCover(list, box, i).Intersection(area);
      if (inner.Area() < kMinCoverPixels || inner.Area() * 4 < area.Area()) continue;
      const SDL_Rect whole = ToSdl(inner);
      SDL_RenderSetClipRect(renderer_, &whole);
      DrawCommands(list, box, inner, i, std::numeric_limits<std::size_t>::max());
      SDL_RenderSetClipRect(renderer_, nullptr);
      coveredPixels_ += inner.Area();
      for (const PixelBox& rest : AroundInner(area, inner)) RenderArea(list, box, rest, backdropCount_);
      return;
    }
  }
  RenderArea(list, box, area, backdropCount_);
}

const PixelBox& SdlRenderer::OpaqueCover(const DrawList& list, const Letterbox& box, std::size_t index) {
  if (!coverKnown_[index]) {
    covers_[index] = WorkOutOpaqueCover(list, box, index);
    coverKnown_[index] = true;
  }
  return covers_[index];
}

PixelBox SdlRenderer::WorkOutOpaqueCover(const DrawList& list, const Letterbox& box, std::size_t index) {
  const DrawCommand& command = list.Commands()[index];
  const Placed& placed = placed_[index];
  if (command.kind != DrawCommand::Kind::Mesh || placed.bounds.Empty()) return {};
  FillScratch(list, command, box);
  UprightQuad quad;
  if (!FindUprightQuad(quad) || quad.color.a != 255) return {};
  // A pixel off by a rounding at the quad's edges would show what lies under it: one to spare.
  const PixelBox onQuad = PixelsWithin(quad.left, quad.right, quad.top, quad.bottom, 1);
  if (!command.sprite) return onQuad.Intersection(placed.bounds);
  if (!(quad.u1 > quad.u0) || !(quad.v1 > quad.v0)) return {};
  // The texture DrawMesh draws: the whole raster, or the part of it this frame shows.
  const Vec2 pixelSize = command.rasterSize * box.scale;
  const SdlSpriteCache::Part part = VisiblePart(command, pixelSize, placed.bounds);
  PixelBox opaque;
  SDL_Texture* texture = sprites_.Get(command.sprite, pixelSize, part, &opaque);
  int width = 0;
  int height = 0;
  if (!texture || opaque.Empty() || SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0)
    return {};
  // The quad's texture coordinates in texels of that texture.
  float tx0 = quad.u0 * static_cast<float>(width);
  float tx1 = quad.u1 * static_cast<float>(width);
  float ty0 = quad.v0 * static_cast<float>(height);
  float ty1 = quad.v1 * static_cast<float>(height);
  if (!part.Whole()) {
    int fullWidth = 0;
    int fullHeight = 0;
    SdlSpriteCache::FullRaster(pixelSize, SpriteNaturalSize(command.sprite), fullWidth, fullHeight);
    tx0 = quad.u0 * static_cast<float>(fullWidth) - static_cast<float>(part.x);
    tx1 = quad.u1 * static_cast<float>(fullWidth) - static_cast<float>(part.x);
    ty0 = quad.v0 * static_cast<float>(fullHeight) - static_cast<float>(part.y);
    ty1 = quad.v1 * static_cast<float>(fullHeight) - static_cast<float>(part.y);
    // Drawn from a part only as a copy of whole texels; otherwise the whole raster is drawn.
    if (!OnTexelEdge(tx0) || !OnTexelEdge(tx1) || !OnTexelEdge(ty0) || !OnTexelEdge(ty1)) return {};
  }
  // Filtering mixes each sample with its neighbours: a texel in from the opaque edge is safe.
  const auto toX = [&](float texel) {
    return quad.left + (texel - tx0) * (quad.right - quad.left) / (tx1 - tx0);
  };
  const auto toY = [&](float texel) {
    return quad.top + (texel - ty0) * (quad.bottom - quad.top) / (ty1 - ty0);
  };
  const PixelBox onOpaque =
      PixelsWithin(toX(static_cast<float>(opaque.x0 + 1)), toX(static_cast<float>(opaque.x1 - 1)),
                   toY(static_cast<float>(opaque.y0 + 1)), toY(static_cast<float>(opaque.y1 - 1)), 1);
  return onOpaque.Intersection(onQuad).Intersection(placed.bounds);
}

void SdlRenderer::FillScratch(const DrawList& list, const DrawCommand& command, const Letterbox& box) {
  const auto& indices = list.Indices();
  const std::uint32_t count = list.VertexCount(command);
  vertexScratch_.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Vertex& v = list.Vertices()[command.firstVertex + i];
    const Vec2 p = box.ReferenceToPixel(v.position);
    vertexScratch_[i] = {{p.x, p.y}, ToSdl(v.color), {v.uv.x, v.uv.y}};
  }
  indexScratch_.resize(command.indexCount);
  for (std::uint32_t i = 0; i < command.indexCount; ++i)
    indexScratch_[i] = static_cast<int>(indices[command.firstIndex + i]);
}

// A world sprite can reach far past a narrow window (the gym's floor and side walls): rasterised
// whole it costs memory and start-up time for pixels nobody sees. When the scratch quad is drawn
// as a copy, only the texels under `visible` (on a coarse grid, so that small moves reuse the
// raster) are made, once they are less than half of the whole.
SdlSpriteCache::Part SdlRenderer::VisiblePart(const DrawCommand& command, Vec2 pixelSize,
                                              const PixelBox& visible) const {
  constexpr int kGrid = 128;
  constexpr std::int64_t kMinTexels = 512 * 512;
  if (!SpriteIsVector(command.sprite) || visible.Empty()) return {};
  int width = 0;
  int height = 0;
  SdlSpriteCache::FullRaster(pixelSize, SpriteNaturalSize(command.sprite), width, height);
  const std::int64_t whole = std::int64_t{width} * height;
  UprightQuad quad;
  if (whole < kMinTexels || !FindUprightQuad(quad) || !(quad.u1 > quad.u0) || !(quad.v1 > quad.v0)) return {};
  // Only a quad drawn as a copy of whole texels (as DrawUprightQuad draws it) can use a part.
  if (!OnTexelEdge(quad.u0 * static_cast<float>(width)) ||
      !OnTexelEdge(quad.u1 * static_cast<float>(width)) ||
      !OnTexelEdge(quad.v0 * static_cast<float>(height)) ||
      !OnTexelEdge(quad.v1 * static_cast<float>(height)))
    return {};
  const float texelsPerPixelX = (quad.u1 - quad.u0) * static_cast<float>(width) / (quad.right - quad.left);
  const float texelsPerPixelY = (quad.v1 - quad.v0) * static_cast<float>(height) / (quad.bottom - quad.top);
  const float fromX =
      quad.u0 * static_cast<float>(width) + (static_cast<float>(visible.x0) - quad.left) * texelsPerPixelX;
  const float toX =
      quad.u0 * static_cast<float>(width) + (static_cast<float>(visible.x1) - quad.left) * texelsPerPixelX;
  const float fromY =
      quad.v0 * static_cast<float>(height) + (static_cast<float>(visible.y0) - quad.top) * texelsPerPixelY;
  const float toY =
      quad.v0 * static_cast<float>(height) + (static_cast<float>(visible.y1) - quad.top) * texelsPerPixelY;
  // A few texels of margin keep the filtering at the part's edges off screen.
  const auto down = [](float v, int limit) {
    return std::clamp(static_cast<int>(std::floor((v - 2.0f) / kGrid)) * kGrid, 0, limit);
  };
  const auto up = [](float v, int limit) {
    return std::clamp(static_cast<int>(std::ceil((v + 2.0f) / kGrid)) * kGrid, 0, limit);
  };
  SdlSpriteCache::Part part;
  part.x = down(fromX, width);
  part.y = down(fromY, height);
  part.width = up(toX, width) - part.x;
  part.height = up(toY, height) - part.y;
  if (part.Whole() || part.Area() * 2 > whole) return {};
  return part;
}

void SdlRenderer::DrawMesh(const DrawList& list, const DrawCommand& command, const Letterbox& box,
                           const PixelBox& visible) {
  FillScratch(list, command, box);
  SDL_Texture* texture = nullptr;
  SdlSpriteCache::Part part;
  if (command.sprite) {
    const Vec2 pixelSize = command.rasterSize * box.scale;
    part = VisiblePart(command, pixelSize, visible);
    texture = sprites_.Get(command.sprite, pixelSize, part, nullptr, &texels_);
    if (!texture) return;  // an unreadable sprite shows nothing rather than a blank block
  }
  if (!part.Whole()) {
    // Texture coordinates of the whole raster, moved onto the part.
    int width = 0;
    int height = 0;
    int partWidth = 0;
    int partHeight = 0;
    SdlSpriteCache::FullRaster(command.rasterSize * box.scale, SpriteNaturalSize(command.sprite), width,
                               height);
    if (SDL_QueryTexture(texture, nullptr, nullptr, &partWidth, &partHeight) != 0) return;
    for (SDL_Vertex& v : vertexScratch_) {
      v.tex_coord.x = (v.tex_coord.x * static_cast<float>(width) - static_cast<float>(part.x)) /
                      static_cast<float>(partWidth);
      v.tex_coord.y = (v.tex_coord.y * static_cast<float>(height) - static_cast<float>(part.y)) /
                      static_cast<float>(partHeight);
    }
    if (DrawQuad(texture)) return;
    // Not drawn as a copy after all: the whole raster, drawn as triangles.
    FillScratch(list, command, box);
    texture = sprites_.Get(command.sprite, command.rasterSize * box.scale, {}, nullptr, &texels_);
    if (!texture) return;
  }
  if (!command.sprite) texels_ = {};
  if (DrawQuad(texture)) return;
  if (software_) SplitLargeTriangles(vertexScratch_, indexScratch_, kSoftwareMaxEdge);
  SDL_RenderGeometry(renderer_, texture, vertexScratch_.data(), static_cast<int>(vertexScratch_.size()),
                     indexScratch_.data(), static_cast<int>(indexScratch_.size()));
}

// Most of a screen is plain upright rectangles. Drawn as a copy they cost less than triangles, and
// SDL's software renderer, which splits large textured triangles with too little precision and
// leaves stray corners and strips on panels of screen size, draws them exactly.
bool SdlRenderer::FindUprightQuad(UprightQuad& quad) const {
  if (vertexScratch_.size() != 4 || indexScratch_.size() != 6) return false;
  const SDL_Vertex& first = vertexScratch_[0];
  float left = first.position.x, right = first.position.x, top = first.position.y, bottom = first.position.y;
  for (const SDL_Vertex& v : vertexScratch_) {
    if (v.color.r != first.color.r || v.color.g != first.color.g || v.color.b != first.color.b ||
        v.color.a != first.color.a)
      return false;
    left = std::min(left, v.position.x);
    right = std::max(right, v.position.x);
    top = std::min(top, v.position.y);
    bottom = std::max(bottom, v.position.y);
  }
  if (!(right - left > 0.0f) || !(bottom - top > 0.0f)) return false;
  // Every corner must sit on the rectangle's corners, with texture coordinates that grow with x and
  // y: then the quad is the rectangle, unrotated and unflipped.
  constexpr float kEps = 1e-3f;
  float u0 = 0.0f, u1 = 0.0f, v0 = 0.0f, v1 = 0.0f;
  bool seen[4] = {false, false, false, false};
  for (const SDL_Vertex& v : vertexScratch_) {
    const bool atLeft = std::abs(v.position.x - left) < kEps;
    const bool atRight = std::abs(v.position.x - right) < kEps;
    const bool atTop = std::abs(v.position.y - top) < kEps;
    const bool atBottom = std::abs(v.position.y - bottom) < kEps;
    if (atLeft == atRight || atTop == atBottom) return false;
    const int corner = (atRight ? 1 : 0) + (atBottom ? 2 : 0);
    if (seen[corner]) return false;
    seen[corner] = true;
    (atRight ? u1 : u0) = v.tex_coord.x;
    (atBottom ? v1 : v0) = v.tex_coord.y;
  }
  for (const SDL_Vertex& v : vertexScratch_) {
    const bool atRight = std::abs(v.position.x - right) < kEps;
    const bool atBottom = std::abs(v.position.y - bottom) < kEps;
    if (std::abs(v.tex_coord.x - (atRight ? u1 : u0)) > kEps ||
        std::abs(v.tex_coord.y - (atBottom ? v1 : v0)) > kEps)
      return false;
  }
  quad = {left, right, top, bottom, u0, u1, v0, v1, first.color};
  return true;
}

bool SdlRenderer::DrawQuad(SDL_Texture* texture) {
  if (!ownQuads_) return DrawUprightQuad(texture);
  UprightQuad upright;
  if (FindUprightQuad(upright)) {
    if (!texture) return DrawUpright(upright, texture);
    if (const std::optional<SDL_Rect> src = ExactCopySource(upright, texture)) {
      // In whole pixels: SDL would cut a fractional size down and scale the copy by a pixel.
      const SDL_Rect dst{static_cast<int>(std::lround(upright.left)),
                         static_cast<int>(std::lround(upright.top)), src->w, src->h};
      CopyTinted(renderer_, texture, *src, dst, upright.color);
      return true;
    }
  }
  return DrawOwnQuad(texture);
}

std::optional<SDL_Rect> SdlRenderer::WholeTexelSource(const UprightQuad& quad, SDL_Texture* texture,
                                                      int& width, int& height) {
  if (!(quad.u1 > quad.u0) || !(quad.v1 > quad.v0)) return std::nullopt;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0) return std::nullopt;
  const float sx = quad.u0 * static_cast<float>(width), sy = quad.v0 * static_cast<float>(height);
  const float sw = (quad.u1 - quad.u0) * static_cast<float>(width),
              sh = (quad.v1 - quad.v0) * static_cast<float>(height);
  if (!OnTexelEdge(sx) || !OnTexelEdge(sy) || !OnTexelEdge(sw) || !OnTexelEdge(sh)) return std::nullopt;
  return SDL_Rect{static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)),
                  static_cast<int>(std::lround(sw)), static_cast<int>(std::lround(sh))};
}

// A copy whose every texel lands on one whole pixel: SDL's blitter does it exactly as fast as a
// copy can be, and the same wherever it is clipped.
std::optional<SDL_Rect> SdlRenderer::ExactCopySource(const UprightQuad& quad, SDL_Texture* texture) {
  int width = 0;
  int height = 0;
  const std::optional<SDL_Rect> src = WholeTexelSource(quad, texture, width, height);
  if (!src || !OnTexelEdge(quad.left) || !OnTexelEdge(quad.top)) return std::nullopt;
  if (std::abs(quad.right - quad.left - static_cast<float>(src->w)) > 0.01f ||
      std::abs(quad.bottom - quad.top - static_cast<float>(src->h)) > 0.01f)
    return std::nullopt;
  // Whole texels of the texture only: a part reaching past it is drawn by our own quads.
  if (src->x < 0 || src->y < 0 || src->x + src->w > width || src->y + src->h > height) return std::nullopt;
  return src;
}

bool SdlRenderer::DrawOwnQuad(SDL_Texture* texture) {
  if (vertexScratch_.size() != 4 || indexScratch_.size() != 6) return false;
  if (texture && !texels_.pixels) return false;
  const SDL_Color c = vertexScratch_[0].color;
  std::array<QuadCorner, 4> corners;
  for (std::size_t i = 0; i < 4; ++i) {
    const SDL_Vertex& v = vertexScratch_[i];
    if (v.color.r != c.r || v.color.g != c.g || v.color.b != c.b || v.color.a != c.a) return false;
    corners[i] = {{v.position.x, v.position.y}, {v.tex_coord.x, v.tex_coord.y}};
  }
  std::array<int, 6> indices;
  std::copy(indexScratch_.begin(), indexScratch_.end(), indices.begin());
  const std::optional<AffineQuad> quad = FindAffineQuad(corners, indices);
  if (!quad) return false;
  if (c.a == 0) return true;
  float minX = std::numeric_limits<float>::max();
  float minY = minX;
  float maxX = std::numeric_limits<float>::lowest();
  float maxY = maxX;
  for (const QuadCorner& corner : corners) {
    minX = std::min(minX, corner.position.x);
    minY = std::min(minY, corner.position.y);
    maxX = std::max(maxX, corner.position.x);
    maxY = std::max(maxY, corner.position.y);
  }
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  PixelBox area = Covering(minX, minY, maxX, maxY).Intersection({0, 0, outputWidth, outputHeight});
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    area = area.Intersection(ToBox(clip));
  }
  if (area.Empty()) return true;
  const bool upright = IsUpright(*quad);
  if (texture && upright) {
    const PixelBox whole = Covering(minX, minY, maxX, maxY).Intersection({0, 0, outputWidth, outputHeight});
    if (SDL_Texture* resampled = Resampled(texture, *quad, whole)) {
      const SDL_Rect to = ToSdl(whole);
      SDL_SetTextureColorMod(resampled, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(resampled, c.a);
      SDL_RenderCopy(renderer_, resampled, nullptr, &to);
      return true;
    }
  }
  // An upright sprite gets its colour from SDL's copy, as when it is copied from its resampled
  // texture: either way its pixels come out the same. Untinted, SDL's copy only blends, as
  // BlendInPlace does.
  const bool untinted = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  const bool tintedByCopy = texture && upright && !untinted;
  const std::uint32_t color = tintedByCopy ? 0xFFFFFFFFu
                                           : (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) |
                                                 (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
  if (!tintedByCopy && BlendInPlace(*quad, color, texture ? &texels_ : nullptr, area)) return true;
  const int width = area.x1 - area.x0;
  const int height = area.y1 - area.y0;
  if (!EnsureQuadScratch(width, height)) return false;
  const SDL_Rect part{0, 0, width, height};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(quadScratch_, &part, &pixels, &pitch) != 0) return false;
  RasterQuad(*quad, color, texture ? &texels_ : nullptr, area, static_cast<std::uint32_t*>(pixels),
             pitch / 4);
  SDL_UnlockTexture(quadScratch_);
  CopyTinted(renderer_, quadScratch_, part, ToSdl(area), tintedByCopy ? c : SDL_Color{255, 255, 255, 255});
  return true;
}

// Drawing into the window itself, a quad is blended straight into its surface: no scratch to clear,
// fill and copy, and the pixels it leaves clear are not touched. The same pixels come out as
// through the scratch (SoftwareCopyBlendsAsOurs), which the backdrop layer still takes.
bool SdlRenderer::BlendInPlace(const AffineQuad& quad, std::uint32_t color, const TexelImage* texture,
                               const PixelBox& area) {
  if (!blendsInPlace_) return false;
  int stride = 0;
  std::uint32_t* first = WindowPixels(area, stride);
  if (!first) return false;
  BlendQuad(quad, color, texture, area, first, stride);
  return true;
}

std::uint32_t* SdlRenderer::WindowPixels(const PixelBox& area, int& stride) {
  if (SDL_GetRenderTarget(renderer_) != nullptr) return nullptr;
  SDL_Surface* surface = SDL_GetWindowSurface(SDL_RenderGetWindow(renderer_));
  if (!HoldsArgbWords(surface) || SDL_MUSTLOCK(surface) || area.x0 < 0 || area.y0 < 0 ||
      area.x1 > surface->w || area.y1 > surface->h)
    return nullptr;
  // What SDL still holds queued lands first.
  if (SDL_RenderFlush(renderer_) != 0) return nullptr;
  stride = surface->pitch / 4;
  return static_cast<std::uint32_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(area.y0) * stride +
         area.x0;
}

// A veil over the screen is filled again wherever anything under it changed: as SDL would fill
// it, without going through SDL's one pixel at a time.
bool SdlRenderer::FillInPlace(const SDL_FRect& rect, SDL_Color color) {
  if (!fillsInPlace_ || !ownQuads_) return false;
  // The whole pixels SDL's software renderer fills for a rectangle: its corner and size each cut
  // toward zero, at least a pixel, within the clip.
  const int x = static_cast<int>(rect.x);
  const int y = static_cast<int>(rect.y);
  PixelBox area{x, y, x + std::max(static_cast<int>(rect.w), 1), y + std::max(static_cast<int>(rect.h), 1)};
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  area = area.Intersection({0, 0, outputWidth, outputHeight});
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    area = area.Intersection(ToBox(clip));
  }
  if (area.Empty()) return true;
  int stride = 0;
  std::uint32_t* first = WindowPixels(area, stride);
  if (!first) return false;
  BlendFill((std::uint32_t{color.a} << 24) | (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) |
                std::uint32_t{color.b},
            first, stride, area.x1 - area.x0, area.y1 - area.y0);
  return true;
}

// A sprite drawn upright at a size of its own (nearly every one: rasters come in steps of size) is
// resampled once for where it stands, over all of it on the output, and copied pixel for pixel
// while it stays: a still screen costs copies, and a part drawn again is the same part.
SDL_Texture* SdlRenderer::Resampled(SDL_Texture* texture, const AffineQuad& quad, const PixelBox& whole) {
  ResampleKey key{texture, whole, {}};
  std::size_t n = 0;
  for (const Vec2 v : {quad.origin, quad.edgeA, quad.edgeB, quad.uvOrigin, quad.uvA, quad.uvB}) {
    key.geometry[n++] = BitCast<std::uint32_t>(v.x);
    key.geometry[n++] = BitCast<std::uint32_t>(v.y);
  }
  // Made the second frame a quad stands still: one that moves or grows every frame (a figure
  // breathing) is drawn straight, only where it shows.
  auto it = resampled_.find(key);
  if (it == resampled_.end()) {
    resampled_.emplace(key, ResampledEntry{nullptr, resampleFrame_, 0});
    return nullptr;
  }
  const bool seenBefore = it->second.lastUsed < resampleFrame_;
  it->second.lastUsed = resampleFrame_;
  if (it->second.texture || !seenBefore) return it->second.texture;
  const int width = whole.x1 - whole.x0;
  const int height = whole.y1 - whole.y0;
  SDL_Texture* made =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!made) return nullptr;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(made, nullptr, &pixels, &pitch) != 0) {
    SDL_DestroyTexture(made);
    return nullptr;
  }
  RasterQuad(quad, 0xFFFFFFFFu, &texels_, whole, static_cast<std::uint32_t*>(pixels), pitch / 4);
  SDL_UnlockTexture(made);
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
  const std::int64_t texels = std::int64_t{width} * height;
  it->second = ResampledEntry{made, resampleFrame_, texels};
  resampledTexels_ += texels;
  return made;
}

std::size_t SdlRenderer::ResampleKeyHash::operator()(const ResampleKey& key) const {
  std::uint64_t h = std::hash<const void*>{}(key.source);
  const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
  for (const int v : {key.whole.x0, key.whole.y0, key.whole.x1, key.whole.y1})
    mix(static_cast<std::uint32_t>(v));
  for (const std::uint32_t v : key.geometry) mix(v);
  return static_cast<std::size_t>(h);
}

bool SdlRenderer::EnsureQuadScratch(int width, int height) {
  if (quadScratch_ && width <= quadScratchWidth_ && height <= quadScratchHeight_) return true;
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  // Grown in steps, never past the output: a few sizes serve every quad.
  const int w = std::max({width, std::min(outputWidth, quadScratchWidth_ * 2), 64});
  const int h = std::max({height, std::min(outputHeight, quadScratchHeight_ * 2), 64});
  if (quadScratch_) SDL_DestroyTexture(quadScratch_);
  quadScratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  quadScratchWidth_ = quadScratch_ ? w : 0;
  quadScratchHeight_ = quadScratch_ ? h : 0;
  if (!quadScratch_) return false;
  SDL_SetTextureBlendMode(quadScratch_, SDL_BLENDMODE_BLEND);
  return true;
}

bool SdlRenderer::DrawUprightQuad(SDL_Texture* texture) {
  UprightQuad quad;
  return FindUprightQuad(quad) && DrawUpright(quad, texture);
}

bool SdlRenderer::DrawUpright(const UprightQuad& quad, SDL_Texture* texture) {
  SDL_FRect dst{quad.left, quad.top, quad.right - quad.left, quad.bottom - quad.top};
  const SDL_Color color = quad.color;
  if (!texture) {
    if (FillInPlace(dst, color)) return true;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer_, &dst);
    return true;
  }
  int width = 0;
  int height = 0;
  // The source must be whole texels, or a copy would not sample what the triangles would.
  const std::optional<SDL_Rect> whole = WholeTexelSource(quad, texture, width, height);
  if (!whole) return false;
  SDL_Rect src = *whole;
  // A source reaching past the texture (a part of a larger raster) keeps to the texels it has, and
  // the destination shrinks with it.
  const SDL_Rect texels{0, 0, width, height};
  SDL_Rect inside;
  if (!SDL_IntersectRect(&src, &texels, &inside)) return true;
  if (!SDL_RectEquals(&inside, &src)) {
    const float perTexelX = dst.w / static_cast<float>(src.w);
    const float perTexelY = dst.h / static_cast<float>(src.h);
    dst = {dst.x + static_cast<float>(inside.x - src.x) * perTexelX,
           dst.y + static_cast<float>(inside.y - src.y) * perTexelY, static_cast<float>(inside.w) * perTexelX,
           static_cast<float>(inside.h) * perTexelY};
    src = inside;
  }
  CopyTinted(renderer_, texture, src, dst, color);
  return true;
}

PixelBox SdlRenderer::PlaceText(const TextRun& run, std::size_t slot, const Letterbox& box, Vec2& outline) {
  if (run.scale <= 0.0f || run.color.a <= 0.0f) return {};
  // The outline is drawn offset every way.
  outline = run.outlineColor ? run.outlineDistance * box.scale : Vec2{};
  const SdlTextCache::LayoutKey key = TextLayoutKey(run, box);
  const std::uint64_t hash = SdlTextCache::Hash(key);
  const SdlTextCache::Layout* layout = texts_.FindLayout(slot, key, hash);
  if (!layout) layout = texts_.StoreLayout(slot, key, hash, LayOutText(run, box, outline));
  lines_.insert(lines_.end(), layout->lines.begin(), layout->lines.end());
  return layout->bounds;
}

SdlTextCache::Layout SdlRenderer::LayOutText(const TextRun& run, const Letterbox& box, Vec2 outline) {
  SdlTextCache::Layout layout;
  // Glyphs are rendered at the text's unscaled size and drawn scaled, so animating a window's
  // scale does not render its texts afresh every frame.
  const int pixelSize = static_cast<int>(std::lround(static_cast<float>(run.fontSize) * box.scale));
  TTF_Font* font = fonts_.Get(run.font, run.style, pixelSize);
  if (!font) return layout;
  const SDL_Rect area = PixelRect(run.box, box);
  const float draw = run.scale;
  const auto measure = [font](std::string_view s) {
    int w = 0;
    int h = 0;
    const std::string text(s);
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return static_cast<float>(w);
  };
  std::vector<std::string> lines =
      TextLayout::BreakLines(run.text, run.wrap ? static_cast<float>(area.w) / draw : 0.0f, measure);
  const float lineHeight = static_cast<float>(TTF_FontLineSkip(font)) * run.lineSpacing * draw;
  if (run.truncateVertical && lineHeight > 0) {
    // Lines that do not fit are dropped, but the first always shows.
    const auto fit = static_cast<std::size_t>(
        std::max(1.0f, std::floor((static_cast<float>(area.h) + 0.5f) / lineHeight)));
    if (lines.size() > fit) lines.resize(fit);
  }
  const int row = static_cast<int>(run.alignment) / 3;
  const int column = static_cast<int>(run.alignment) % 3;
  const float total = lineHeight * static_cast<float>(lines.size());
  float y = static_cast<float>(area.y);
  if (row == 1) y += (static_cast<float>(area.h) - total) * 0.5f;
  if (row == 2) y += static_cast<float>(area.h) - total;
  const float spreadX = std::abs(outline.x);
  const float spreadY = std::abs(outline.y);

  for (const std::string& text : lines) {
    if (const SdlTextCache::Line* line = texts_.Get(font, text)) {
      const float w = static_cast<float>(line->width) * draw;
      const float h = static_cast<float>(line->height) * draw;
      float x = static_cast<float>(area.x);
      if (column == 1) x += (static_cast<float>(area.w) - w) * 0.5f;
      if (column == 2) x += static_cast<float>(area.w) - w;
      layout.lines.push_back({line, x, y, w, h});
      layout.bounds =
          layout.bounds.Union(Covering(x - spreadX, y - spreadY, x + w + spreadX, y + h + spreadY));
    }
    y += lineHeight;
  }
  return layout;
}

std::optional<PixelBox> SdlRenderer::TextInk(std::size_t command) const {
  if (command >= placed_.size() || command >= last_.Commands().size()) return std::nullopt;
  if (last_.Commands()[command].kind != DrawCommand::Kind::Text) return std::nullopt;
  const Placed& placed = placed_[command];
  PixelBox ink;
  for (std::size_t i = placed.firstLine; i < placed.firstLine + placed.lineCount; ++i) {
    const PlacedLine& p = lines_[i];
    if (p.line->inkWidth <= 0 || p.line->width <= 0 || p.line->height <= 0) continue;
    const float sx = p.width / static_cast<float>(p.line->width);
    const float sy = p.height / static_cast<float>(p.line->height);
    const float x0 = p.x + static_cast<float>(p.line->inkX) * sx;
    const float y0 = p.y + static_cast<float>(p.line->inkY) * sy;
    ink = ink.Union(Covering(x0, y0, x0 + static_cast<float>(p.line->inkWidth) * sx,
                             y0 + static_cast<float>(p.line->inkHeight) * sy));
  }
  if (ink.Empty()) return std::nullopt;
  return ink;
}

void SdlRenderer::DrawText(const TextRun& run, const Placed& placed) {
  const Vec2 outline = placed.outline;
  for (std::size_t i = placed.firstLine; i < placed.firstLine + placed.lineCount; ++i) {
    const PlacedLine& p = lines_[i];
    SDL_Texture* texture = p.line->texture;
    if (run.outlineColor) {
      const SDL_Color c = ToSdl(*run.outlineColor);
      SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(texture, c.a);
      const Vec2 offsets[4] = {
          {outline.x, -outline.y}, {-outline.x, -outline.y}, {outline.x, outline.y}, {-outline.x, outline.y}};
      for (const Vec2& o : offsets) {
        const SDL_FRect dst{p.x + o.x, p.y + o.y, p.width, p.height};
        SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
      }
    }
    const SDL_Color c = ToSdl(run.color);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    const SDL_FRect dst{p.x, p.y, p.width, p.height};
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
  }
}

void SdlRenderer::Present() {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (showParts_) {
    shownAreas_ = drawnAreas_;
  } else {
    shownAreas_.assign(1, PixelBox{0, 0, w, h});
  }
  if ((direct_ && hasFrame_) || showParts_) {
    // Never swapped, the back buffer goes on holding the whole frame for the next to draw over.
    subPresent_->Show(renderer_, shownAreas_, h);
  } else {
    SDL_RenderPresent(renderer_);
  }
  if (!showParts_) wholeShown_ = hasFrame_;
}

Pixels SdlRenderer::ReadPixels() {
  Pixels pixels;
  if (!hasFrame_) return pixels;
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return pixels;
  // The canvas, or the back buffer drawn into directly, holds the frame as shown. Otherwise the
  // back buffer of a window is undefined after presenting: draw the last frame again.
  const bool kept = partial_ && frameWidth_ == w && frameHeight_ == h && (direct_ || canvas_);
  if (kept) {
    SDL_SetRenderTarget(renderer_, canvas_);
  } else {
    const Letterbox box = CurrentLetterbox();
    Place(last_, box);
    RenderArea(last_, box, {0, 0, box.outputWidth, box.outputHeight});
  }
  pixels.data.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const int read =
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data.data(), w * 4);
  if (canvas_) SDL_SetRenderTarget(renderer_, nullptr);
  if (read != 0) {
    pixels.data.clear();
    return pixels;
  }
  pixels.width = w;
  pixels.height = h;
  return pixels;
}

bool SdlRenderer::SaveScreenshot(const std::filesystem::path& path) {
  if (!hasFrame_) {
    Log::Error("screenshot not taken, no frame was drawn yet: " + path.string());
    return false;
  }
  Pixels pixels = ReadPixels();
  SDL_Surface* shot =
      pixels.Empty() ? nullptr
                     : SDL_CreateRGBSurfaceWithFormatFrom(pixels.data.data(), pixels.width, pixels.height, 32,
                                                          pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  const bool ok = shot && IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok) Log::Error("screenshot could not be written to " + path.string() + ": " + SDL_GetError());
  if (shot) SDL_FreeSurface(shot);
  if (ok) Log::Info("screenshot written to " + path.string());
  return ok;
}

}  // namespace engine
