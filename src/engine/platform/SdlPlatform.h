#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Math.h"
#include "engine/platform/FramePacer.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ScreenComposer.h"

struct SDL_Window;
union SDL_Event;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;

namespace engine {

// The application's window backend over SDL (or, without a window, an off-screen surface):
//   events:  mouse and touch as one pointer, the wheel, Escape as the back button, Space and Enter
//            as keys for the interface, F11 full screen on and off, focus gained/lost ->
//            Application::SetFocus, minimise/restore -> SetPause, close -> RequestQuit;
//   size:    the window's size, whenever the player changes it (full screen and maximised aside),
//            goes to the stored settings under kWindowSizeKey, for the next start;
//   drawing: the world and the interface composed each frame; a frame identical to the one on
//            screen is not drawn again, and nothing is drawn while minimised;
//   pacing:  its own frame cap (60 per second by default).
// The window stays owned by whoever opened it (WindowRunner) and must outlive this backend.
class SdlPlatform final : public PlatformBackend {
 public:
  using Clock = std::chrono::steady_clock;
  // "WIDTHxHEIGHT" in points, e.g. "540x960".
  static constexpr const char* kWindowSizeKey = "WindowSize";

  SdlPlatform(SDL_Window* window, std::unique_ptr<Renderer> renderer, Clock::time_point programStart,
              double framesPerSecond = 60.0);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  void PumpEvents(Application& app) override;
  void Render(Scene& scene) override;
  double WaitNextFrame() override;

  Renderer& GetRenderer() { return *renderer_; }
  FrameTiming Timing() const { return timer_.Result(); }
  std::int64_t FramesDrawn() const { return framesDrawn_; }
  bool SaveScreenshot(const std::filesystem::path& path) { return renderer_->SaveScreenshot(path); }

  // A window point (in window coordinates) in reference pixels.
  Vec2 WindowToReference(float x, float y) const;
  void ToggleFullscreen();
  bool IsFullscreen() const;

 private:
  void HandleEvent(const SDL_Event& event, Application& app);
  void HandleWindowEvent(const SDL_Event& event, Application& app);
  void HandleKey(const SDL_Event& event);
  void RememberWindowSize();
  void OpenController(int index);
  void CloseController();

  SDL_Window* window_;
  std::unique_ptr<Renderer> renderer_;
  FramePacer pacer_;
  FrameTimer timer_;
  Clock::time_point workStart_{};
  bool working_ = false;
  ScreenComposer composer_;
  DrawList list_;
  std::uint64_t shownDigest_ = 0;
  bool shown_ = false;
  bool needsRedraw_ = true;
  bool minimized_ = false;
  std::int64_t framesDrawn_ = 0;
  SDL_GameController* controller_ = nullptr;
};

}  // namespace engine
