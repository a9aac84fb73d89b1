#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DamageTracker.h"
#include "engine/render/QuadRaster.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Sprite;

// A rectangle of texels of a vector sprite's whole raster (FullRaster's size); empty: all of it.
struct RasterPart {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Whole() const { return width <= 0 || height <= 0; }
  std::int64_t Area() const { return Whole() ? 0 : std::int64_t{width} * height; }
  auto operator<=>(const RasterPart&) const = default;
};

// Textures of sprites for one SDL renderer. Vector sprites are rasterised at the size they are
// drawn, rounded up to a step of half an octave so that animated sizes reuse a few rasters;
// bitmaps are loaded once. A sprite keeps at most kRastersPerSprite rasters beyond those the
// current frame drew (the least recently used go first), and textures unused for a while are
// dropped.
class SdlSpriteCache {
 public:
  explicit SdlSpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~SdlSpriteCache();
  SdlSpriteCache(const SdlSpriteCache&) = delete;
  SdlSpriteCache& operator=(const SdlSpriteCache&) = delete;

  using Part = RasterPart;

  // The texture for drawing `sprite` over `pixelSize` output pixels; none when it cannot be loaded.
  // With a part, only that part of the raster is made: texel (0, 0) of the texture is texel
  // (part.x, part.y) of the whole raster, and every texel the two share is the same.
  // `opaque`, when given, receives the largest rectangle of the texture's texels that are fully
  // opaque (empty when there is none, or the texture is small).
  // `texels`, when given, receives the texture's pixels where they are kept (see KeepTexels), else
  // an empty image.
  SDL_Texture* Get(const Sprite* sprite, Vec2 pixelSize, const Part& part = {}, PixelBox* opaque = nullptr,
                   TexelImage* texels = nullptr);
  // How far the texels that show reach in the whole raster for drawing `sprite` over `pixelSize`,
  // when that raster is at hand with its pixels kept (none otherwise, and nothing is made): no
  // texel with alpha above 0 lies farther than `texels` from the raster's middle, measured between
  // texel centres, plus the reach of bilinear sampling. So no sample taken farther out shows.
  // `shown` is the smallest box of texels holding every texel that shows (empty: none does).
  struct Reach {
    float texels = 0.0f;
    PixelBox shown;
    int width = 0;
    int height = 0;
  };
  std::optional<Reach> ReachOf(const Sprite* sprite, Vec2 pixelSize) const;
  // Keeps each raster's pixels in memory beside its texture (0xAARRGGBB), for drawing them with
  // code of our own; for rasters made from now on.
  void KeepTexels(bool keep) { keepsTexels_ = keep; }
  // Counts the textures freed so far: what was made from one must go when it changes (a freed
  // texture's address may come back for another).
  std::uint64_t FreedTextures() const { return freed_; }
  // Counts the rasters made so far (what ReachOf can find only grows with it).
  std::uint64_t RastersMade() const { return made_; }
  // What a frame is about to draw: the vector sprites among them not rasterised yet are
  // rasterised at once, side by side on several threads, so a first frame full of new art does
  // not wait for each in turn. Get then finds them; it would make the same textures alone.
  struct Wanted {
    const Sprite* sprite = nullptr;
    Vec2 pixelSize;
    Part part;
  };
  void Prepare(const std::vector<Wanted>& wanted);
  // Called once per frame; frees what has not been used recently.
  void EndFrame();
  void Clear();
  std::size_t TextureCount() const { return textures_.size(); }
  // Width times height of the largest texture held (for tests of what is rasterised).
  std::int64_t LargestTexels() const;

  static constexpr std::size_t kRastersPerSprite = 4;
  static constexpr unsigned kMaxRasterThreads = 4;

  // How many threads Prepare rasterises `jobs` sprites on when the process may use `cores` cores:
  // no more than there are cores or sprites (a pinned process gains nothing from more, and every
  // thread keeps memory of its own), and at most kMaxRasterThreads.
  static unsigned RasterThreads(std::size_t jobs, unsigned cores);

  // The raster size chosen for a sprite of `naturalSize` drawn over `pixelSize` (exposed for tests
  // of the rounding). A sprite is always rasterised at its own aspect, at the scale that fits the
  // drawn size, so a sprite stretched through many shapes (a swinging rope) shares the rasters of
  // a few scales. Without a natural size the drawn aspect is kept.
  static void RasterSize(Vec2 pixelSize, Vec2 naturalSize, int& width, int& height);
  // The size of the whole raster the SVG loader makes of a sprite drawn over `pixelSize`.
  static void FullRaster(Vec2 pixelSize, Vec2 naturalSize, int& width, int& height);

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    std::int64_t lastUsed = 0;
    PixelBox opaque;                // in the texture's texels
    SDL_Surface* texels = nullptr;  // owned; the texture's pixels where they are kept
    // Of kept pixels in one colour: their alphas and that colour (see KeepOneColour).
    std::vector<std::uint8_t> alphas;
    std::uint32_t colour = 0;
    float reach = 0.0f;  // see Reach; of kept pixels only
    PixelBox shown;
  };
  // See Reach: of a raster's kept pixels (its size left for the caller).
  static Reach ReachOfTexels(const SDL_Surface* surface);
  // Below this many texels a raster is not searched for an opaque rectangle: what it could spare
  // drawing is too small to pay for the search.
  static constexpr std::int64_t kMinCoverTexels = 64 * 64;
  // The largest fully opaque rectangle of a decoded image (read before it becomes a texture).
  static PixelBox OpaqueTexels(const SDL_Surface* surface);
  using Key = std::tuple<std::string, int, int, Part>;
  const std::vector<unsigned char>* FileBytes(const std::string& path);
  Entry Load(const Key& key, Vec2 naturalSize);
  // The image of a sprite file, rasterised at width x height when they are not 0 (only `part` of
  // it when that is not whole); none (with the reason in SDL's error) when it cannot be read. Safe
  // on any thread once the bytes are read.
  static SDL_Surface* Decode(const std::vector<unsigned char>* bytes, const Key& key, Vec2 naturalSize);
  // Takes the surface: the entry's texture made of it (and its pixels kept beside, where wanted).
  Entry MakeEntry(const std::string& path, SDL_Surface* surface, const char* error, const PixelBox& opaque);
  void Free(Entry& entry);
  void DropSurplusRasters();

  SDL_Renderer* renderer_;
  std::map<Key, Entry> textures_;
  std::map<std::string, std::vector<unsigned char>> files_;
  std::set<std::string> failed_;
  std::int64_t frame_ = 0;
  bool rasterised_ = false;
  bool keepsTexels_ = false;
  std::uint64_t freed_ = 0;
  std::uint64_t made_ = 0;
};

}  // namespace engine
