#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>

// Puts a file system in front of SQLite that can be told to fail: a full disk, an I/O error, a file
// the user may only read, a lock held elsewhere. It works for root too, where chmod proves nothing.
// While an instance lives it is SQLite's default, so every connection opened meanwhile goes
// through it; everything it does not fail is passed to the real file system.
class FaultyVfs {
 public:
  enum class Fault {
    None,
    // The main file opens only for reading, as a file without write permission does.
    ReadOnly,
    // Reads fail with an I/O error.
    ReadError,
    // Writes, truncations and the shared-memory index fail as on a full disk.
    DiskFull,
    // Another process holds the lock.
    Locked,
  };

  FaultyVfs();
  ~FaultyVfs();
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  void Set(Fault fault) { fault_ = fault; }
  Fault Current() const { return fault_; }
  // Called before every write to a file whose name ends in "-wal", with that name (the moment a save
  // starts reaching the disk).
  void OnWalWrite(std::function<void()> hook) { onWalWrite_ = std::move(hook); }

  static FaultyVfs* Active();
  void CallWalHook() const {
    if (onWalWrite_) onWalWrite_();
  }

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
  Fault fault_ = Fault::None;
  std::function<void()> onWalWrite_;
};
