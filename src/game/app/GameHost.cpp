#include "game/app/GameHost.h"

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
#include "engine/res/Resources.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiComponents.h"
#include "game/assets/LocalAssetMgr.h"
#include "game/app/Launch.h"
#include "game/services/SdkSettings.h"
#include "game/tables/D2TableMgr.h"
#include "game/tables/RefDay.h"
#include "game/tables/RefExerciseData.h"
#include "game/tables/RefGift.h"
#include "game/tables/RefGuide.h"
#include "game/tables/RefLanguage.h"
#include "game/tables/RefPersonData.h"
#include "game/tables/RefSign.h"
#include "game/tables/RefSpin.h"
#include "game/tables/RefUnits.h"

namespace {

constexpr const char* kRunFiles[] = {"prefs.db", "prefs.db-wal", "prefs.db-shm", "analytics.jsonl",
                                     "pulsegym.log"};

// A folder name beside the save that nothing has taken yet.
std::filesystem::path FreeAsideFolder(const std::filesystem::path& dataDir) {
  const std::string base = "before-fresh-" + engine::LocalFileStamp();
  std::error_code ec;
  for (int counter = 0;; ++counter) {
    std::filesystem::path candidate = dataDir / (counter == 0 ? base : base + "-" + std::to_string(counter));
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

}  // namespace

std::string GameHost::CheckResources() {
  const std::filesystem::path& root = engine::Resources::Root();
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    return "the resource folder \"" + root.string() +
           "\" does not exist; --resources names the game's resources folder";
  }
  // One missing or damaged table only costs what it holds (it is logged); none at all is not the game.
  const std::string tables[] = {
      TableName<RefUnits>(),      TableName<RefLanguage>(), TableName<RefExerciseData>(),
      TableName<RefPersonData>(), TableName<RefDay>(),      TableName<RefGift>(),
      TableName<RefSign>(),       TableName<RefSpin>(),     TableName<RefGuide>()};
  for (const std::string& table : tables) {
    if (engine::Resources::Locate(std::string(LocalAssetMgr::basic_refdata) + table,
                                  engine::ResourceKind::Text))
      return "";
  }
  return "the resource folder \"" + root.string() + "\" holds none of the game's tables (" +
         std::string(LocalAssetMgr::basic_refdata) + "*.tsv); --resources names the game's resources folder";
}

GameHost::GameHost(GameOptions options) : options_(std::move(options)) {
  engine::Log::SetStderr(options_.logToStderr);
  if (!options_.dataDir.empty()) PrepareDataFolder();
  if (startError_.empty()) OpenStore();
  if (!startError_.empty()) store_ = std::make_unique<engine::MemoryPrefs>();
  engine::Prefs::Use(store_.get());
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
  folderLock_.reset();
}

// The folder is held before anything in it changes, so a second copy can neither wipe nor overwrite
// the first one's save.
void GameHost::PrepareDataFolder() {
  folderLock_ = engine::DataFolderLock::Claim(options_.dataDir, startError_);
  if (!folderLock_) return;
  if (options_.fresh) ClearSave();
  engine::Log::OpenFile(options_.dataDir / "pulsegym.log");
  engine::AppEvents::SetOutputFile(options_.dataDir / "analytics.jsonl");
  // The outside services' own settings (the ad network's key, the store page) live beside the save.
  SdkSettings::LoadFile(options_.dataDir / SdkSettings::kFileName);
}

void GameHost::OpenStore() {
  if (options_.dataDir.empty()) {
    store_ = std::make_unique<engine::MemoryPrefs>();
    return;
  }
  std::string error;
  const std::filesystem::path file = options_.dataDir / "prefs.db";
  store_ = engine::SqlitePrefs::Open(file, &error);
  if (!store_)
    startError_ = "the save \"" + file.string() + "\" cannot be used: " + error + "; it is left as it is";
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

void GameHost::ClearSave() {
  std::error_code ec;
  std::vector<std::filesystem::path> present;
  for (const char* name : kRunFiles) {
    if (std::filesystem::exists(options_.dataDir / name, ec)) present.push_back(options_.dataDir / name);
  }
  if (present.empty()) return;
  if (!options_.keepAsideOnFresh) {
    for (const std::filesystem::path& file : present) std::filesystem::remove(file, ec);
    return;
  }
  const std::filesystem::path aside = FreeAsideFolder(options_.dataDir);
  std::filesystem::create_directories(aside, ec);
  for (const std::filesystem::path& file : present) {
    std::filesystem::rename(file, aside / file.filename(), ec);
    // A file that cannot be moved is left where it is: the run then starts on it, not on nothing.
    if (ec) engine::Log::Warning("fresh start: could not move " + file.string() + " aside: " + ec.message());
  }
  engine::Log::Info("fresh start: the earlier save is kept in " + aside.string());
}
