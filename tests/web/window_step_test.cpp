// The frame-by-frame entry a browser page drives the game through (one call per animation frame),
// checked off screen against what the desktop loop does.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/WindowRunner.h"

namespace {

class CountFrames final : public engine::Component {
 public:
  int quitAfter = 0;
  int updates = 0;
  int quits = 0;
  void Update() override {
    if (++updates == quitAfter) engine::Application::Current()->RequestQuit();
  }
  void OnApplicationQuit() override { ++quits; }
};

class WindowStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ApplicationOptions options;
    options.headless = false;
    app_ = std::make_unique<engine::Application>(options);
    app_->BeginRun();
    counter_ = engine::GameObject::Create("Counter")->AddComponent<CountFrames>();
  }

  engine::LogCapture log_;
  std::unique_ptr<engine::Application> app_;
  CountFrames* counter_ = nullptr;
};

TEST_F(WindowStepTest, EachStepIsOneDrawnFrameUntilQuitIsRequestedThenTheQuitHooksRunOnce) {
  counter_->quitAfter = 3;
  engine::WindowRunner window(*app_);
  engine::WindowOptions options;
  options.offscreen = true;
  options.framesPerSecond = 1000;  // paced by the caller, as a page is by the browser
  ASSERT_TRUE(window.Open(options));

  EXPECT_TRUE(window.Step());
  EXPECT_EQ(counter_->updates, 1);
  EXPECT_EQ(window.Platform()->FramesDrawn(), 1);
  EXPECT_GE(window.Timing().firstFrameSeconds, 0.0);
  EXPECT_TRUE(window.Step());
  EXPECT_TRUE(window.Step());  // the third frame asks to quit: it still runs to its end
  EXPECT_EQ(counter_->updates, 3);
  EXPECT_EQ(counter_->quits, 0);

  EXPECT_FALSE(window.Step());
  EXPECT_EQ(counter_->updates, 3);
  EXPECT_EQ(counter_->quits, 1);
  EXPECT_FALSE(window.Step());
  EXPECT_EQ(counter_->quits, 1);
  EXPECT_EQ(window.Timing().frames, 3);
}

TEST_F(WindowStepTest, NothingRunsWithoutAnOpenWindowOrARun) {
  engine::WindowRunner closed(*app_);
  EXPECT_FALSE(closed.Step());
  EXPECT_EQ(counter_->updates, 0);

  engine::WindowRunner window(*app_);
  engine::WindowOptions options;
  options.offscreen = true;
  ASSERT_TRUE(window.Open(options));
  app_->EndRun();
  EXPECT_FALSE(window.Step());
}

}  // namespace
