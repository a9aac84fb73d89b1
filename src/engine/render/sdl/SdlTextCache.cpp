#include "engine/render/sdl/SdlTextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace engine {
namespace {

constexpr std::int64_t kIdleFrames = 120;
constexpr std::size_t kSoftLimit = 128;

}  // namespace

SdlTextCache::~SdlTextCache() {
  Clear();
}

void SdlTextCache::Clear() {
  for (auto& [key, line] : lines_) {
    if (line.texture) SDL_DestroyTexture(line.texture);
  }
  lines_.clear();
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
      SDL_FreeSurface(surface);
      if (line.texture) SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
    }
    it = lines_.emplace(key, line).first;
  }
  it->second.lastUsed = frame_;
  return it->second.texture ? &it->second : nullptr;
}

void SdlTextCache::EndFrame() {
  ++frame_;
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
