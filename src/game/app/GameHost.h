#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/prefs/DataFolderLock.h"
#include "engine/prefs/PrefsStore.h"

struct GameOptions {
  // Where the save, the log and the analytics go. Empty: keep everything in memory (tests).
  std::filesystem::path dataDir;
  bool headless = true;
  // Start from an empty save: whatever is in the data folder is deleted first...
  bool fresh = false;
  // ...or, for the player's own folder, moved into a "before-fresh-<time>" folder beside it, so a
  // replayed script never costs anyone their progress.
  bool keepAsideOnFresh = false;
  // Copy log lines to stderr.
  bool logToStderr = true;
};

// Owns one game process: the data folder (held for this process alone), the stored settings, the log
// file and the application, and boots runs of the game on them. A run can be quit and a new one
// booted on the same save in the same process.
class GameHost {
 public:
  // Why the game cannot start on the shipped resources (no folder, no tables), or "" when it can.
  // Checked before the data folder is touched.
  static std::string CheckResources();

  // When the data folder cannot hold the save (see StartError) nothing in it is touched and the run
  // keeps its settings in memory; the program should not start it.
  explicit GameHost(GameOptions options);
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  // Starts a run: a fresh scene holding the launch object. Start-up proceeds on the next frames.
  void Boot();
  // Quits the run as the application quits (messages, saves), then tears it down.
  void Quit();
  // Quit when still running, then Boot on the same save.
  void Restart();
  bool IsRunning() const { return running_; }
  // Why this host cannot play on its data folder (it is a file, cannot be written, is used by another
  // copy, or its save cannot be opened); empty when it can.
  const std::string& StartError() const { return startError_; }
  // Saves that failed in this process so far; a run that lost saves must not look like a success.
  int FailedSaves() const { return store_->FailedSaves(); }

  engine::Application& App() { return *app_; }
  engine::PrefsStore& Store() { return *store_; }
  const GameOptions& Options() const { return options_; }
  void Advance(double seconds) { app_->Advance(seconds); }
  void Frames(int count);

 private:
  void PrepareDataFolder();
  void OpenStore();
  void ClearSave();

  GameOptions options_;
  std::string startError_;
  std::unique_ptr<engine::DataFolderLock> folderLock_;
  std::unique_ptr<engine::PrefsStore> store_;
  std::unique_ptr<engine::Application> app_;
  bool running_ = false;
};
