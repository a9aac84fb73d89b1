#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/DamageTracker.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Rendered lines of text for one SDL renderer, kept per (face and size, text). Glyphs are white;
// the colour is applied when drawing, so one texture serves every colour of a line. Lines unused
// for a moment (a counter that changes every frame leaves many behind) are dropped.
//
// Beside the lines it keeps layouts: where a text box's lines went, by a key that holds all that
// decides it (the text, its face, box and alignment, the letterbox). Breaking and measuring the
// texts of a screen costs more than drawing the few that changed, so a text that stays as it was
// is laid out once. Every text of every frame is looked up: by a hash of the key's fields, and
// first where the same text was found the frame before.
class SdlTextCache {
 public:
  struct Line {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // Where the glyphs put ink, in the line's own pixels (x, y = top-left); empty for blanks.
    int inkX = 0;
    int inkY = 0;
    int inkWidth = 0;
    int inkHeight = 0;
    // When a frame last asked for it; a layout that holds it keeps it in use as long as itself.
    mutable std::int64_t lastUsed = 0;
  };

  // A line as a layout placed it (output pixels).
  struct PlacedLine {
    const Line* line = nullptr;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
  };
  struct Layout {
    std::vector<PlacedLine> lines;
    PixelBox bounds;  // every pixel the lines (and their outline) can touch
    std::int64_t lastUsed = 0;
  };

  // Everything that decides a layout: the numbers of the run and of the letterbox (by their bits),
  // the face and the text. It views the run's strings; the cache keeps copies.
  using KeyNumbers = std::array<std::uint32_t, 20>;
  struct LayoutKey {
    KeyNumbers numbers{};
    std::string_view font;
    std::string_view text;
  };
  static std::uint64_t Hash(const LayoutKey& key);

  explicit SdlTextCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~SdlTextCache();
  SdlTextCache(const SdlTextCache&) = delete;
  SdlTextCache& operator=(const SdlTextCache&) = delete;

  // Valid until the next EndFrame. None when the line cannot be rendered (or is empty).
  const Line* Get(TTF_Font* font, const std::string& text);
  // The layout kept for `key`, with its lines kept as well; none when there is none. Valid until the
  // next EndFrame. `hash` is Hash(key), worked out once for both calls; keys that share one are told
  // apart by their fields. `slot` is the text's place in the frame: most texts stay as they were
  // from one frame to the next, so what a slot found the frame before is looked at first.
  const Layout* FindLayout(std::size_t slot, const LayoutKey& key, std::uint64_t hash);
  // Keeps a layout made of lines this frame got, for a key FindLayout did not find.
  const Layout* StoreLayout(std::size_t slot, const LayoutKey& key, std::uint64_t hash, Layout layout);
  void EndFrame();
  void Clear();
  std::size_t LineCount() const { return lines_.size(); }
  std::size_t LayoutCount() const { return layouts_.size(); }

 private:
  // Drops what has not been used for a while: layouts with the lines, so that none is left
  // pointing at a line dropped.
  void DropIdle();

  struct KeptLayout {
    KeyNumbers numbers;
    std::string font;
    std::string text;
    Layout layout;
    bool Holds(const LayoutKey& key) const {
      return numbers == key.numbers && font == key.font && text == key.text;
    }
  };

  // Notes that `slot` found `kept` this frame.
  const Layout* Remember(std::size_t slot, std::uint64_t hash, KeptLayout& kept);

  SDL_Renderer* renderer_;
  std::map<std::pair<TTF_Font*, std::string>, Line> lines_;
  std::unordered_multimap<std::uint64_t, KeptLayout> layouts_;
  // What each slot found last; none once that layout was dropped.
  struct Recent {
    std::uint64_t hash = 0;
    KeptLayout* kept = nullptr;
  };
  std::vector<Recent> recent_;
  std::int64_t frame_ = 0;
};

}  // namespace engine
