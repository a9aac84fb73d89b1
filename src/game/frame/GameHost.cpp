#include "game/frame/GameHost.h"

#include <system_error>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/AppEvents.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/SqlitePrefs.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiComponents.h"
#include "game/frame/Launch.h"
#include "game/services/SdkSettings.h"

GameHost::GameHost(GameOptions options) : options_(std::move(options)) {
  engine::Log::SetStderr(options_.logToStderr);
  if (!options_.dataDir.empty()) {
    std::error_code ec;
    if (options_.fresh) {
      for (const char* name :
           {"prefs.db", "prefs.db-wal", "prefs.db-shm", "analytics.jsonl", "pulsegym.log"}) {
        std::filesystem::remove(options_.dataDir / name, ec);
      }
    }
    std::filesystem::create_directories(options_.dataDir, ec);
    if (!engine::Log::OpenFile(options_.dataDir / "pulsegym.log")) {
      engine::Log::Warning("cannot write the log file in " + options_.dataDir.string());
    }
    engine::AppEvents::SetOutputFile(options_.dataDir / "analytics.jsonl");
    // The outside services' own settings (the ad network's key, the store page) live beside the save.
    SdkSettings::LoadFile(options_.dataDir / SdkSettings::kFileName);
  }
  OpenStore();
  // Templates name controls, sprites, cameras, animators, particles and sounds: all must be known
  // before the first template loads.
  engine::RegisterUiComponents();
  engine::RegisterRenderComponents();
  engine::RegisterAnimComponents();
  engine::RegisterAudioComponents();
  engine::ApplicationOptions appOptions;
  appOptions.headless = options_.headless;
  app_ = std::make_unique<engine::Application>(appOptions);
  // Fixed frame order: tweens first, then animators and particles see the values they set.
  engine::TweenSystem::Install(*app_);
  engine::AnimationSystem::Install(*app_);
}

GameHost::~GameHost() {
  Quit();
  app_.reset();
  engine::Prefs::Use(nullptr);
  store_.reset();
  engine::Log::CloseFile();
  if (!options_.dataDir.empty()) engine::AppEvents::SetOutputFile({});
}

void GameHost::OpenStore() {
  if (!options_.dataDir.empty()) {
    store_ = engine::SqlitePrefs::Open(options_.dataDir / "prefs.db");
    if (!store_)
      engine::Log::Error("the save cannot be opened or created; this run keeps its progress in memory only");
  }
  if (!store_) store_ = std::make_unique<engine::MemoryPrefs>();
  engine::Prefs::Use(store_.get());
}

void GameHost::Boot() {
  if (running_) Quit();
  engine::Log::ClearLines();
  app_->BeginRun();
  engine::GameObject* launch = engine::GameObject::Create("Launch");
  launch->AddComponent<Launch>();
  running_ = true;
}

void GameHost::Quit() {
  if (!running_) return;
  app_->Quit();
  app_->EndRun();
  engine::Prefs::Save();
  running_ = false;
}

void GameHost::Restart() {
  Quit();
  Boot();
}

void GameHost::Frames(int count) {
  for (int i = 0; i < count && running_; ++i) app_->Step();
}
