#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Rendered lines of text for one SDL renderer, kept per (face and size, text). Glyphs are white;
// the colour is applied when drawing, so one texture serves every colour of a line. Lines unused
// for a moment (a counter that changes every frame leaves many behind) are dropped.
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
    std::int64_t lastUsed = 0;
  };

  explicit SdlTextCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~SdlTextCache();
  SdlTextCache(const SdlTextCache&) = delete;
  SdlTextCache& operator=(const SdlTextCache&) = delete;

  // Valid until the next EndFrame. None when the line cannot be rendered (or is empty).
  const Line* Get(TTF_Font* font, const std::string& text);
  void EndFrame();
  void Clear();
  std::size_t LineCount() const { return lines_.size(); }

 private:
  SDL_Renderer* renderer_;
  std::map<std::pair<TTF_Font*, std::string>, Line> lines_;
  std::int64_t frame_ = 0;
};

}  // namespace engine
