/*
 * Owns what outlives a single run: the log, the preference store and the application. Boot starts
 * a run from one object carrying Launch, Frames steps it, and Quit ends it and saves; Restart does
 * both on the same store, so progress carries over. running_ ties these together, making Quit
 * harmless when no run is active.
 */
#include "game/frame/GameHost.h"

#include <string>
#include <system_error>
#include <vector>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Clock.h"
#include "engine/core/FileStamp.h"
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

namespace {

// The -wal and -shm files are SQLite's companions of prefs.db and can hold its latest writes, so
// they have to go wherever the database goes.
constexpr const char* kRunFiles[] = {"prefs.db", "prefs.db-wal", "prefs.db-shm", "analytics.jsonl",
                                     "pulsegym.log"};

// A folder name beside the save that nothing has taken yet.
std::filesystem::path FreeAsideFolder(const std::filesystem::path& dataDir) {
  // The first try is the bare stamped name, then "-1", "-2" and so on, so two fresh starts with
  // the same stamp get separate folders.
  const std::string base = "before-fresh-" + engine::LocalFileStamp();
  std::error_code ec;
  for (int counter = 0;; ++counter) {
    std::filesystem::path candidate = dataDir / (counter == 0 ? base : base + "-" + std::to_string(counter));
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

}  // namespace

GameHost::GameHost(GameOptions options) : options_(std::move(options)) {
  engine::Log::SetStderr(options_.logToStderr);
  if (!options_.dataDir.empty()) {
    std::error_code ec;
    // Has to come before the log and the store are opened, since both of their files are among
    // those moved or deleted. Without a data folder, fresh has nothing to clear.
    if (options_.fresh) ClearSave();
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

// The order matters: Quit still saves through the store, and the application goes while the store
// is in place. Prefs holds a plain pointer, so it is detached before the store is freed. The log
// closes late, so the earlier steps can still write to it.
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
  // Covers both a run without a data folder and a database that failed to open. The host keeps
  // ownership; Prefs is only lent the pointer.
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
  // Saved after the application has quit and the run has ended, so values written during either
  // call are included.
  engine::Prefs::Save();
  running_ = false;
}

void GameHost::Restart() {
  Quit();
  Boot();
}

void GameHost::Frames(int count) {
  // running_ is checked before each step, so a Quit made from inside a step ends the loop. Before
  // Boot this does nothing.
  for (int i = 0; i < count && running_; ++i) app_->Step();
}

void GameHost::ClearSave() {
  std::error_code ec;
  std::vector<std::filesystem::path> present;
  for (const char* name : kRunFiles) {
    if (std::filesystem::exists(options_.dataDir / name, ec)) present.push_back(options_.dataDir / name);
  }
  // Leaves early so that a first start does not create an empty folder.
  if (present.empty()) return;
  if (!options_.keepAsideOnFresh) {
    for (const std::filesystem::path& file : present) std::filesystem::remove(file, ec);
    return;
  }
  const std::filesystem::path aside = FreeAsideFolder(options_.dataDir);
  std::filesystem::create_directories(aside, ec);
  for (const std::filesystem::path& file : present) {
    // Each file is moved on its own, so one failure does not stop the rest.
    std::filesystem::rename(file, aside / file.filename(), ec);
    // A file that cannot be moved is left where it is: the run then starts on it, not on nothing.
    if (ec) engine::Log::Warning("fresh start: could not move " + file.string() + " aside: " + ec.message());
  }
  engine::Log::Info("fresh start: the earlier save is kept in " + aside.string());
}
