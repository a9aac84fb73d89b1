#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/platform/FramePacer.h"

struct SDL_Window;

namespace engine {

class SdlPlatform;

struct WindowOptions {
  // Render into memory with the software renderer; no display is needed.
  bool offscreen = false;
  // Window size in points (or the off-screen surface in pixels).
  int width = 540;
  int height = 960;
  // A real window opens at the size the player left it at last time (kept in the stored settings),
  // when there is one that fits the screen; the size above is the first start's.
  bool rememberSize = true;
  std::string title = "Pulse Gym";
  double framesPerSecond = 60.0;
  bool vsync = false;
  // When the program started, for the time to the first frame; take it first thing in main.
  std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();
};

// Plays an application in a window. Open creates the window (or the off-screen surface), installs
// the SDL platform backend and an event system into the application; Run drives the frame loop.
// The runner must outlive every frame it runs; destroying it takes the backend out of the
// application and closes the window.
//
//   engine::WindowRunner window(host.App());
//   if (!window.Open(options)) return 1;       // no display: logged
//   host.Boot();
//   engine::FrameTiming timing = window.Run(seconds);   // 0: until the window is closed
class WindowRunner {
 public:
  explicit WindowRunner(Application& app);
  ~WindowRunner();
  WindowRunner(const WindowRunner&) = delete;
  WindowRunner& operator=(const WindowRunner&) = delete;

  // False, with the reason logged, when no display or no renderer can be had.
  bool Open(const WindowOptions& options);
  bool IsOpen() const { return platform_ != nullptr; }

  // Runs frames, paced, until quit is requested (window closed, Application::RequestQuit) or
  // `seconds` of run time have passed (0: no limit). The application's quit hooks run before it
  // returns. Returns the timing of the frames run so far.
  FrameTiming Run(double seconds);
  // One paced frame, for a host whose own loop calls it (a browser page, once per animation frame)
  // instead of Run. False, with the application's quit hooks run, once quit has been requested.
  bool Step();
  FrameTiming Timing() const;
  // The last frame drawn, as PNG.
  bool SaveScreenshot(const std::filesystem::path& path);
  SdlPlatform* Platform() const { return platform_; }
  // The SDL window; none off screen or before Open.
  SDL_Window* Window() const { return window_; }

  // The remembered window size from `stored` ("WIDTHxHEIGHT"), held within `min` and `max`; none
  // when the text is no size at all.
  static std::optional<std::pair<int, int>> ParseWindowSize(const std::string& stored,
                                                            std::pair<int, int> min, std::pair<int, int> max);

 private:
  bool StartVideo();
  void Close();

  Application& app_;
  SDL_Window* window_ = nullptr;
  SdlPlatform* platform_ = nullptr;  // owned by the application
  bool videoStarted_ = false;
  bool controllersStarted_ = false;
};

}  // namespace engine
