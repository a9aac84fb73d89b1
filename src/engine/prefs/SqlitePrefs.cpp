#include "engine/prefs/SqlitePrefs.h"

#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "engine/core/FileStamp.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Long enough to ride out another connection's save, short enough not to freeze a frame for long.
constexpr int kBusyTimeoutMs = 1000;

// The companions SQLite keeps next to the main file; they belong to it and travel with it.
constexpr std::string_view kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

struct RawConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using RawConnection = std::unique_ptr<sqlite3, RawConnectionCloser>;

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return Statement(stmt);
}

// Only for fixed statements of this file; keys and values always go through bound parameters.
bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string ColumnBytes(sqlite3_stmt* stmt, int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  int size = sqlite3_column_bytes(stmt, column);
  return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

bool BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += std::string(suffix);
  return result;
}

// Why a file could not be used, and whether that is the file's fault (move it aside and start fresh)
// or the situation's (busy, out of memory, no write access to a missing file: leave everything alone).
struct Problem {
  enum class Kind { BrokenFile, Unavailable };
  Kind kind;
  std::string reason;
};

Problem Broken(std::string reason) {
  return {Problem::Kind::BrokenFile, std::move(reason)};
}
Problem Unavailable(std::string reason) {
  return {Problem::Kind::Unavailable, std::move(reason)};
}

// A full disk, an I/O error, a lock, a permission or a lack of memory says nothing about the save
// itself, which stays where it is; any other refusal is SQLite's verdict on the bytes (a header of an
// unknown format, a schema it cannot read), so the file cannot be read as ours.
Problem ProblemFromSqlite(sqlite3* db) {
  int code = sqlite3_errcode(db) & 0xff;
  std::string message = sqlite3_errmsg(db);
  switch (code) {
    case SQLITE_NOTADB:
      return Broken("is not a SQLite database");
    case SQLITE_CORRUPT:
      return Broken("is damaged (" + message + ")");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Unavailable("it is in use by another process (" + message + ")");
    case SQLITE_FULL:
      return Unavailable("the disk is full (" + message + ")");
    case SQLITE_IOERR:
      return Unavailable("input/output error (" + message + ")");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
      return Unavailable("it cannot be opened for writing (" + message + ")");
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL:
      return Unavailable(message);
    default:
      return Broken("cannot be read as a save (" + message + ")");
  }
}

struct Opened {
  RawConnection db;
  MemoryPrefs values;
};

struct FileFacts {
  int applicationId = 0;
  int userVersion = 0;
  bool hasPrefsTable = false;
  // Any table, index, view or trigger that is neither the prefs table nor SQLite's own.
  bool hasOtherObjects = false;
};

std::optional<int> PragmaInt(sqlite3* db, const char* sql) {
  Statement stmt = Prepare(db, sql);
  if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int(stmt.get(), 0);
}

// SQLite's reports run over several lines; a log line must not.
std::string OneLine(std::string text) {
  constexpr std::string_view kHeader = "*** in database main ***\n";
  if (text.starts_with(kHeader)) text.erase(0, kHeader.size());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

// The first problem the full integrity check reports ("ok" when the file is sound), or nullopt when it
// could not run. The quick check is not enough: it does not compare indexes with their rows, and a save
// with a damaged key index fails (or silently misplaces) every write after it. The save is small.
std::optional<std::string> IntegrityCheck(sqlite3* db) {
  Statement stmt = Prepare(db, "PRAGMA integrity_check(1)");
  if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
  return OneLine(ColumnBytes(stmt.get(), 0));
}

std::optional<FileFacts> ReadFacts(sqlite3* db) {
  FileFacts facts;
  std::optional<int> applicationId = PragmaInt(db, "PRAGMA application_id");
  std::optional<int> userVersion = PragmaInt(db, "PRAGMA user_version");
  if (!applicationId || !userVersion) return std::nullopt;
  facts.applicationId = *applicationId;
  facts.userVersion = *userVersion;

  Statement stmt = Prepare(db, "SELECT type, name, tbl_name FROM sqlite_master");
  if (!stmt) return std::nullopt;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    std::string type = ColumnBytes(stmt.get(), 0);
    std::string name = ColumnBytes(stmt.get(), 1);
    std::string table = ColumnBytes(stmt.get(), 2);
    if (type == "table" && name == "prefs") {
      facts.hasPrefsTable = true;
    } else if (table != "prefs" && !name.starts_with("sqlite_")) {
      facts.hasOtherObjects = true;
    }
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  return facts;
}

bool SameText(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return sqlite3_strnicmp(a.c_str(), b.data(), static_cast<int>(b.size())) == 0;
}

// The layout this game writes: key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value (any type).
std::optional<bool> HasOurShape(sqlite3* db) {
  struct Column {
    std::string_view name;
    std::string_view type;
    bool notNull;
    int primaryKey;
  };
  constexpr Column kExpected[] = {
      {"key", "TEXT", false, 1}, {"kind", "INTEGER", true, 0}, {"value", "", false, 0}};

  Statement stmt = Prepare(db, "PRAGMA table_info(prefs)");
  if (!stmt) return std::nullopt;
  std::size_t count = 0;
  bool matches = true;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    if (count >= std::size(kExpected)) {
      matches = false;
      ++count;
      continue;
    }
    const Column& expected = kExpected[count++];
    matches = matches && SameText(ColumnBytes(stmt.get(), 1), expected.name) &&
              SameText(ColumnBytes(stmt.get(), 2), expected.type) &&
              (sqlite3_column_int(stmt.get(), 3) != 0) == expected.notNull &&
              sqlite3_column_int(stmt.get(), 5) == expected.primaryKey;
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  return matches && count == std::size(kExpected);
}

std::optional<Problem> CheckFacts(const FileFacts& facts) {
  char id[16];
  std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(facts.applicationId));
  if (facts.applicationId != 0 && facts.applicationId != SqlitePrefs::kApplicationId) {
    return Broken(std::string("belongs to another application (application_id ") + id + ")");
  }
  if (facts.applicationId == 0 && facts.hasOtherObjects) {
    return Broken("holds another application's tables");
  }
  if (facts.userVersion > SqlitePrefs::kSchemaVersion) {
    return Broken("was written by a newer version of the game (user_version " +
                  std::to_string(facts.userVersion) + ")");
  }
  return std::nullopt;
}

// A row that does not decode is skipped rather than failing the whole file: one bad value should not
// cost the player every other setting.
bool LoadRow(sqlite3_stmt* stmt, MemoryPrefs& values) {
  int keyType = sqlite3_column_type(stmt, 0);
  if (keyType != SQLITE_TEXT && keyType != SQLITE_BLOB) return false;
  std::string key = ColumnBytes(stmt, 0);
  int valueType = sqlite3_column_type(stmt, 2);
  switch (sqlite3_column_int64(stmt, 1)) {
    case static_cast<int>(PrefsStore::Kind::Int): {
      sqlite3_int64 value = sqlite3_column_int64(stmt, 2);
      if (valueType != SQLITE_INTEGER || value < std::numeric_limits<int>::min() ||
          value > std::numeric_limits<int>::max()) {
        return false;
      }
      values.SetInt(key, static_cast<int>(value));
      return true;
    }
    case static_cast<int>(PrefsStore::Kind::Float):
      // SQLite keeps no NaN: it stores one as NULL.
      if (valueType == SQLITE_NULL) {
        values.SetFloat(key, std::numeric_limits<float>::quiet_NaN());
        return true;
      }
      if (valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) return false;
      values.SetFloat(key, static_cast<float>(sqlite3_column_double(stmt, 2)));
      return true;
    case static_cast<int>(PrefsStore::Kind::String):
      if (valueType != SQLITE_TEXT && valueType != SQLITE_BLOB) return false;
      values.SetString(key, ColumnBytes(stmt, 2));
      return true;
    default:
      return false;
  }
}

bool LoadValues(sqlite3* db, MemoryPrefs& values) {
  Statement stmt = Prepare(db, "SELECT key, kind, value FROM prefs");
  if (!stmt) return false;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    if (!LoadRow(stmt.get(), values)) {
      Log::Warning("Prefs: skipping the stored key '" + ColumnBytes(stmt.get(), 0) +
                   "': its value cannot be read");
    }
  }
  return rc == SQLITE_DONE;
}

const std::string& SetUpSql() {
  static const std::string sql =
      "BEGIN IMMEDIATE;"
      "PRAGMA application_id = " +
      std::to_string(SqlitePrefs::kApplicationId) +
      ";"
      "PRAGMA user_version = " +
      std::to_string(SqlitePrefs::kSchemaVersion) +
      ";"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);"
      "COMMIT;";
  return sql;
}

// The file has passed every check; from here on it is ours and may be written.
std::optional<Problem> PrepareForUse(sqlite3* db, const fs::path& file, const FileFacts& facts) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  Statement journal = Prepare(db, "PRAGMA journal_mode = WAL");
  if (!journal || sqlite3_step(journal.get()) != SQLITE_ROW) return ProblemFromSqlite(db);
  std::string mode = ColumnBytes(journal.get(), 0);
  journal.reset();
  if (!SameText(mode, "wal")) {
    Log::Warning("Prefs: " + file.string() + " cannot use a write-ahead log (journal mode is " + mode +
                 "); saves stay atomic but are slower");
  }
  if (!Exec(db, "PRAGMA synchronous = FULL")) return ProblemFromSqlite(db);

  bool stamped = facts.applicationId == SqlitePrefs::kApplicationId &&
                 facts.userVersion == SqlitePrefs::kSchemaVersion && facts.hasPrefsTable;
  if (!stamped && !Exec(db, SetUpSql().c_str())) {
    Problem problem = ProblemFromSqlite(db);
    if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    // Writing our own stamp into a file that passed every check cannot make it broken.
    problem.kind = Problem::Kind::Unavailable;
    return problem;
  }
  return std::nullopt;
}

// Opens `file` and reads it whole if it is a sound prefs file of ours, or a new or empty one. A foreign
// file is only read, never written: even SQLite's checkpoint on close is turned off until it has passed.
std::variant<Opened, Problem> TryOpen(const fs::path& file) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  RawConnection db(raw);
  if (rc != SQLITE_OK) {
    if (raw) return ProblemFromSqlite(raw);
    return Unavailable(sqlite3_errstr(rc));
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    return Unavailable("it cannot be written (no write permission for the file or its folder)");
  }

  std::optional<std::string> check = IntegrityCheck(db.get());
  if (!check) return ProblemFromSqlite(db.get());
  if (*check != "ok") return Broken("fails the integrity check (" + *check + ")");

  std::optional<FileFacts> facts = ReadFacts(db.get());
  if (!facts) return ProblemFromSqlite(db.get());
  if (std::optional<Problem> problem = CheckFacts(*facts)) return *problem;

  Opened opened;
  if (facts->hasPrefsTable) {
    std::optional<bool> ourShape = HasOurShape(db.get());
    if (!ourShape) return ProblemFromSqlite(db.get());
    if (!*ourShape) return Broken("has a prefs table of another shape");
    if (!LoadValues(db.get(), opened.values)) return ProblemFromSqlite(db.get());
  }
  if (std::optional<Problem> problem = PrepareForUse(db.get(), file, *facts)) return *problem;
  opened.db = std::move(db);
  return opened;
}

// A name next to `file` that neither it nor any of its companions would overwrite.
fs::path FreeBrokenName(const fs::path& file) {
  fs::path base = WithSuffix(file, ".broken-" + LocalFileStamp());
  for (int counter = 0;; ++counter) {
    fs::path candidate = counter == 0 ? base : WithSuffix(base, "-" + std::to_string(counter));
    bool taken = Exists(candidate);
    for (std::string_view suffix : kCompanionSuffixes) taken = taken || Exists(WithSuffix(candidate, suffix));
    if (!taken) return candidate;
  }
}

// Renames the file and its companions; never copies, never deletes. Returns where the file went.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
  fs::path aside = FreeBrokenName(file);
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (std::string_view suffix : kCompanionSuffixes) {
    fs::path companion = WithSuffix(file, suffix);
    if (!Exists(companion)) continue;
    fs::rename(companion, WithSuffix(aside, suffix), ec);
    if (ec) {
      // Left in place it would be replayed into the fresh file.
      error = "moved the file to " + aside.string() + " but not its " + std::string(suffix) + " (" +
              ec.message() + ")";
      return std::nullopt;
    }
  }
  return aside;
}

bool EnsureFolder(const fs::path& file, std::string& error) {
  if (!file.has_parent_path()) return true;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    Log::Error("Prefs: cannot create the folder " + file.parent_path().string() + " (" + ec.message() +
               "); settings will not be saved");
    error = "its folder cannot be created (" + ec.message() + ")";
    return false;
  }
  return true;
}

std::string LogUnavailable(const fs::path& file, const std::string& reason) {
  Log::Error("Prefs: cannot use " + file.string() + " (" + reason + "); settings will not be saved");
  return reason;
}

bool Step(sqlite3_stmt* stmt) {
  bool done = sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return done;
}

bool RemoveKey(sqlite3_stmt* remove, const std::string& key) {
  return BindText(remove, 1, key) && Step(remove);
}

bool BindValue(sqlite3_stmt* stmt, int index, const MemoryPrefs::Value& value) {
  if (const int* number = std::get_if<int>(&value))
    return sqlite3_bind_int(stmt, index, *number) == SQLITE_OK;
  if (const float* real = std::get_if<float>(&value)) {
    // Every float is exactly a double, so REAL brings back the very same float.
    int rc = std::isnan(*real) ? sqlite3_bind_null(stmt, index)
                               : sqlite3_bind_double(stmt, index, static_cast<double>(*real));
    return rc == SQLITE_OK;
  }
  return BindText(stmt, index, std::get<std::string>(value));
}

bool WriteValue(sqlite3_stmt* upsert, const std::string& key, const MemoryPrefs::Value& value) {
  int kind = static_cast<int>(MemoryPrefs::KindOf(value));
  return BindText(upsert, 1, key) && sqlite3_bind_int(upsert, 2, kind) == SQLITE_OK &&
         BindValue(upsert, 3, value) && Step(upsert);
}

}  // namespace

void SqlitePrefs::CloseConnection::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

void SqlitePrefs::FinalizeStatement::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::filesystem::path& file, std::string* error) {
  std::string ignored;
  std::string& why = error ? *error : ignored;
  why.clear();
  if (!EnsureFolder(file, why)) return nullptr;

  std::variant<Opened, Problem> result = TryOpen(file);
  if (const Problem* problem = std::get_if<Problem>(&result)) {
    if (problem->kind == Problem::Kind::Unavailable) {
      why = LogUnavailable(file, problem->reason);
      return nullptr;
    }
    std::string moveError;
    std::optional<fs::path> aside = MoveAside(file, moveError);
    if (!aside) {
      Log::Error("Prefs: " + file.string() + " " + problem->reason + " and could not be moved aside (" +
                 moveError + "); settings will not be saved");
      why = "it " + problem->reason + " and could not be moved aside (" + moveError + ")";
      return nullptr;
    }
    Log::Warning("Prefs: " + file.string() + " " + problem->reason + "; moved it to " + aside->string() +
                 " and started a fresh store");
    result = TryOpen(file);
    if (const Problem* again = std::get_if<Problem>(&result)) {
      why = LogUnavailable(file, again->reason);
      return nullptr;
    }
  }
  Opened& opened = std::get<Opened>(result);
  return std::unique_ptr<SqlitePrefs>(
      new SqlitePrefs(file, Connection(opened.db.release()), std::move(opened.values)));
}

SqlitePrefs::SqlitePrefs(std::filesystem::path file, Connection db, MemoryPrefs values)
    : file_(std::move(file)), db_(std::move(db)), values_(std::move(values)) {}

SqlitePrefs::~SqlitePrefs() = default;

const MemoryPrefs::Value* SqlitePrefs::Stored(const std::string& key) const {
  if (auto known = found_.find(key); known != found_.end()) return known->second;
  auto it = values_.Values().find(key);
  const MemoryPrefs::Value* stored = it == values_.Values().end() ? nullptr : &it->second;
  found_.emplace(key, stored);
  return stored;
}

namespace {

template <typename T>
T StoredOr(const MemoryPrefs::Value* stored, const T& defaultValue) {
  const T* value = stored ? std::get_if<T>(stored) : nullptr;
  return value ? *value : defaultValue;
}

}  // namespace

int SqlitePrefs::GetInt(const std::string& key, int defaultValue) const {
  return StoredOr(Stored(key), defaultValue);
}

float SqlitePrefs::GetFloat(const std::string& key, float defaultValue) const {
  return StoredOr(Stored(key), defaultValue);
}

std::string SqlitePrefs::GetString(const std::string& key, const std::string& defaultValue) const {
  return StoredOr(Stored(key), defaultValue);
}

std::optional<PrefsStore::Kind> SqlitePrefs::KindOf(const std::string& key) const {
  const MemoryPrefs::Value* stored = Stored(key);
  if (!stored) return std::nullopt;
  return MemoryPrefs::KindOf(*stored);
}

bool SqlitePrefs::Holds(const std::string& key, const MemoryPrefs::Value& value) const {
  const MemoryPrefs::Value* stored = Stored(key);
  if (!stored || stored->index() != value.index()) return false;
  if (const float* storedFloat = std::get_if<float>(stored)) {
    // By bits: -0 is not 0, and a NaN stored stays the same NaN.
    return std::memcmp(storedFloat, &std::get<float>(value), sizeof(float)) == 0;
  }
  return *stored == value;
}

void SqlitePrefs::SetInt(const std::string& key, int value) {
  if (Holds(key, value)) return;
  values_.SetInt(key, value);
  found_.erase(key);  // it may have had no value before
  changedKeys_.insert(key);
}

void SqlitePrefs::SetFloat(const std::string& key, float value) {
  if (Holds(key, value)) return;
  values_.SetFloat(key, value);
  found_.erase(key);  // it may have had no value before
  changedKeys_.insert(key);
}

void SqlitePrefs::SetString(const std::string& key, const std::string& value) {
  if (Holds(key, value)) return;
  values_.SetString(key, value);
  found_.erase(key);  // it may have had no value before
  changedKeys_.insert(key);
}

bool SqlitePrefs::HasKey(const std::string& key) const {
  return Stored(key) != nullptr;
}

void SqlitePrefs::DeleteKey(const std::string& key) {
  if (!Stored(key)) return;
  found_.erase(key);
  values_.DeleteKey(key);
  changedKeys_.insert(key);
}

void SqlitePrefs::DeleteAll() {
  found_.clear();
  values_.DeleteAll();
  changedKeys_.clear();
  clearPending_ = true;
}

bool SqlitePrefs::Save() {
  if (!HasUnsavedChanges()) return true;
  if (!WriteChanges()) {
    std::string message = sqlite3_errmsg(db_.get());
    RollBack();
    ++failedSaves_;
    // A disk that stays full would otherwise write this line every second.
    if (!failing_ || message != failureMessage_) {
      Log::Error("Prefs: could not save to " + file_.string() + " (" + message +
                 "); the changes stay pending");
    }
    failing_ = true;
    failureMessage_ = message;
    return false;
  }
  changedKeys_.clear();
  clearPending_ = false;
  if (failing_) Log::Info("Prefs: saving to " + file_.string() + " works again");
  failing_ = false;
  failureMessage_.clear();
  return true;
}

sqlite3_stmt* SqlitePrefs::Prepared(KeptStatement& slot, const char* sql) {
  if (!slot) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return nullptr;
    }
    slot.reset(stmt);
  }
  return slot.get();
}

bool SqlitePrefs::WriteChanges() {
  sqlite3* db = db_.get();
  sqlite3_stmt* upsert =
      Prepared(upsert_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
  sqlite3_stmt* remove = Prepared(remove_, "DELETE FROM prefs WHERE key = ?1");
  sqlite3_stmt* begin = Prepared(begin_, "BEGIN IMMEDIATE");
  sqlite3_stmt* commit = Prepared(commit_, "COMMIT");
  if (!upsert || !remove || !begin || !commit) return false;
  if (!Step(begin)) return false;
  if (clearPending_ && !Exec(db, "DELETE FROM prefs")) return false;
  for (const std::string& key : changedKeys_) {
    auto it = values_.Values().find(key);
    bool written =
        it == values_.Values().end() ? RemoveKey(remove, key) : WriteValue(upsert, key, it->second);
    if (!written) return false;
  }
  return Step(commit);
}

void SqlitePrefs::RollBack() {
  if (!sqlite3_get_autocommit(db_.get())) Exec(db_.get(), "ROLLBACK");
}

}  // namespace engine
