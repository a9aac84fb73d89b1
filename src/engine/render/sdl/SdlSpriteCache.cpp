#include "engine/render/sdl/SdlSpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/render/SpriteInfo.h"

namespace engine {
namespace {

constexpr int kMaxRaster = 4096;
constexpr int kMinRaster = 8;
constexpr std::int64_t kIdleFrames = 600;
constexpr std::size_t kSoftLimit = 256;
constexpr unsigned kMaxThreads = 4;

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

void SdlSpriteCache::RasterSize(Vec2 pixelSize, Vec2 naturalSize, int& width, int& height) {
  float w = std::max(1.0f, std::abs(pixelSize.x));
  float h = std::max(1.0f, std::abs(pixelSize.y));
  if (naturalSize.x > 0.0f && naturalSize.y > 0.0f) {
    // The SVG loader scales by the smaller of the two ratios and keeps the aspect; asking for
    // exactly that size keys the raster by its scale alone.
    const float scale = std::min(w / naturalSize.x, h / naturalSize.y);
    w = naturalSize.x * scale;
    h = naturalSize.y * scale;
  }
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

SDL_Surface* SdlSpriteCache::Decode(const std::vector<unsigned char>* bytes, int width, int height) {
  if (!bytes || bytes->empty()) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
  // Neither loader closes the stream here.
  SDL_Surface* surface = width > 0 ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  return surface;
}

SDL_Texture* SdlSpriteCache::ToTexture(const std::string& path, SDL_Surface* surface, const char* error) {
  if (!surface) {
    if (failed_.insert(path).second)
      Log::Warning("sprite could not be drawn: " + path + " (" + (error ? error : "") + ")");
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

SDL_Texture* SdlSpriteCache::Load(const std::string& path, int width, int height) {
  SDL_Surface* surface = Decode(FileBytes(path), width, height);
  return ToTexture(path, surface, surface ? nullptr : IMG_GetError());
}

void SdlSpriteCache::Prepare(const std::vector<Wanted>& wanted) {
  struct Job {
    std::tuple<std::string, int, int> key;
    const std::vector<unsigned char>* bytes = nullptr;
    SDL_Surface* surface = nullptr;
    std::string error;
  };
  std::vector<Job> jobs;
  for (const Wanted& w : wanted) {
    if (!w.sprite || !SpriteIsVector(w.sprite)) continue;
    std::string path = SpriteFilePath(w.sprite);
    if (path.empty() || failed_.contains(path)) continue;
    int width = 0;
    int height = 0;
    RasterSize(w.pixelSize, SpriteNaturalSize(w.sprite), width, height);
    auto key = std::make_tuple(std::move(path), width, height);
    if (textures_.contains(key)) continue;
    if (std::any_of(jobs.begin(), jobs.end(), [&key](const Job& j) { return j.key == key; })) continue;
    Job job;
    job.bytes = FileBytes(std::get<0>(key));
    job.key = std::move(key);
    jobs.push_back(std::move(job));
  }
  // One new sprite is drawn as soon alone; threads pay off for a screenful.
  const unsigned threads = std::min<unsigned>(
      {kMaxThreads, std::max(1u, std::thread::hardware_concurrency()), static_cast<unsigned>(jobs.size())});
  if (threads < 2) return;
  std::atomic<std::size_t> next{0};
  const auto work = [&jobs, &next] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      Job& job = jobs[i];
      job.surface = Decode(job.bytes, std::get<1>(job.key), std::get<2>(job.key));
      if (!job.surface) job.error = IMG_GetError();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  // Textures belong to the renderer's thread, in the order the frame asked for them.
  for (Job& job : jobs) {
    SDL_Texture* texture = ToTexture(std::get<0>(job.key), job.surface, job.error.c_str());
    textures_.emplace(std::move(job.key), Entry{texture, frame_});
    rasterised_ = true;
  }
}

SDL_Texture* SdlSpriteCache::Get(const Sprite* sprite, Vec2 pixelSize) {
  if (!sprite) return nullptr;
  const std::string path = SpriteFilePath(sprite);
  if (path.empty() || failed_.contains(path)) return nullptr;
  int width = 0;
  int height = 0;
  if (SpriteIsVector(sprite)) RasterSize(pixelSize, SpriteNaturalSize(sprite), width, height);
  const auto key = std::make_tuple(path, width, height);
  auto it = textures_.find(key);
  if (it == textures_.end()) {
    it = textures_.emplace(key, Entry{Load(path, width, height), frame_}).first;
    rasterised_ = true;
  }
  it->second.lastUsed = frame_;
  return it->second.texture;
}

// Rasters of one sprite sit next to each other in the map (keyed by path first).
void SdlSpriteCache::DropSurplusRasters() {
  std::vector<decltype(textures_)::iterator> group;
  for (auto it = textures_.begin(); it != textures_.end();) {
    group.clear();
    const std::string& path = std::get<0>(it->first);
    for (; it != textures_.end() && std::get<0>(it->first) == path; ++it) group.push_back(it);
    if (group.size() <= kRastersPerSprite) continue;
    std::sort(group.begin(), group.end(),
              [](const auto& a, const auto& b) { return a->second.lastUsed > b->second.lastUsed; });
    for (std::size_t i = kRastersPerSprite; i < group.size(); ++i) {
      // What this frame drew stays: it will likely be drawn again next frame.
      if (group[i]->second.lastUsed >= frame_) continue;
      if (group[i]->second.texture) SDL_DestroyTexture(group[i]->second.texture);
      textures_.erase(group[i]);
    }
  }
}

void SdlSpriteCache::EndFrame() {
  if (rasterised_) DropSurplusRasters();
  rasterised_ = false;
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
