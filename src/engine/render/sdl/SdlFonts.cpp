/*
 * Turns a family, style and pixel size into an open SDL_ttf font in two cached steps. FileFor
 * first resolves family and style to a file, then Get opens that file at the wanted size and keeps
 * the handle until destruction. Both caches also remember failures, so a missing face costs one
 * folder search and a file that will not open is tried once per size.
 */
#include "engine/render/sdl/SdlFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kDefaultFamily = "DejaVuSans";
constexpr const char* kDefaultFolder = "/usr/share/fonts/truetype/dejavu";

std::string FileName(const std::string& family, FontStyle style) {
  return family + (style == FontStyle::Bold ? "-Bold.ttf" : ".ttf");
}

}  // namespace

SdlFonts::SdlFonts() {
  if (TTF_Init() != 0) {
    Log::Warning(std::string("fonts unavailable, text will not be drawn: ") + TTF_GetError());
    warned_ = true;
    return;
  }
  ready_ = true;
}

SdlFonts::~SdlFonts() {
  // Fonts must be closed while SDL_ttf is still initialised, so this comes before TTF_Quit. Null
  // entries are failed opens.
  for (auto& [key, font] : open_) {
    if (font) TTF_CloseFont(font);
  }
  open_.clear();
  if (ready_) TTF_Quit();
}

std::filesystem::path SdlFonts::Search(const std::string& fileName) {
  std::vector<std::filesystem::path> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME"); home && *home) {
    roots.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    roots.emplace_back(std::filesystem::path(home) / ".fonts");
  }
  for (const auto& root : roots) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) continue;
    auto it = std::filesystem::recursive_directory_iterator(
        root, std::filesystem::directory_options::skip_permission_denied, ec);
    // An error while walking ends this root only; the next root is still searched.
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename() == fileName && it->is_regular_file(ec)) return it->path();
    }
  }
  return {};
}

std::filesystem::path SdlFonts::FileFor(const std::string& family, FontStyle style) {
  const std::string name = family.empty() ? kDefaultFamily : family;
  const auto key = std::make_pair(name, style);
  if (auto it = files_.find(key); it != files_.end()) return it->second;

  std::filesystem::path found;
  std::error_code ec;
  const std::filesystem::path usual = std::filesystem::path(kDefaultFolder) / FileName(name, style);
  if (std::filesystem::is_regular_file(usual, ec)) found = usual;
  if (found.empty()) found = Search(FileName(name, style));
  // A missing bold face falls back to the regular one, a missing family to the default.
  if (found.empty() && style == FontStyle::Bold) found = FileFor(name, FontStyle::Normal);
  if (found.empty() && name != kDefaultFamily) found = FileFor(kDefaultFamily, style);
  // An empty result is stored too, so a font installed later is not noticed by this object.
  files_[key] = found;
  return found;
}

TTF_Font* SdlFonts::Get(const std::string& family, FontStyle style, int pixelSize) {
  if (!ready_ || pixelSize <= 0) return nullptr;
  const std::filesystem::path file = FileFor(family, style);
  if (file.empty()) {
    if (!warned_) Log::Warning("no font found (looked for DejaVuSans.ttf): text will not be drawn");
    warned_ = true;
    return nullptr;
  }
  // Keyed by resolved file, so families that fall back to the same file share one handle per size.
  const auto key = std::make_tuple(file.string(), pixelSize);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font) Log::Warning("font " + file.string() + " could not be opened: " + TTF_GetError());
  open_[key] = font;
  return font;
}

}  // namespace engine
