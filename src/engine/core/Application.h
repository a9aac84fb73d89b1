#pragma once

#include <memory>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

class Application;

// Per-frame engine services that sit beside the components (tweens, animators, particles).
// They live as long as the application and are told when a run ends so they drop its state.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void Update() = 0;
  virtual void OnRunEnd() {}
};

// What a window or a headless host provides: events in, pixels out, and frame pacing.
class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;
  // Delivers pending window and input events (focus, pause, quit, pointer) to the application.
  virtual void PumpEvents(Application& /*app*/) {}
  virtual void Render(Scene& /*scene*/) {}
  // Waits so that frames keep their pace; returns the seconds since the previous frame.
  virtual double WaitNextFrame() = 0;
};

struct ApplicationOptions {
  bool headless = true;
  // Headless frames are exactly this long; the wall clock moves with them.
  double fixedStep = 1.0 / 60.0;
  // A stalled window frame counts as at most this long, so timers do not jump.
  double maxFrameDelta = 0.25;
};

// The frame loop of a run: one scene, its components, routines and systems.
// A run can be ended and a new one begun in the same process (EndRun, BeginRun).
class Application {
 public:
  explicit Application(ApplicationOptions options = {});
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* Current() { return current_; }
  const ApplicationOptions& Options() const { return options_; }
  bool IsHeadless() const { return options_.headless; }

  // A fresh scene and game time at zero.
  void BeginRun();
  // Destroys the scene (every OnDisable/OnDestroy runs), then clears every registered run state.
  void EndRun();
  bool HasRun() const { return scene_ != nullptr; }
  Scene& GetScene() { return *scene_; }

  // One frame of the given real duration.
  void Frame(double unscaledDelta);
  // One headless frame of the fixed step.
  void Step() { Frame(options_.fixedStep); }
  // Headless: runs as many fixed-step frames as `seconds` covers, carrying the remainder.
  void Advance(double seconds);
  std::int64_t FramesRun() const { return framesRun_; }

  // Application notifications, delivered to every active component's hook.
  void SetFocus(bool hasFocus);
  bool HasFocus() const { return hasFocus_; }
  void SetPause(bool paused);
  // Delivers OnApplicationQuit once per run.
  void Quit();
  bool HasQuit() const { return quitDelivered_; }
  // Asks the window loop to quit at the end of this frame.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  void AddSystem(std::unique_ptr<FrameSystem> system);
  template <typename T>
  T* GetSystem() const {
    for (const auto& s : systems_) {
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    }
    return nullptr;
  }
  void SetPlatform(std::unique_ptr<PlatformBackend> platform) { platform_ = std::move(platform); }
  PlatformBackend* Platform() const { return platform_.get(); }

  // Paces frames with the platform until quit is requested or maxSeconds of game time passed
  // (0: no limit). Delivers Quit before returning.
  void RunLoop(double maxSeconds);

 private:
  ApplicationOptions options_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<FrameSystem>> systems_;
  std::unique_ptr<PlatformBackend> platform_;
  double carry_ = 0.0;
  std::int64_t framesRun_ = 0;
  bool hasFocus_ = true;
  bool quitDelivered_ = false;
  bool quitRequested_ = false;
  Application* previous_ = nullptr;
  static inline Application* current_ = nullptr;
};

}  // namespace engine
