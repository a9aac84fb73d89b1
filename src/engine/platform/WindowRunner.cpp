#include "engine/platform/WindowRunner.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {

// Without a display server SDL falls back to drivers that show nothing to anybody; a window there
// would run unseen until killed. They are taken only when asked for by name (SDL_VIDEODRIVER).
bool HasRealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && name == asked;
}

}  // namespace

WindowRunner::WindowRunner(Application& app) : app_(app) {}

WindowRunner::~WindowRunner() {
  Close();
}

bool WindowRunner::Open(const WindowOptions& options) {
  if (IsOpen()) return true;
  const int width = options.width > 0 ? options.width : 540;
  const int height = options.height > 0 ? options.height : 960;
  std::unique_ptr<SdlRenderer> renderer;
  if (options.offscreen) {
    renderer = SdlRenderer::Offscreen(width, height);
    if (!renderer) return false;
  } else {
    // A phone game keeps the screen awake and takes a click on an unfocused window as a tap.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(std::string("no display for the game window: ") + SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    if (!HasRealDisplay()) {
      Log::Error(std::string("no display for the game window (SDL found only its \"") +
                 SDL_GetCurrentVideoDriver() + "\" video driver)");
      Close();
      return false;
    }
    controllersStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!window_) {
      Log::Error(std::string("the game window could not be opened: ") + SDL_GetError());
      Close();
      return false;
    }
    SDL_DisableScreenSaver();
    renderer = SdlRenderer::ForWindow(window_, options.vsync);
    if (!renderer) {
      Close();
      return false;
    }
  }
  const std::string driver = options.offscreen ? "memory" : SDL_GetCurrentVideoDriver();
  Log::Info(std::string(options.offscreen ? "off-screen" : "window") + " " + std::to_string(width) + "x" +
            std::to_string(height) + ", video " + driver + ", renderer " + renderer->BackendName());
  auto platform = std::make_unique<SdlPlatform>(window_, std::move(renderer), options.programStart,
                                                options.framesPerSecond);
  platform_ = platform.get();
  app_.SetPlatform(std::move(platform));
  EventSystem::Install(app_);
  return true;
}

FrameTiming WindowRunner::Run(double seconds) {
  if (!IsOpen()) {
    Log::Error("the game window is not open");
    return {};
  }
  app_.RunLoop(seconds > 0.0 ? seconds : 0.0);
  return Timing();
}

FrameTiming WindowRunner::Timing() const {
  return platform_ ? platform_->Timing() : FrameTiming{};
}

bool WindowRunner::SaveScreenshot(const std::filesystem::path& path) {
  if (!platform_) {
    Log::Error("screenshot not taken, the game window is not open: " + path.string());
    return false;
  }
  return platform_->SaveScreenshot(path);
}

void WindowRunner::Close() {
  if (platform_ && app_.Platform() == platform_) app_.SetPlatform(nullptr);
  platform_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  controllersStarted_ = false;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

}  // namespace engine
