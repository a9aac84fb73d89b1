#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// The data folder, held for one process: it exists, it is a folder this process can write into, and no
// other copy of the game uses it at the same time. The hold is a kernel lock (flock) on a small file in
// the folder, so it ends with the process, however the process ends: a killed game never blocks the
// next start.
class DataFolderLock {
 public:
  static constexpr const char* kFileName = "pulsegym.lock";

  // Creates the folder when missing. Returns nullptr and sets `error` to a sentence naming the folder
  // when it cannot hold the save: not a folder, not writable, or in use by another process.
  static std::unique_ptr<DataFolderLock> Claim(const std::filesystem::path& folder, std::string& error);

  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  DataFolderLock(std::filesystem::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}

  std::filesystem::path folder_;
  int fd_;
};

}  // namespace engine
