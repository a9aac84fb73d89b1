/*
 * Turns lines of text into white textures and keeps them, along with layouts that point at those
 * lines, so text that does not change is neither rendered nor placed again. A caller hashes its
 * key and tries FindLayout; on a miss it builds a layout from the lines Get returns and hands it
 * to StoreLayout. Both layout calls end in Remember, which stamps the current frame and notes the
 * result under the slot. EndFrame advances the frame counter and, once either store is over its
 * limit, drops what has sat idle.
 */
#include "engine/render/sdl/SdlTextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstddef>

#include "engine/render/Prefetch.h"

namespace engine {
namespace {

// The test is strictly greater: an entry last used in frame 10 stays while the counter is at 130
// and can go at 131.
constexpr std::int64_t kIdleFrames = 120;
// These limits only start a sweep; entries still in use stay, so the stores can grow past them.
constexpr std::size_t kSoftLimit = 128;
constexpr std::size_t kSoftLayoutLimit = 256;

// The box of the pixels the glyphs cover at all.
void MeasureInk(SDL_Surface* surface, SdlTextCache::Line& line) {
  // RGBA32 fixes the byte order, so alpha is at offset 3 of each pixel on any platform. If the
  // conversion fails, the ink box stays empty, as for a blank line.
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
      // Fainter pixels do not count as ink, so a soft glyph edge does not widen the box.
      if (row[x * 4 + 3] < 32) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  // Still -1 when no pixel counted. Otherwise both ends are inclusive: ink from column 3 to 7 is 5
  // wide.
  if (x1 < x0) return;
  line.inkX = x0;
  line.inkY = y0;
  line.inkWidth = x1 - x0 + 1;
  line.inkHeight = y1 - y0 + 1;
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t value) {
  h = (h ^ value) * 0xff51afd7ed558ccdULL;
  return h ^ (h >> 32);
}

}  // namespace

std::uint64_t SdlTextCache::Hash(const LayoutKey& key) {
  std::uint64_t h = 0x9e3779b97f4a7c15ULL;
  for (std::size_t i = 0; i + 1 < key.numbers.size(); i += 2)
    h = Mix(h, (std::uint64_t{key.numbers[i]} << 32) | key.numbers[i + 1]);
  h = Mix(h, std::hash<std::string_view>{}(key.font));
  return Mix(h, std::hash<std::string_view>{}(key.text));
}

SdlTextCache::~SdlTextCache() {
  Clear();
}

void SdlTextCache::Clear() {
  for (auto& [key, line] : lines_) {
    if (line.texture) SDL_DestroyTexture(line.texture);
  }
  lines_.clear();
  layouts_.clear();
  recent_.clear();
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
    // A line that failed to render is stored too, with a null texture, so later calls return none
    // without rendering it again.
    it = lines_.emplace(key, line).first;
  }
  it->second.lastUsed = frame_;
  return it->second.texture ? &it->second : nullptr;
}

const SdlTextCache::Layout* SdlTextCache::FindLayout(std::size_t slot, const LayoutKey& key,
                                                     std::uint64_t hash) {
  // The next text is most likely found where it was the frame before: its entry is on its way from
  // memory while this one is placed.
  if (slot + 1 < recent_.size() && recent_[slot + 1].kept)
    Prefetch(recent_[slot + 1].kept, sizeof(KeptLayout));
  if (slot < recent_.size()) {
    const Recent& recent = recent_[slot];
    // Comparing hashes first spares most string compares; Holds is still needed because different
    // keys can share a hash.
    if (recent.kept && recent.hash == hash && recent.kept->Holds(key))
      return Remember(slot, hash, *recent.kept);
  }
  auto [it, end] = layouts_.equal_range(hash);
  while (it != end && !it->second.Holds(key)) ++it;
  if (it == end) return nullptr;
  return Remember(slot, hash, it->second);
}

const SdlTextCache::Layout* SdlTextCache::StoreLayout(std::size_t slot, const LayoutKey& key,
                                                      std::uint64_t hash, Layout layout) {
  KeptLayout kept{key.numbers, std::string(key.font), std::string(key.text), std::move(layout)};
  // Map nodes do not move on a rehash, so the pointers kept in recent_ last until the entry is
  // erased.
  return Remember(slot, hash, layouts_.emplace(hash, std::move(kept))->second);
}

const SdlTextCache::Layout* SdlTextCache::Remember(std::size_t slot, std::uint64_t hash, KeptLayout& kept) {
  if (slot >= recent_.size()) recent_.resize(slot + 1);
  recent_[slot] = {hash, &kept};
  kept.layout.lastUsed = frame_;
  return &kept.layout;
}

void SdlTextCache::EndFrame() {
  ++frame_;
  if (lines_.size() > kSoftLimit || layouts_.size() > kSoftLayoutLimit) DropIdle();
}

void SdlTextCache::DropIdle() {
  const auto idle = [this](std::int64_t lastUsed) { return frame_ - lastUsed > kIdleFrames; };
  // Must run before the erase below, since it reads each layout through the pointer it clears.
  for (Recent& recent : recent_) {
    if (recent.kept && idle(recent.kept->layout.lastUsed)) recent.kept = nullptr;
  }
  // A layout idle long enough to have a line dropped is dropped here first; the others keep their
  // lines in use.
  std::erase_if(layouts_, [&idle](const auto& entry) { return idle(entry.second.layout.lastUsed); });
  if (lines_.size() <= kSoftLimit) return;
  // A layout hit stamps only the layout, so its lines may look idle: a line last used in frame 10
  // under a layout used in frame 200 is raised to 200 and survives the sweep.
  for (const auto& [hash, kept] : layouts_) {
    for (const PlacedLine& placed : kept.layout.lines)
      placed.line->lastUsed = std::max(placed.line->lastUsed, kept.layout.lastUsed);
  }
  for (auto it = lines_.begin(); it != lines_.end();) {
    if (idle(it->second.lastUsed)) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = lines_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
