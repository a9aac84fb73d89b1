/*
 * Drives a run frame by frame, from a fixed step when headless or from the platform's measured
 * time. RunLoop feeds Frame directly or through Advance, and Frame takes the scene through its
 * phases in a fixed order. The scene pointer doubles as the sign that a run exists, so calls made
 * between runs do nothing.
 */
#include "engine/core/Application.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/RunReset.h"
#include "engine/core/Time.h"

namespace engine {

Application::Application(ApplicationOptions options) : options_(options), previous_(current_) {
  current_ = this;
}

Application::~Application() {
  EndRun();
  systems_.clear();
  platform_.reset();
  if (current_ == this) current_ = previous_;
}

void Application::BeginRun() {
  if (scene_) EndRun();
  Time::Reset();
  carry_ = 0.0;
  framesRun_ = 0;
  hasFocus_ = true;
  quitDelivered_ = false;
  quitRequested_ = false;
  scene_ = std::make_unique<Scene>();
}

void Application::EndRun() {
  if (!scene_) return;
  scene_->DestroyAll();
  scene_.reset();
  // Systems drop their state only after the scene is gone, so they are still intact while its
  // objects are being destroyed.
  for (auto& s : systems_) s->OnRunEnd();
  RunReset::ResetAll();
}

void Application::Frame(double unscaledDelta) {
  if (!scene_) return;
  if (platform_) platform_->PumpEvents(*this);
  // Event handling receives the application and can end the run, so the scene is checked again.
  if (!scene_) return;
  if (!options_.headless && unscaledDelta > options_.maxFrameDelta) unscaledDelta = options_.maxFrameDelta;
  Time::BeginFrame(unscaledDelta);
  if (options_.headless) Clock::Advance(unscaledDelta);
  scene_->StartPhase();
  scene_->UpdatePhase();
  scene_->Routines().Step();
  for (auto& s : systems_) s->Update();
  scene_->LateUpdatePhase();
  // Destroyed objects are flushed before rendering, after the last phase that could have marked
  // one.
  scene_->FlushDestroyed();
  if (platform_) platform_->Render(*scene_);
  ++framesRun_;
}

void Application::Advance(double seconds) {
  if (seconds <= 0.0) return;
  carry_ += seconds;
  const double step = options_.fixedStep;
  // A hair of tolerance so that 1.0 s at 1/60 s is exactly 60 frames despite rounding.
  auto frames = static_cast<std::int64_t>(std::floor(carry_ / step + 1e-7));
  // At 1/60 s, Advance(0.04) runs 2 frames and carries about 0.0067 s; a following Advance(0.01)
  // completes a third. The tolerance can count a frame a hair early, which leaves the carry just
  // below zero, hence the clamp.
  carry_ -= static_cast<double>(frames) * step;
  if (carry_ < 0.0) carry_ = 0.0;
  for (std::int64_t i = 0; i < frames && scene_; ++i) Frame(step);
}

void Application::SetFocus(bool hasFocus) {
  hasFocus_ = hasFocus;
  if (scene_) scene_->BroadcastFocus(hasFocus);
}

void Application::SetPause(bool paused) {
  if (scene_) scene_->BroadcastPause(paused);
}

void Application::Quit() {
  if (!scene_ || quitDelivered_) return;
  quitDelivered_ = true;
  scene_->BroadcastQuit();
}

void Application::AddSystem(std::unique_ptr<FrameSystem> system) {
  systems_.push_back(std::move(system));
}

void Application::RunLoop(double maxSeconds) {
  if (!platform_) {
    // Headless: as fast as possible, fixed steps.
    if (maxSeconds > 0.0) Advance(maxSeconds);
    Quit();
    return;
  }
  double elapsed = 0.0;
  while (scene_ && !quitRequested_ && (maxSeconds <= 0.0 || elapsed < maxSeconds)) {
    double dt = platform_->WaitNextFrame();
    elapsed += dt;
    Frame(dt);
  }
  Quit();
}

}  // namespace engine
