#include "engine/render/sdl/SdlSpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/render/SpriteInfo.h"

namespace engine {
namespace {

constexpr int kMaxRaster = 4096;
constexpr int kMinRaster = 8;
constexpr std::int64_t kIdleFrames = 600;
constexpr std::size_t kSoftLimit = 256;

// The smallest step of sqrt(2) (from kMinRaster) at or above `size`.
int Bucket(float size) {
  float step = static_cast<float>(kMinRaster);
  while (step < size && step < static_cast<float>(kMaxRaster)) step *= 1.41421356f;
  return std::min(kMaxRaster, static_cast<int>(std::ceil(step)));
}

}  // namespace

SdlSpriteCache::~SdlSpriteCache() {
  Clear();
}

void SdlSpriteCache::Clear() {
  for (auto& [key, entry] : textures_) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
  textures_.clear();
}

void SdlSpriteCache::RasterSize(Vec2 pixelSize, int& width, int& height) {
  const float w = std::max(1.0f, std::abs(pixelSize.x));
  const float h = std::max(1.0f, std::abs(pixelSize.y));
  if (w >= h) {
    width = Bucket(w);
    height = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * h / w)));
  } else {
    height = Bucket(h);
    width = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * w / h)));
  }
}

const std::vector<unsigned char>* SdlSpriteCache::FileBytes(const std::string& path) {
  if (auto it = files_.find(path); it != files_.end()) return &it->second;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return &files_.emplace(path, std::move(bytes)).first->second;
}

SDL_Texture* SdlSpriteCache::Load(const std::string& path, int width, int height) {
  const std::vector<unsigned char>* bytes = FileBytes(path);
  SDL_Surface* surface = nullptr;
  if (bytes && !bytes->empty()) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    // Neither loader closes the stream here.
    surface = width > 0 ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
  }
  if (!surface) {
    if (failed_.insert(path).second)
      Log::Warning("sprite could not be drawn: " + path + " (" + IMG_GetError() + ")");
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

SDL_Texture* SdlSpriteCache::Get(const Sprite* sprite, Vec2 pixelSize) {
  if (!sprite) return nullptr;
  const std::string path = SpriteFilePath(sprite);
  if (path.empty() || failed_.contains(path)) return nullptr;
  int width = 0;
  int height = 0;
  if (SpriteIsVector(sprite)) RasterSize(pixelSize, width, height);
  const auto key = std::make_tuple(path, width, height);
  auto it = textures_.find(key);
  if (it == textures_.end()) it = textures_.emplace(key, Entry{Load(path, width, height), frame_}).first;
  it->second.lastUsed = frame_;
  return it->second.texture;
}

void SdlSpriteCache::EndFrame() {
  ++frame_;
  if (textures_.size() <= kSoftLimit) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > kIdleFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
