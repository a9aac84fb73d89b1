#include "engine/render/sdl/SdlSpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/CharConv.h"
#include "engine/core/Log.h"
#include "engine/render/OpaqueCover.h"
#include "engine/render/SpriteInfo.h"
#include "engine/res/SvgTag.h"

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

// The web build runs on the page's one thread: a thread started there would only fail.
#ifdef __EMSCRIPTEN__
constexpr bool kThreadsAvailable = false;
#else
constexpr bool kThreadsAvailable = true;
#endif

std::string Number(double value) {
  char text[32];
  const auto [end, ec] = engine::ToChars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// The SVG text of one part of the image the loader makes at `scale`: the same drawing, its root
// viewport moved and shrunk to the part, so that every pixel of the part comes out as in the whole.
std::optional<std::string> PartSvg(std::string_view svg, Vec2 natural, double scale,
                                   const SdlSpriteCache::Part& part) {
  const std::size_t open = svg.find("<svg");
  const std::size_t close = open == std::string_view::npos ? open : svg.find('>', open);
  if (close == std::string_view::npos || natural.x <= 0.0f || natural.y <= 0.0f || scale <= 0.0)
    return std::nullopt;
  std::string tag(svg.substr(open, close - open));
  if (!tag.empty() && tag.back() == '/') return std::nullopt;
  double box[4] = {0.0, 0.0, natural.x, natural.y};
  if (const auto viewBox = FindSvgAttribute(tag, "viewBox")) {
    const char* p = viewBox->value.data();
    const char* end = p + viewBox->value.size();
    for (double& number : box) {
      while (p < end && (IsSvgSpace(*p) || *p == ',')) ++p;
      const auto [next, ec] = engine::FromChars(p, end, number);
      if (ec != std::errc()) return std::nullopt;
      p = next;
    }
  }
  if (box[2] <= 0.0 || box[3] <= 0.0) return std::nullopt;
  for (const std::string_view name : {"width", "height", "viewBox"}) {
    if (const auto span = FindSvgAttribute(tag, name)) tag.erase(span->begin, span->end - span->begin);
  }
  // User units per loader pixel at scale 1, along each axis.
  const double ux = box[2] / natural.x;
  const double uy = box[3] / natural.y;
  const double width = part.width / scale;
  const double height = part.height / scale;
  tag += " width=\"" + Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"" +
         Number(box[0] + part.x / scale * ux) + " " + Number(box[1] + part.y / scale * uy) + " " +
         Number(width * ux) + " " + Number(height * uy) + "\"";
  std::string out(svg.substr(0, open));
  out += tag;
  out += svg.substr(close);
  return out;
}

// The cores this process may run on (a pinned or confined process has fewer than the machine).
unsigned UsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

std::int64_t RasterTexels(const std::tuple<std::string, int, int, RasterPart>& key) {
  const RasterPart& part = std::get<3>(key);
  return part.Whole() ? std::int64_t{std::get<1>(key)} * std::get<2>(key) : part.Area();
}

// Each rasterising thread leaves the memory it freed (the loader's scratch, the pixels handed to
// the renderer) in a malloc arena of its own; after a screenful it would stay mapped for the run.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// The scale the SVG loader draws at for a requested size.
float LoaderScale(int width, int height, Vec2 natural) {
  return std::min(static_cast<float>(width) / natural.x, static_cast<float>(height) / natural.y);
}

}  // namespace

SdlSpriteCache::~SdlSpriteCache() {
  Clear();
}

void SdlSpriteCache::Clear() {
  for (auto& [key, entry] : textures_) {
    Free(entry);
  }
  textures_.clear();
}

unsigned SdlSpriteCache::RasterThreads(std::size_t jobs, unsigned cores) {
  return static_cast<unsigned>(std::min<std::size_t>({kMaxRasterThreads, std::max(1u, cores), jobs}));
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

void SdlSpriteCache::FullRaster(Vec2 pixelSize, Vec2 naturalSize, int& width, int& height) {
  RasterSize(pixelSize, naturalSize, width, height);
  if (naturalSize.x <= 0.0f || naturalSize.y <= 0.0f) return;
  const float scale = LoaderScale(width, height, naturalSize);
  width = static_cast<int>(std::ceil(naturalSize.x * scale));
  height = static_cast<int>(std::ceil(naturalSize.y * scale));
}

const std::vector<unsigned char>* SdlSpriteCache::FileBytes(const std::string& path) {
  if (auto it = files_.find(path); it != files_.end()) return &it->second;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return &files_.emplace(path, std::move(bytes)).first->second;
}

SDL_Surface* SdlSpriteCache::Decode(const std::vector<unsigned char>* bytes, const Key& key,
                                    Vec2 naturalSize) {
  if (!bytes || bytes->empty()) return nullptr;
  const auto& [path, width, height, part] = key;
  std::optional<std::string> partSvg;
  if (width > 0 && !part.Whole()) {
    partSvg = PartSvg({reinterpret_cast<const char*>(bytes->data()), bytes->size()}, naturalSize,
                      LoaderScale(width, height, naturalSize), part);
    if (!partSvg) {
      SDL_SetError("no part of this image can be drawn alone");
      return nullptr;
    }
  }
  SDL_RWops* rw = partSvg ? SDL_RWFromConstMem(partSvg->data(), static_cast<int>(partSvg->size()))
                          : SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
  // Neither loader closes the stream here.
  SDL_Surface* surface = !partSvg && width > 0 ? IMG_LoadSizedSVG_RW(rw, width, height)
                         : partSvg             ? IMG_LoadSizedSVG_RW(rw, part.width, part.height)
                                               : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  return surface;
}

SdlSpriteCache::Entry SdlSpriteCache::MakeEntry(const std::string& path, SDL_Surface* surface,
                                                const char* error, const PixelBox& opaque) {
  Entry entry{nullptr, frame_, opaque};
  if (!surface) {
    if (failed_.insert(path).second)
      Log::Warning("sprite could not be drawn: " + path + " (" + (error ? error : "") + ")");
    return entry;
  }
  if (keepsTexels_ && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    surface = converted;
    if (!surface) {
      if (failed_.insert(path).second)
        Log::Warning("sprite could not be drawn: " + path + " (" + SDL_GetError() + ")");
      return entry;
    }
  }
  ++made_;
  entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  if (keepsTexels_ && entry.texture && !SDL_MUSTLOCK(surface)) {
    entry.texels = surface;
    const Reach reach = ReachOfTexels(surface);
    entry.reach = reach.texels;
    entry.shown = reach.shown;
    if (const std::optional<std::uint32_t> colour =
            KeepOneColour(static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                          surface->pitch / 4, entry.alphas))
      entry.colour = *colour;
  } else {
    SDL_FreeSurface(surface);
  }
  return entry;
}

void SdlSpriteCache::Free(Entry& entry) {
  if (entry.texture) ++freed_;
  if (entry.texture) SDL_DestroyTexture(entry.texture);
  if (entry.texels) SDL_FreeSurface(entry.texels);
  entry.texture = nullptr;
  entry.texels = nullptr;
  entry.alphas = {};
}

SdlSpriteCache::Reach SdlSpriteCache::ReachOfTexels(const SDL_Surface* surface) {
  const float middleX = static_cast<float>(surface->w - 1) * 0.5f;
  const float middleY = static_cast<float>(surface->h - 1) * 0.5f;
  float farthest = 0.0f;
  int left = surface->w;
  int right = -1;
  int top = surface->h;
  int bottom = -1;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch);
    int first = 0;
    while (first < surface->w && (row[first] >> 24) == 0) ++first;
    if (first == surface->w) continue;
    int last = surface->w - 1;
    while ((row[last] >> 24) == 0) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
    // The farthest texel of a row from the middle is one of its ends.
    const float dy = static_cast<float>(y) - middleY;
    for (const int x : {first, last}) {
      const float dx = static_cast<float>(x) - middleX;
      farthest = std::max(farthest, dx * dx + dy * dy);
    }
  }
  // A sample within a texel of a showing texel's centre, either way, may show.
  constexpr float kSampleReach = 1.4143f;
  const PixelBox shown = right < 0 ? PixelBox{} : PixelBox{left, top, right + 1, bottom + 1};
  return Reach{std::sqrt(farthest) + kSampleReach, shown, 0, 0};
}

std::optional<SdlSpriteCache::Reach> SdlSpriteCache::ReachOf(const Sprite* sprite, Vec2 pixelSize) const {
  if (!sprite) return std::nullopt;
  const std::string path = SpriteFilePath(sprite);
  int width = 0;
  int height = 0;
  if (SpriteIsVector(sprite)) RasterSize(pixelSize, SpriteNaturalSize(sprite), width, height);
  const auto it = textures_.find(Key{path, width, height, Part{}});
  if (it == textures_.end() || !it->second.texels) return std::nullopt;
  return Reach{it->second.reach, it->second.shown, it->second.texels->w, it->second.texels->h};
}

PixelBox SdlSpriteCache::OpaqueTexels(const SDL_Surface* surface) {
  if (!surface || !surface->format || surface->format->BytesPerPixel != 4 || surface->format->Amask == 0)
    return {};
  if (std::int64_t{surface->w} * surface->h < kMinCoverTexels || surface->pitch % 4 != 0) return {};
  if (SDL_MUSTLOCK(surface)) return {};
  return LargestOpaqueRect(static_cast<const std::uint32_t*>(surface->pixels), surface->w, surface->h,
                           surface->pitch / 4, surface->format->Amask);
}

SdlSpriteCache::Entry SdlSpriteCache::Load(const Key& key, Vec2 naturalSize) {
  const std::string& path = std::get<0>(key);
  SDL_Surface* surface = Decode(FileBytes(path), key, naturalSize);
  const PixelBox opaque = OpaqueTexels(surface);
  return MakeEntry(path, surface, surface ? nullptr : IMG_GetError(), opaque);
}

void SdlSpriteCache::Prepare(const std::vector<Wanted>& wanted) {
  struct Job {
    Key key;
    Vec2 naturalSize;
    const std::vector<unsigned char>* bytes = nullptr;
    SDL_Surface* surface = nullptr;
    PixelBox opaque;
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
    Key key{std::move(path), width, height, w.part};
    if (textures_.contains(key)) continue;
    if (std::any_of(jobs.begin(), jobs.end(), [&key](const Job& j) { return j.key == key; })) continue;
    Job job;
    job.bytes = FileBytes(std::get<0>(key));
    job.naturalSize = SpriteNaturalSize(w.sprite);
    job.key = std::move(key);
    jobs.push_back(std::move(job));
  }
  // One new sprite is drawn as soon alone; threads pay off for a screenful. Asking how many cores
  // there are reads a system file: not on frames that have nothing new to rasterise.
  if (jobs.size() < 2 || !kThreadsAvailable) return;
  const unsigned threads = RasterThreads(jobs.size(), UsableCores());
  if (threads < 2) return;
  // The largest rasters are handed out first, so that the frame does not wait for a big one started
  // last while the other threads stand idle.
  std::vector<std::size_t> order(jobs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&jobs](std::size_t a, std::size_t b) {
    return RasterTexels(jobs[a].key) > RasterTexels(jobs[b].key);
  });
  std::atomic<std::size_t> next{0};
  const auto work = [&jobs, &order, &next] {
    for (std::size_t i = next++; i < order.size(); i = next++) {
      Job& job = jobs[order[i]];
      job.surface = Decode(job.bytes, job.key, job.naturalSize);
      if (!job.surface) job.error = IMG_GetError();
      job.opaque = OpaqueTexels(job.surface);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) {
    pool.emplace_back([&work] {
      work();
      // A failed load leaves its reason in SDL's per-thread error text, which SDL frees only for
      // threads it started itself.
      SDL_TLSCleanup();
    });
  }
  work();
  for (std::thread& t : pool) t.join();
  // Textures belong to the renderer's thread, in the order the frame asked for them.
  for (Job& job : jobs) {
    Entry entry = MakeEntry(std::get<0>(job.key), job.surface, job.error.c_str(), job.opaque);
    textures_.emplace(std::move(job.key), entry);
    rasterised_ = true;
  }
  ReturnFreedMemory();
}

SDL_Texture* SdlSpriteCache::Get(const Sprite* sprite, Vec2 pixelSize, const Part& part, PixelBox* opaque,
                                 TexelImage* texels) {
  if (!sprite) return nullptr;
  const std::string path = SpriteFilePath(sprite);
  if (path.empty() || failed_.contains(path)) return nullptr;
  int width = 0;
  int height = 0;
  const bool vector = SpriteIsVector(sprite);
  if (vector) RasterSize(pixelSize, SpriteNaturalSize(sprite), width, height);
  const Key key{path, width, height, vector ? part : Part{}};
  auto it = textures_.find(key);
  if (it == textures_.end()) {
    it = textures_.emplace(key, Load(key, SpriteNaturalSize(sprite))).first;
    rasterised_ = true;
  }
  it->second.lastUsed = frame_;
  if (opaque) *opaque = it->second.opaque;
  if (texels) {
    const SDL_Surface* kept = it->second.texels;
    *texels = kept ? TexelImage{static_cast<const std::uint32_t*>(kept->pixels),
                                kept->w,
                                kept->h,
                                kept->pitch / 4,
                                it->second.alphas.empty() ? nullptr : it->second.alphas.data(),
                                it->second.colour}
                   : TexelImage{};
  }
  return it->second.texture;
}

std::int64_t SdlSpriteCache::LargestTexels() const {
  std::int64_t largest = 0;
  for (const auto& [key, entry] : textures_) {
    int width = 0;
    int height = 0;
    if (entry.texture && SDL_QueryTexture(entry.texture, nullptr, nullptr, &width, &height) == 0)
      largest = std::max(largest, std::int64_t{width} * height);
  }
  return largest;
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
      Free(group[i]->second);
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
      Free(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
