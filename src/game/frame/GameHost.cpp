#include "game/frame/GameHost.h"

#include <system_error>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/SqlitePrefs.h"
#include "game/frame/Launch.h"

GameHost::GameHost(GameOptions options) : options_(std::move(options)) {
  engine::Log::SetStderr(options_.logToStderr);
  if (!options_.dataDir.empty()) {
    std::error_code ec;
    if (options_.fresh) {
      for (const char* name : {"prefs.db", "prefs.db-wal", "prefs.db-shm", "analytics.jsonl", "pulsegym.log"}) {
        std::filesystem::remove(options_.dataDir / name, ec);
      }
    }
    std::filesystem::create_directories(options_.dataDir, ec);
    if (!engine::Log::OpenFile(options_.dataDir / "pulsegym.log")) {
      engine::Log::Warning("cannot write the log file in " + options_.dataDir.string());
    }
  }
  OpenStore();
  engine::ApplicationOptions appOptions;
  appOptions.headless = options_.headless;
  app_ = std::make_unique<engine::Application>(appOptions);
}

GameHost::~GameHost() {
  Quit();
  app_.reset();
  engine::Prefs::Use(nullptr);
  store_.reset();
  engine::Log::CloseFile();
}

void GameHost::OpenStore() {
  if (!options_.dataDir.empty()) {
    store_ = engine::SqlitePrefs::Open(options_.dataDir / "prefs.db");
    if (!store_) engine::Log::Error("the save cannot be opened or created; this run keeps its progress in memory only");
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
