#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Stored settings in one SQLite file. Every value is read into memory when the file is opened; reads
// never touch the disk, and Save writes everything changed since the previous Save in one transaction,
// so a crash or a kill leaves the file at one save or the next, never between.
class SqlitePrefs : public PrefsStore {
 public:
  // Written to PRAGMA application_id and user_version so a file is recognised as ours, and its layout
  // as one this build understands.
  static constexpr int kApplicationId = 0x50474D31;
  static constexpr int kSchemaVersion = 1;

  // Opens the store at `file`, creating the file and its folder when missing, and checks it whole before
  // the first write. Only a file that cannot be read as ours (not a database, damaged, another
  // application's, another layout) is set aside: renamed to `<file>.broken-<time>` (its -wal and -shm
  // with it), a warning says why, and a fresh store starts in its place. Anything that says nothing
  // about the file itself (a full disk, an I/O error, a lock, a permission) leaves it untouched.
  // Returns nullptr, after logging an error and setting `error` to the reason, when no usable file
  // can be had at `file`.
  static std::unique_ptr<SqlitePrefs> Open(const std::filesystem::path& file, std::string* error = nullptr);

  // Closes the file without saving: whether unsaved changes are kept is the game's decision.
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  int GetInt(const std::string& key, int defaultValue) const override;
  float GetFloat(const std::string& key, float defaultValue) const override;
  std::string GetString(const std::string& key, const std::string& defaultValue) const override;
  void SetInt(const std::string& key, int value) override;
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  std::optional<Kind> KindOf(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  // On failure nothing of this save reaches the file, an error is logged (once for a run of failures
  // with the same cause), and every change stays pending for the next Save.
  bool Save() override;
  bool SaveFailing() const override { return failing_; }
  int FailedSaves() const override { return failedSaves_; }

  const std::filesystem::path& File() const { return file_; }
  // Every value as this store holds it (saved or pending), in key order.
  const std::map<std::string, MemoryPrefs::Value>& Values() const { return values_.Values(); }
  bool HasUnsavedChanges() const { return clearPending_ || !changedKeys_.empty(); }

 private:
  struct CloseConnection {
    void operator()(sqlite3* db) const;
  };
  using Connection = std::unique_ptr<sqlite3, CloseConnection>;
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using KeptStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

  SqlitePrefs(std::filesystem::path file, Connection db, MemoryPrefs values);

  // Whether `key` already holds exactly `value`: setting it again is no change to save.
  bool Holds(const std::string& key, const MemoryPrefs::Value& value) const;
  // The value `key` holds, or nullptr.
  const MemoryPrefs::Value* Stored(const std::string& key) const;
  bool WriteChanges();
  // The statement for `sql`, prepared on first use and kept in `slot` for every later save (SQLite
  // prepares it again by itself when the file's schema changed); nullptr when it cannot be prepared.
  sqlite3_stmt* Prepared(KeptStatement& slot, const char* sql);
  void RollBack();

  std::filesystem::path file_;
  Connection db_;
  // A save runs the same four statements every time; parsing them once is enough. Declared after
  // db_, so they are finalised before the connection closes.
  KeptStatement begin_;
  KeptStatement upsert_;
  KeptStatement remove_;
  KeptStatement commit_;
  MemoryPrefs values_;
  // Where values_ keeps the value of each key asked for (nullptr: none), until that key is set to
  // something else or deleted: the game sets every key it has on every save (once a second),
  // mostly to what it already holds, and asks for keys it never stored every frame; hashing a key
  // once costs less than comparing it with the keys down the map. A map's values stay where they
  // are until their key is erased.
  mutable std::unordered_map<std::string, const MemoryPrefs::Value*> found_;
  // Keys set or deleted since the last successful Save.
  std::set<std::string> changedKeys_;
  // DeleteAll since the last successful Save: the next Save empties the table before writing.
  bool clearPending_ = false;
  bool failing_ = false;
  int failedSaves_ = 0;
  std::string failureMessage_;
};

}  // namespace engine
