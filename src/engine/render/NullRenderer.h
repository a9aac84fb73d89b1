#pragma once

#include <cstdint>

#include "engine/render/Renderer.h"

namespace engine {

// Draws nothing. Headless runs and tests use it; it counts what it was given so a test can see
// that a frame was produced.
class NullRenderer final : public Renderer {
 public:
  void Draw(const DrawList& list) override;
  void Present() override { ++presented_; }
  bool SaveScreenshot(const std::filesystem::path& path) override;
  Letterbox CurrentLetterbox() const override { return Letterbox::Fit(1080, 1920); }

  std::int64_t FramesDrawn() const { return drawn_; }
  std::int64_t FramesPresented() const { return presented_; }
  std::size_t LastCommandCount() const { return lastCommands_; }

 private:
  std::int64_t drawn_ = 0;
  std::int64_t presented_ = 0;
  std::size_t lastCommands_ = 0;
};

}  // namespace engine
