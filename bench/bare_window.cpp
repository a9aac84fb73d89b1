// The yardstick for the game's window costs: an SDL window as the game opens it (same size, flags and
// renderer), cleared and shown every frame at the game's frame cap with the game's own pacer, and
// nothing else. Whatever pulsegym spends beyond this program is the game's own.
//
//   pulsegym_bare_window [--seconds N]     (default 10; 0 runs until the window is closed)
//
// Prints "timing: first frame after X.XXX s" (program start to the first present) on exit, as
// `pulsegym --timing` does, and exits 0; 1 when no window or renderer can be had.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/FramePacer.h"

namespace {

// The game's first-start window (engine::WindowOptions).
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr double kFramesPerSecond = 60.0;
constexpr double kDefaultSeconds = 10.0;

struct Options {
  double seconds = kDefaultSeconds;
  bool ok = true;
};

Options ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      char* end = nullptr;
      options.seconds = std::strtod(argv[++i], &end);
      if (*end != '\0' || options.seconds < 0.0) options.ok = false;
    } else {
      options.ok = false;
    }
  }
  return options;
}

// Pumps events and shows a cleared frame until `seconds` have passed or the window is closed.
// Returns the time from program start to the first present.
double RunFrames(SDL_Renderer* renderer, double seconds, std::chrono::steady_clock::time_point programStart) {
  engine::FramePacer pacer(kFramesPerSecond);
  double firstFrame = -1.0;
  double elapsed = 0.0;
  bool quit = false;
  while (!quit && (seconds <= 0.0 || elapsed < seconds)) {
    elapsed += pacer.Wait();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) quit = true;
    }
    SDL_SetRenderDrawColor(renderer, 26, 26, 51, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (firstFrame < 0.0) {
      firstFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
    }
  }
  return firstFrame;
}

}  // namespace

int main(int argc, char** argv) {
  const auto programStart = std::chrono::steady_clock::now();
  const Options options = ParseArguments(argc, argv);
  if (!options.ok) {
    std::fputs("usage: pulsegym_bare_window [--seconds N]\n", stderr);
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "pulsegym_bare_window: no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("Pulse Gym (bare window)", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                       kHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "pulsegym_bare_window: no window or renderer: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    std::fprintf(stderr, "pulsegym_bare_window: %dx%d, video %s, renderer %s\n", kWidth, kHeight,
                 SDL_GetCurrentVideoDriver(), info.name);
  }
  const double firstFrame = RunFrames(renderer, options.seconds, programStart);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (firstFrame >= 0.0) {
    std::printf("timing: first frame after %.3f s\n", firstFrame);
  } else {
    std::printf("timing: no frame shown\n");
  }
  return 0;
}
