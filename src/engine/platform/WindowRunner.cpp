#include "engine/platform/WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/prefs/PrefsStore.h"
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

// Smallest window worth remembering: below it the interface is unreadable.
constexpr std::pair<int, int> kMinWindow{270, 480};

std::optional<int> ParseDimension(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The size the player left the window at, if it still fits the screen the window opens on.
std::pair<int, int> RememberedSize(int width, int height) {
  if (!Prefs::HasStore() || !Prefs::HasKey(SdlPlatform::kWindowSizeKey)) return {width, height};
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    usable = {0, 0, 16384, 16384};
  }
  const std::string stored = Prefs::GetString(SdlPlatform::kWindowSizeKey);
  const auto size = WindowRunner::ParseWindowSize(stored, kMinWindow, {usable.w, usable.h});
  if (!size) {
    Log::Warning("the remembered window size \"" + stored + "\" is no size; the window opens at " +
                 std::to_string(width) + "x" + std::to_string(height));
    return {width, height};
  }
  return *size;
}

}  // namespace

std::optional<std::pair<int, int>> WindowRunner::ParseWindowSize(const std::string& stored,
                                                                 std::pair<int, int> min,
                                                                 std::pair<int, int> max) {
  const std::size_t x = stored.find('x');
  if (x == std::string::npos) return std::nullopt;
  const std::string_view text = stored;
  const std::optional<int> w = ParseDimension(text.substr(0, x));
  const std::optional<int> h = ParseDimension(text.substr(x + 1));
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  // A screen smaller than the smallest window still gets a window that fits it.
  const int maxW = std::max(max.first, 1);
  const int maxH = std::max(max.second, 1);
  return std::pair<int, int>{std::clamp(*w, std::min(min.first, maxW), maxW),
                             std::clamp(*h, std::min(min.second, maxH), maxH)};
}

WindowRunner::WindowRunner(Application& app) : app_(app) {}

WindowRunner::~WindowRunner() {
  Close();
}

// A display server that is slow to answer (a busy machine, a session still starting) makes SDL fall
// back to a driver that shows nothing; asking again a moment later usually reaches it.
bool WindowRunner::StartVideo() {
  constexpr int kTries = 3;
  for (int attempt = 1;; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(std::string("no display for the game window: ") + SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    if (HasRealDisplay() || attempt == kTries) return true;
    Log::Warning(std::string("the display did not answer (SDL chose its \"") + SDL_GetCurrentVideoDriver() +
                 "\" video driver); asking again");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
    SDL_Delay(100);
  }
}

bool WindowRunner::Open(const WindowOptions& options) {
  if (IsOpen()) return true;
  int width = options.width > 0 ? options.width : 540;
  int height = options.height > 0 ? options.height : 960;
  std::unique_ptr<SdlRenderer> renderer;
  if (options.offscreen) {
    renderer = SdlRenderer::Offscreen(width, height);
    if (!renderer) return false;
  } else {
    // An idle game is watched more than touched: the screen stays awake, and a click on an unfocused
    // window counts as a tap.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!StartVideo()) return false;
    if (!HasRealDisplay()) {
      Log::Error(std::string("no display for the game window (SDL found only its \"") +
                 SDL_GetCurrentVideoDriver() + "\" video driver)");
      Close();
      return false;
    }
    controllersStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (options.rememberSize) std::tie(width, height) = RememberedSize(width, height);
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

bool WindowRunner::Step() {
  if (!IsOpen() || !app_.HasRun()) return false;
  if (app_.QuitRequested()) {
    app_.Quit();
    return false;
  }
  app_.Frame(platform_->WaitNextFrame());
  return true;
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
