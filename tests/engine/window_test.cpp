#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/WindowRunner.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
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
  // A still square: drawn whole once, then not again; every frame of the loop counts.
  EXPECT_EQ(timing.redrawn.Frames(), timing.frames);
  EXPECT_DOUBLE_EQ(timing.redrawn.WorstPercent(), 100.0);
  EXPECT_LT(timing.redrawn.MeanPercent(), 100.0);
  EXPECT_NE(timing.redrawn.Describe().find(" of 540x960"), std::string::npos);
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

TEST(WindowSizeTest, ARememberedSizeIsReadAndHeldToTheScreen) {
  using engine::WindowRunner;
  const std::pair<int, int> min{270, 480};
  const std::pair<int, int> screen{1280, 1024};
  const struct {
    const char* stored;
    std::optional<std::pair<int, int>> size;
  } cases[] = {
      {"600x900", std::pair{600, 900}},
      {"100x100", std::pair{270, 480}},
      {"5000x9000", std::pair{1280, 1024}},
      {"0x900", std::nullopt},
      {"-600x900", std::nullopt},
      {"600", std::nullopt},
      {"600x", std::nullopt},
      {"x900", std::nullopt},
      {"600x900x3", std::nullopt},
      {"banana", std::nullopt},
      {"", std::nullopt},
      {"99999999999x900", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowRunner::ParseWindowSize(c.stored, min, screen), c.size) << c.stored;
  // A screen smaller than the smallest window still gets a window that fits it.
  EXPECT_EQ(WindowRunner::ParseWindowSize("600x900", min, {200, 300}), (std::pair{200, 300}));
}

std::string LastLogLine() {
  const auto& lines = engine::Log::Lines();
  return lines.empty() ? std::string("(nothing logged)") : lines.back().text;
}

// A real window under a display server: the size it was left at, the keys it hands to the
// interface, and F11.
TEST_F(WindowRunnerTest, ARealWindowRemembersItsSizeAndHandsOnItsKeys) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
  engine::MemoryPrefs prefs;
  engine::Prefs::Use(&prefs);
  engine::Prefs::SetString(engine::SdlPlatform::kWindowSizeKey, "600x700");
  {
    engine::WindowRunner window(*app_);
    ASSERT_TRUE(window.Open(engine::WindowOptions{}));
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window.Window(), &w, &h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 700);

    std::vector<engine::Key> keys;
    engine::EventSystem::Current()->onKey.AddListener([&keys](engine::Key key) { keys.push_back(key); });
    auto push = [&window](SDL_Keycode code, bool repeat) {
      SDL_Event event{};
      event.type = SDL_KEYDOWN;
      event.key.windowID = SDL_GetWindowID(window.Window());
      event.key.keysym.sym = code;
      event.key.repeat = repeat ? 1 : 0;
      SDL_PushEvent(&event);
    };
    // The player drags the window to a new size: it is kept for the next start.
    SDL_SetWindowSize(window.Window(), 500, 800);
    for (int i = 0; i < 10; ++i) {
      SDL_Delay(20);
      window.Platform()->PumpEvents(*app_);
    }
    EXPECT_EQ(engine::Prefs::GetString(engine::SdlPlatform::kWindowSizeKey), "500x800");

    push(SDLK_SPACE, false);
    push(SDLK_SPACE, true);  // a held key is one tap
    push(SDLK_RETURN, false);
    push(SDLK_KP_ENTER, false);
    push(SDLK_F11, false);
    window.Platform()->PumpEvents(*app_);
    EXPECT_EQ(keys, (std::vector<engine::Key>{engine::Key::Space, engine::Key::Enter, engine::Key::Enter}));
    EXPECT_TRUE(window.Platform()->IsFullscreen());
    // Full screen is a state of the moment: the size kept is still the one chosen.
    for (int i = 0; i < 5; ++i) {
      SDL_Delay(20);
      window.Platform()->PumpEvents(*app_);
    }
    EXPECT_EQ(engine::Prefs::GetString(engine::SdlPlatform::kWindowSizeKey), "500x800");
    push(SDLK_F11, false);
    window.Platform()->PumpEvents(*app_);
    EXPECT_FALSE(window.Platform()->IsFullscreen());
  }
  EXPECT_EQ(engine::Prefs::GetString(engine::SdlPlatform::kWindowSizeKey), "500x800");

  // A damaged remembered size opens the first start's window, and says so.
  engine::Prefs::SetString(engine::SdlPlatform::kWindowSizeKey, "banana");
  {
    engine::WindowRunner window(*app_);
    ASSERT_TRUE(window.Open(engine::WindowOptions{})) << LastLogLine();
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window.Window(), &w, &h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
  }
  EXPECT_TRUE(log_.Contains("the remembered window size \"banana\" is no size"));
  engine::Prefs::Use(nullptr);
}

}  // namespace
