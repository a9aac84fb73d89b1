#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "engine/render/DrawList.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Font faces by family, style and pixel size over SDL_ttf. The default face is DejaVu Sans from
// the system's font packages, looked for at its usual place and then in the font folders. Without
// any font, Get returns none and one warning says text will not be drawn.
class SdlFonts {
 public:
  SdlFonts();
  ~SdlFonts();
  SdlFonts(const SdlFonts&) = delete;
  SdlFonts& operator=(const SdlFonts&) = delete;

  // Valid until the fonts are destroyed.
  TTF_Font* Get(const std::string& family, FontStyle style, int pixelSize);
  // The file a family and style resolve to; empty when none.
  std::filesystem::path FileFor(const std::string& family, FontStyle style);

  // Where a face is looked for when it is not at its usual place.
  static std::filesystem::path Search(const std::string& fileName);

 private:
  bool ready_ = false;
  bool warned_ = false;
  std::map<std::pair<std::string, FontStyle>, std::filesystem::path> files_;
  std::map<std::tuple<std::string, int>, TTF_Font*> open_;
};

}  // namespace engine
