#include "engine/render/sdl/SdlTextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstddef>

namespace engine {
namespace {

constexpr std::int64_t kIdleFrames = 120;
constexpr std::size_t kSoftLimit = 128;
constexpr std::size_t kSoftLayoutLimit = 256;

// The box of the pixels the glyphs cover at all.
void MeasureInk(SDL_Surface* surface, SdlTextCache::Line& line) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return;
  int x0 = rgba->w;
  int y0 = rgba->h;
  int x1 = -1;
  int y1 = -1;
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) {
      if (row[x * 4 + 3] < 32) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  if (x1 < x0) return;
  line.inkX = x0;
  line.inkY = y0;
  line.inkWidth = x1 - x0 + 1;
  line.inkHeight = y1 - y0 + 1;
}

}  // namespace

SdlTextCache::~SdlTextCache() {
  Clear();
}

void SdlTextCache::Clear() {
  for (auto& [key, line] : lines_) {
    if (line.texture) SDL_DestroyTexture(line.texture);
  }
  lines_.clear();
  layouts_.clear();
}

const SdlTextCache::Line* SdlTextCache::Get(TTF_Font* font, const std::string& text) {
  if (!font || text.empty()) return nullptr;
  const auto key = std::make_pair(font, text);
  auto it = lines_.find(key);
  if (it == lines_.end()) {
    Line line;
    if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255})) {
      line.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      line.width = surface->w;
      line.height = surface->h;
      MeasureInk(surface, line);
      SDL_FreeSurface(surface);
      if (line.texture) SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
    }
    it = lines_.emplace(key, line).first;
  }
  it->second.lastUsed = frame_;
  return it->second.texture ? &it->second : nullptr;
}

const SdlTextCache::Layout* SdlTextCache::FindLayout(const std::string& key) {
  const auto it = layouts_.find(key);
  if (it == layouts_.end()) return nullptr;
  it->second.lastUsed = frame_;
  // Its lines are in use as much as if they had been asked for.
  for (const PlacedLine& placed : it->second.lines) placed.line->lastUsed = frame_;
  return &it->second;
}

const SdlTextCache::Layout* SdlTextCache::StoreLayout(std::string key, Layout layout) {
  layout.lastUsed = frame_;
  return &(layouts_.insert_or_assign(std::move(key), std::move(layout)).first->second);
}

void SdlTextCache::EndFrame() {
  ++frame_;
  if (lines_.size() > kSoftLimit || layouts_.size() > kSoftLayoutLimit) DropIdle();
}

void SdlTextCache::DropIdle() {
  // A layout was last used no later than its lines, so one idle long enough to have a line dropped
  // is dropped here first.
  std::erase_if(layouts_, [this](const auto& entry) { return frame_ - entry.second.lastUsed > kIdleFrames; });
  if (lines_.size() <= kSoftLimit) return;
  for (auto it = lines_.begin(); it != lines_.end();) {
    if (frame_ - it->second.lastUsed > kIdleFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = lines_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
