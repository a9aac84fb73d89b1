// Lays PNG pictures out on one sheet, scaled to one width, a given number to a row, each with its
// file name underneath: how docs/popups-sheet.png is put together from the screenshots.
//
//   contact_sheet OUT.png COLUMNS WIDTH IN.png...
//
// Built and run by docs/screenshots.sh (needs SDL2, SDL2_image and SDL2_ttf, which the game needs
// too). The labels use DejaVu Sans when it is installed and are left out otherwise.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Space in pixels around the sheet's edge and between neighbouring cells.
constexpr int kGap = 24;
constexpr int kLabelHeight = 44;
constexpr int kFontSize = 26;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Picture {
  // The file name without folder or extension.
  std::string label;
  // Owned by main, which frees it as soon as the picture is on the sheet.
  SDL_Surface* surface = nullptr;
};

int Usage() {
  std::fprintf(stderr, "usage: contact_sheet OUT.png COLUMNS WIDTH IN.png...\n");
  return 2;
}

// Centres the text in its strip: a 200-pixel line under a 300-pixel picture starts 50 pixels in. A
// line wider than the picture starts at its left edge and runs over to the right. Without a font
// nothing is drawn.
void DrawLabel(TTF_Font* font, SDL_Surface* sheet, const std::string& text, int x, int y, int width) {
  if (!font) return;
  SDL_Surface* line = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{46, 58, 89, 255});
  if (!line) return;
  SDL_Rect where{x + std::max(0, (width - line->w) / 2), y + (kLabelHeight - line->h) / 2, line->w, line->h};
  SDL_BlitSurface(line, nullptr, sheet, &where);
  SDL_FreeSurface(line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  const std::string out = argv[1];
  const int columns = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]);
  // atoi gives 0 for text that is no number, so this also catches such arguments, before `columns`
  // is used as a divisor.
  if (columns <= 0 || width <= 0) return Usage();
  if (IMG_Init(IMG_INIT_PNG) == 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "contact_sheet: SDL_image or SDL_ttf did not start: %s\n", SDL_GetError());
    return 1;
  }
  TTF_Font* font = std::filesystem::exists(kFont) ? TTF_OpenFont(kFont, kFontSize) : nullptr;

  std::vector<Picture> pictures;
  int cellHeight = 0;
  for (int i = 4; i < argc; ++i) {
    SDL_Surface* loaded = IMG_Load(argv[i]);
    if (!loaded) {
      std::fprintf(stderr, "contact_sheet: %s could not be read: %s\n", argv[i], IMG_GetError());
      return 1;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return 1;
    // Every cell is as tall as the tallest scaled picture. At width 400, an 800 by 600 picture
    // needs 600 * 400 / 800 = 300 pixels.
    cellHeight = std::max(cellHeight, rgba->h * width / std::max(1, rgba->w));
    pictures.push_back({std::filesystem::path(argv[i]).stem().string(), rgba});
  }

  const int count = static_cast<int>(pictures.size());
  // Rounds up so that a partly filled last row counts: 7 pictures in 3 columns give 9 / 3 = 3
  // rows.
  const int rows = (count + columns - 1) / columns;
  // With fewer pictures than columns the sheet shrinks to fit: two pictures of width 400 need 24 +
  // 2 * 424 = 872 pixels.
  const int used = std::min(columns, count);
  const int sheetWidth = kGap + used * (width + kGap);
  const int sheetHeight = kGap + rows * (cellHeight + kLabelHeight + kGap);
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, sheetWidth, sheetHeight, 32, SDL_PIXELFORMAT_RGBA32);
  if (!sheet) return 1;
  SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 232, 236, 244, 255));

  for (int i = 0; i < count; ++i) {
    const int x = kGap + (i % columns) * (width + kGap);
    const int y = kGap + (i / columns) * (cellHeight + kLabelHeight + kGap);
    SDL_Surface* picture = pictures[static_cast<std::size_t>(i)].surface;
    // Uses the same height formula as the loading loop, so no picture outgrows its cell. Shorter
    // ones sit at the top, while labels start at `cellHeight` and line up across the row.
    SDL_Rect where{x, y, width, picture->h * width / std::max(1, picture->w)};
    SDL_BlitScaled(picture, nullptr, sheet, &where);
    DrawLabel(font, sheet, pictures[static_cast<std::size_t>(i)].label, x, y + cellHeight, width);
    SDL_FreeSurface(picture);
  }

  // The result is kept so that the clean-up runs whether or not saving worked.
  const int saved = IMG_SavePNG(sheet, out.c_str());
  SDL_FreeSurface(sheet);
  if (font) TTF_CloseFont(font);
  TTF_Quit();
  IMG_Quit();
  if (saved != 0) {
    std::fprintf(stderr, "contact_sheet: %s could not be written: %s\n", out.c_str(), IMG_GetError());
    return 1;
  }
  std::printf("%s: %d pictures\n", out.c_str(), count);
  return 0;
}
