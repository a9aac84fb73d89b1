#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/WindowRunner.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRoot.h"

namespace {

namespace fs = std::filesystem;

// Asks the loop to stop after some frames, as the window's close button would.
class QuitAfter final : public engine::Component {
 public:
  int frames = 0;
  int seen = 0;
  bool quitHeard = false;
  void Update() override {
    if (++seen == frames) engine::Application::Current()->RequestQuit();
  }
  void OnApplicationQuit() override { quitHeard = true; }
};

class WindowRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ApplicationOptions options;
    options.headless = false;
    app_ = std::make_unique<engine::Application>(options);
    app_->BeginRun();
    shot_ = fs::temp_directory_path() / ("pulsegym-window-" + std::to_string(::getpid()) + ".png");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove(shot_, ec);
  }

  // A red square in the middle of a blue screen.
  void ShowSquare() {
    auto* canvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal)->transform();
    engine::GameObject* back = engine::GameObject::Create("Back", canvas);
    back->transform()->anchorMin = {0, 0};
    back->transform()->anchorMax = {1, 1};
    back->transform()->sizeDelta = {0, 0};
    back->AddComponent<engine::Image>()->color = {0.1f, 0.2f, 0.8f, 1};
    engine::GameObject* square = engine::GameObject::Create("Square", canvas);
    square->transform()->sizeDelta = {400, 400};
    square->AddComponent<engine::Image>()->color = {0.9f, 0.1f, 0.1f, 1};
  }

  static void ExpectSquareOnBlue(const engine::Pixels& p) {
    ASSERT_FALSE(p.Empty());
    const auto centre = p.At(p.width / 2, p.height / 2);
    const auto corner = p.At(p.width / 10, p.height / 10);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.b, 60);
    EXPECT_GT(corner.b, 170);
    EXPECT_LT(corner.r, 60);
  }

  engine::LogCapture log_;
  std::unique_ptr<engine::Application> app_;
  fs::path shot_;
};

TEST_F(WindowRunnerTest, OffScreenRunIsPacedBoundedTimedAndSavesItsLastFrame) {
  ShowSquare();
  engine::WindowRunner window(*app_);
  engine::WindowOptions options;
  options.offscreen = true;
  ASSERT_TRUE(window.Open(options));
  const auto start = std::chrono::steady_clock::now();
  const engine::FrameTiming timing = window.Run(0.5);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Paced at 60 a second, not as fast as the machine allows (a busy machine runs fewer).
  EXPECT_GE(took, 0.45);
  EXPECT_LT(took, 10.0);
  EXPECT_GE(timing.frames, 2);
  EXPECT_LE(timing.frames, 40);
  EXPECT_GE(timing.firstFrameSeconds, 0.0);
  EXPECT_GT(timing.worstFrameMs, 0.0);
  EXPECT_GE(timing.worstFrameMs, timing.meanFrameMs);
  EXPECT_NE(timing.Describe().find("first frame after"), std::string::npos);
  EXPECT_TRUE(app_->HasQuit());

  ASSERT_TRUE(window.SaveScreenshot(shot_));
  const engine::Pixels png = engine::Screenshot::ReadPng(shot_);
  EXPECT_EQ(png.width, 540);
  EXPECT_EQ(png.height, 960);
  ExpectSquareOnBlue(png);
}

TEST_F(WindowRunnerTest, AQuitRequestEndsTheRunAtTheEndOfThatFrame) {
  auto* quitter = engine::GameObject::Create("Quitter")->AddComponent<QuitAfter>();
  quitter->frames = 5;
  engine::WindowRunner window(*app_);
  engine::WindowOptions options;
  options.offscreen = true;
  options.framesPerSecond = 240;
  ASSERT_TRUE(window.Open(options));
  window.Run(30.0);
  EXPECT_EQ(quitter->seen, 5);
  EXPECT_TRUE(quitter->quitHeard);
}

TEST(FramePacerTest, WaitsOutEachFrameAndDoesNotRushAfterAStall) {
  engine::FramePacer pacer(100.0);
  pacer.Wait();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) pacer.Wait();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(took, 0.095);
  // A long stall, then the next frame comes a full period later rather than at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  pacer.Wait();
  const auto afterStall = std::chrono::steady_clock::now();
  pacer.Wait();
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - afterStall).count(), 0.008);
}

// Only where a display server runs (for example under xvfb-run); the off-screen test above covers
// the same drawing without one.
TEST_F(WindowRunnerTest, ARealWindowDrawsTheScreen) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
  ShowSquare();
  engine::WindowRunner window(*app_);
  engine::WindowOptions options;
  ASSERT_TRUE(window.Open(options));
  const engine::FrameTiming timing = window.Run(0.3);
  EXPECT_GE(timing.firstFrameSeconds, 0.0);
  ASSERT_TRUE(window.SaveScreenshot(shot_));
  ExpectSquareOnBlue(engine::Screenshot::ReadPng(shot_));
}

}  // namespace
