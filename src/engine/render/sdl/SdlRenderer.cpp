#include "engine/render/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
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

void UseLinearFiltering() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::ForWindow(SDL_Window* window, bool vsync) {
  UseLinearFiltering();
  Uint32 flags = SDL_RENDERER_ACCELERATED;
  if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    Log::Error(std::string("no renderer for the window: ") + SDL_GetError());
    return nullptr;
  }
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr));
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
}

SdlRenderer::~SdlRenderer() {
  // Textures belong to the renderer: free them before it goes.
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
  sprites_.Clear();
  texts_.Clear();
}

void SdlRenderer::Draw(const DrawList& list) {
  last_ = list;
  hasFrame_ = true;
  Render(list);
  sprites_.EndFrame();
  texts_.EndFrame();
}

void SdlRenderer::Render(const DrawList& list) {
  const Letterbox box = CurrentLetterbox();
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (box.scale <= 0.0f) return;
  const SDL_Rect viewport = PixelRect(Screen::ReferenceRect(), box);
  const SDL_Color bg = ToSdl(list.background);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderFillRect(renderer_, &viewport);
  for (const DrawCommand& command : list.Commands()) {
    if (!ApplyClip(command, box)) continue;
    if (command.kind == DrawCommand::Kind::Text) {
      DrawText(list.Texts()[command.text], box);
    } else {
      DrawMesh(list, command, box);
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

bool SdlRenderer::ApplyClip(const DrawCommand& command, const Letterbox& box) {
  SDL_Rect clip = PixelRect(Screen::ReferenceRect(), box);
  if (command.clip) {
    const SDL_Rect own = PixelRect(*command.clip, box);
    SDL_Rect both;
    if (!SDL_IntersectRect(&clip, &own, &both)) return false;
    clip = both;
  }
  SDL_RenderSetClipRect(renderer_, &clip);
  return clip.w > 0 && clip.h > 0;
}

void SdlRenderer::DrawMesh(const DrawList& list, const DrawCommand& command, const Letterbox& box) {
  SDL_Texture* texture = nullptr;
  if (command.sprite) {
    texture = sprites_.Get(command.sprite, command.rasterSize * box.scale);
    if (!texture) return;  // an unreadable sprite shows nothing rather than a blank block
  }
  const auto& indices = list.Indices();
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; i < command.indexCount; ++i)
    count = std::max(count, indices[command.firstIndex + i] + 1);
  std::vector<SDL_Vertex> vertices(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Vertex& v = list.Vertices()[command.firstVertex + i];
    const Vec2 p = box.ReferenceToPixel(v.position);
    vertices[i] = {{p.x, p.y}, ToSdl(v.color), {v.uv.x, v.uv.y}};
  }
  std::vector<int> order(command.indexCount);
  for (std::uint32_t i = 0; i < command.indexCount; ++i)
    order[i] = static_cast<int>(indices[command.firstIndex + i]);
  SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()), order.data(),
                     static_cast<int>(order.size()));
}

void SdlRenderer::DrawText(const TextRun& run, const Letterbox& box) {
  if (run.scale <= 0.0f || run.color.a <= 0.0f) return;
  // Glyphs are rendered at the text's unscaled size and drawn scaled, so animating a window's
  // scale does not render its texts afresh every frame.
  const int pixelSize = static_cast<int>(std::lround(static_cast<float>(run.fontSize) * box.scale));
  TTF_Font* font = fonts_.Get(run.font, run.style, pixelSize);
  if (!font) return;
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
  const Vec2 outline = run.outlineDistance * box.scale;

  for (const std::string& text : lines) {
    if (const SdlTextCache::Line* line = texts_.Get(font, text)) {
      const float w = static_cast<float>(line->width) * draw;
      const float h = static_cast<float>(line->height) * draw;
      float x = static_cast<float>(area.x);
      if (column == 1) x += (static_cast<float>(area.w) - w) * 0.5f;
      if (column == 2) x += static_cast<float>(area.w) - w;
      if (run.outlineColor) {
        const SDL_Color c = ToSdl(*run.outlineColor);
        SDL_SetTextureColorMod(line->texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(line->texture, c.a);
        const Vec2 offsets[4] = {{outline.x, -outline.y},
                                 {-outline.x, -outline.y},
                                 {outline.x, outline.y},
                                 {-outline.x, outline.y}};
        for (const Vec2& o : offsets) {
          const SDL_FRect dst{x + o.x, y + o.y, w, h};
          SDL_RenderCopyF(renderer_, line->texture, nullptr, &dst);
        }
      }
      const SDL_Color c = ToSdl(run.color);
      SDL_SetTextureColorMod(line->texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(line->texture, c.a);
      const SDL_FRect dst{x, y, w, h};
      SDL_RenderCopyF(renderer_, line->texture, nullptr, &dst);
    }
    y += lineHeight;
  }
}

void SdlRenderer::Present() {
  SDL_RenderPresent(renderer_);
}

Pixels SdlRenderer::ReadPixels() {
  Pixels pixels;
  if (!hasFrame_) return pixels;
  // The back buffer of a window is undefined after presenting: draw the last frame again.
  Render(last_);
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return pixels;
  pixels.data.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data.data(), w * 4) != 0) {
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
