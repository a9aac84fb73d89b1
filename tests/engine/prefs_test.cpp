/*
 * Checks key-value stores for saved settings: first the behaviour that the in-memory and the
 * SQLite store share, then what the SQLite store leaves on disk, and last the static facade that
 * forwards to an installed store. The file tests set values, save, reopen the store and read back,
 * because only a reopened store shows what reached the file. Raw SQL, raw bytes and a faulty file
 * layer change the file or its surroundings from outside. A file that cannot be a save of this
 * store has to be moved aside, while a sound one that is unusable for the moment has to stay
 * untouched. Captured log lines show which of these happened.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/SqlitePrefs.h"
#include "support/FaultyVfs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A folder of its own for one test, deleted with everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    std::random_device random;
    // The process id keeps parallel test processes apart, the counter keeps folders within one
    // process apart, and the random number avoids a folder left by an earlier run with the same
    // id.
    path_ = fs::temp_directory_path() / ("pulsegym-prefs-" + std::to_string(getpid()) + "-" +
                                         std::to_string(counter++) + "-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overloads keep the destructor from throwing. Permissions are added first
    // because entries cannot be removed from a folder without them; this reaches only the top
    // folder, so a test that locks a subfolder has to unlock it itself.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  // A copy would delete the same folder a second time, perhaps while the other object still uses
  // it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// A missing or unreadable file gives an empty string, just like an empty file. Where the
// difference matters, the caller has to check that the file exists.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content. The parent folder is created because some tests write before any
// store has made it.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// `+=` appends to the file name without a separator, unlike `/`: prefs.db and -wal give
// prefs.db-wal.
fs::path WithSuffix(fs::path path, const std::string& suffix) {
  return path += suffix;
}

// Builds or reads a file behind the store's back, the way another program would.
class RawDb {
 public:
  explicit RawDb(const fs::path& file) {
    // SQLite creates a missing file but not a missing folder.
    fs::create_directories(file.parent_path());
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void Run(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message is allocated by SQLite and has to be freed by the caller; freeing null does
    // nothing.
    sqlite3_free(error);
  }

  // Returns the first column of the first row. An SQL error, an empty result and a NULL value all
  // give an empty string, so compare with a text that is not empty.
  std::string Text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      // Copied before the finalize below, because the text belongs to the statement.
      result = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    return result;
  }

  // Leaves the -wal beside the file on close, as a program killed mid-session would.
  void KeepWalOnClose() { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// The renamed main files (not their companions) in `folder`.
std::vector<fs::path> BrokenFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
    if (name.find(".broken-") != std::string::npos && !companion) found.push_back(entry.path());
  }
  // Directory iteration has no fixed order, so the result is sorted to make it repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

// --- Behaviour both backends share -------------------------------------------------------------------

struct MemoryBackend {
  // Needs no file; the folder is accepted so that both backends are made in the same way.
  static std::unique_ptr<PrefsStore> Make(const fs::path&) { return std::make_unique<MemoryPrefs>(); }
};

struct SqliteBackend {
  static std::unique_ptr<PrefsStore> Make(const fs::path& folder) {
    return SqlitePrefs::Open(folder / "prefs.db");
  }
};

template <typename Backend>
class PrefsStoreTest : public ::testing::Test {
 protected:
  // Declared before the store: the folder exists when the store is made, and the store is closed
  // before the folder is deleted.
  TempDir dir_;
  std::unique_ptr<PrefsStore> store_ = Backend::Make(dir_.Path());
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
// Runs each typed test below once per backend, so both have to give the same answers.
TYPED_TEST_SUITE(PrefsStoreTest, Backends);

TYPED_TEST(PrefsStoreTest, ReadsGiveTheValueOnlyForTheKindThatWasStored) {
  // `this->` is needed because the member sits in a base class that depends on the type parameter.
  PrefsStore& store = *this->store_;
  store.SetInt("int", -7);
  store.SetFloat("float", 2.5f);
  store.SetString("string", "text");

  // What each getter returns for one key. A value read as another kind is not converted: -7 read
  // as a float gives the default 9.5.
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // 99, 9.5 and "default" are the defaults passed below.
  const Case cases[] = {
      {"int", -7, 9.5f, "default"},
      {"float", 99, 2.5f, "default"},
      {"string", 99, 9.5f, "text"},
      {"missing", 99, 9.5f, "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.GetInt(c.key, 99), c.asInt);
    EXPECT_EQ(store.GetFloat(c.key, 9.5f), c.asFloat);
    EXPECT_EQ(store.GetString(c.key, "default"), c.asString);
  }
}

TYPED_TEST(PrefsStoreTest, SettingAnotherKindReplacesTheValue) {
  PrefsStore& store = *this->store_;
  store.SetInt("level", 3);
  store.SetString("level", "three");
  // A key holds one value of one kind, so the integer 3 is gone and the default comes back.
  EXPECT_EQ(store.GetInt("level", -1), -1);
  EXPECT_EQ(store.GetString("level", ""), "three");
  store.SetFloat("level", 3.5f);
  EXPECT_EQ(store.GetString("level", "none"), "none");
  EXPECT_EQ(store.GetFloat("level", 0.0f), 3.5f);
}

TYPED_TEST(PrefsStoreTest, DeleteKeyAndDeleteAllRemoveKeys) {
  PrefsStore& store = *this->store_;
  store.SetInt("a", 1);
  store.SetString("b", "2");
  store.SetFloat("c", 3.0f);
  EXPECT_TRUE(store.HasKey("a"));

  store.DeleteKey("a");
  // Deleting a key that does not exist is allowed and changes nothing.
  store.DeleteKey("never-set");
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.GetInt("a", 42), 42);
  EXPECT_TRUE(store.HasKey("b"));

  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_FALSE(store.HasKey("c"));
  // The store goes on working after DeleteAll, even for a key deleted before it.
  store.SetInt("a", 5);
  EXPECT_EQ(store.GetInt("a", 0), 5);
  // The in-memory store has no file to write but has to report success as well.
  EXPECT_TRUE(store.Save());
}

// --- The SQLite file ---------------------------------------------------------------------------------

class SqlitePrefsTest : public ::testing::Test {
 protected:
  // Reopens the file as a new run of the program would: whatever was not saved is lost. A failed
  // ASSERT leaves only this function.
  void Open() {
    // Closes the old connection first. The assignment alone would open the new store while the old
    // one still held the file.
    store_.reset();
    store_ = SqlitePrefs::Open(file_);
    ASSERT_NE(store_, nullptr);
  }

  // The paths below are built from this member, and the store, declared last, is closed before the
  // folder goes.
  TempDir dir_;
  // Does not exist at first, so opening a store has to create it.
  fs::path folder_ = dir_.Path() / "data";
  fs::path file_ = folder_ / "prefs.db";
  std::unique_ptr<SqlitePrefs> store_;
};

TEST_F(SqlitePrefsTest, EveryKindRoundTripsExactlyThroughTheFile) {
  const int ints[] = {0, 1, -1, -123456, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  // Values that a detour through text or a careless comparison would change: negative zero, the
  // smallest denormal, the limits and both infinities.
  const float floats[] = {0.0f,
                          -0.0f,
                          1.0f / 3.0f,
                          -123.456f,
                          0.1f,
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  // Strings are data, not SQL and not C strings. The one with a NUL inside is given its length, 3
  // + 1 + 6 = 10, because the constructor would otherwise stop at the NUL.
  const std::string strings[] = {"",
                                 "it's \"quoted\"",
                                 "line one\nline two\r\n\ttabbed",
                                 "Größe ✓ 💪 日本語",
                                 std::string("nul\0inside", 10),
                                 "\xff\xfe not utf-8",
                                 "'); DROP TABLE prefs;--",
                                 std::string(100000, 'x')};
  // Keys get the same treatment, and the empty key is a key like others.
  const std::string keys[] = {"a'); DROP TABLE prefs;--", "", "with space", "ключ", "%_*?",
                              std::string("k\0y", 3)};

  Open();
  auto key = [](const char* kind, std::size_t i) { return std::string(kind) + "." + std::to_string(i); };
  for (std::size_t i = 0; i < std::size(ints); ++i) store_->SetInt(key("int", i), ints[i]);
  for (std::size_t i = 0; i < std::size(floats); ++i) store_->SetFloat(key("float", i), floats[i]);
  for (std::size_t i = 0; i < std::size(strings); ++i) store_->SetString(key("string", i), strings[i]);
  for (std::size_t i = 0; i < std::size(keys); ++i) store_->SetInt(keys[i], static_cast<int>(i));
  // Kept out of the table because NaN compares unequal to itself and its exact bits are not
  // checked.
  store_->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  ASSERT_TRUE(store_->Save());

  // Captures from here on, so that the reopen of a good file is shown to log nothing.
  LogCapture log;
  Open();
  EXPECT_TRUE(log.Lines().empty());
  // The defaults passed in these loops (7, 7.0, "?" and -1) are not among the stored values they
  // stand against, so a lost key cannot pass.
  for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store_->GetInt(key("int", i), 7), ints[i]);
  for (std::size_t i = 0; i < std::size(floats); ++i) {
    float read = store_->GetFloat(key("float", i), 7.0f);
    // Compares the bits, since `==` would accept 0 for -0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(floats[i])) << floats[i];
  }
  for (std::size_t i = 0; i < std::size(strings); ++i) {
    EXPECT_EQ(store_->GetString(key("string", i), "?"), strings[i]) << i;
  }
  for (std::size_t i = 0; i < std::size(keys); ++i)
    EXPECT_EQ(store_->GetInt(keys[i], -1), static_cast<int>(i));
  EXPECT_TRUE(std::isnan(store_->GetFloat("nan", 0.0f)));
}

TEST_F(SqlitePrefsTest, ChangesReachTheFileOnlyOnSave) {
  Open();
  store_->SetInt("kept", 1);
  store_->SetString("deleted", "soon");
  ASSERT_TRUE(store_->Save());

  // One change of each sort, dropped here by reopening without a save. The same three are repeated
  // below with one.
  store_->SetInt("kept", 2);
  store_->DeleteKey("deleted");
  store_->SetFloat("added", 1.5f);
  Open();  // the destructor must not save
  EXPECT_EQ(store_->GetInt("kept", 0), 1);
  EXPECT_TRUE(store_->HasKey("deleted"));
  EXPECT_FALSE(store_->HasKey("added"));

  store_->SetInt("kept", 2);
  store_->DeleteKey("deleted");
  store_->SetFloat("added", 1.5f);
  ASSERT_TRUE(store_->Save());
  EXPECT_FALSE(store_->HasUnsavedChanges());
  Open();
  EXPECT_EQ(store_->GetInt("kept", 0), 2);
  EXPECT_FALSE(store_->HasKey("deleted"));
  EXPECT_EQ(store_->GetFloat("added", 0.0f), 1.5f);
}

TEST_F(SqlitePrefsTest, DeleteAllReachesTheFileOnlyOnSave) {
  Open();
  store_->SetInt("old.a", 1);
  store_->SetInt("old.b", 2);
  ASSERT_TRUE(store_->Save());

  // Abandoned without a save, so the old keys have to survive in the file.
  store_->DeleteAll();
  store_->SetInt("new", 3);
  Open();
  EXPECT_TRUE(store_->HasKey("old.a"));
  EXPECT_FALSE(store_->HasKey("new"));

  // Keys set again after DeleteAll, and keys set then deleted, must come out right in the same save.
  store_->DeleteAll();
  store_->SetInt("new", 3);
  store_->SetInt("old.b", 20);
  store_->SetInt("gone", 4);
  store_->DeleteKey("gone");
  ASSERT_TRUE(store_->Save());
  Open();
  EXPECT_FALSE(store_->HasKey("old.a"));
  EXPECT_FALSE(store_->HasKey("gone"));
  EXPECT_EQ(store_->GetInt("new", 0), 3);
  EXPECT_EQ(store_->GetInt("old.b", 0), 20);

  // Nothing is set after this one, so the save has a deletion as its only change.
  store_->DeleteAll();
  ASSERT_TRUE(store_->Save());
  Open();
  EXPECT_FALSE(store_->HasKey("new"));
  EXPECT_FALSE(store_->HasKey("old.b"));
}

TEST_F(SqlitePrefsTest, FailedSaveWritesNothingAndKeepsChangesPending) {
  Open();
  store_->SetInt("old", 1);
  ASSERT_TRUE(store_->Save());

  // A second connection that stays open beside the store for the rest of the test.
  RawDb raw(file_);
  // Refuses a single key, so the deletion and the other insert of the same save go through first
  // and then have to be undone.
  raw.Run(
      "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'z.refused' "
      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
  store_->DeleteAll();
  store_->SetInt("a.first", 2);  // written before the refused row, so the rollback has work to do
  store_->SetInt("z.refused", 3);
  {
    LogCapture log;
    EXPECT_FALSE(store_->Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("could not save to " + file_.string() + " (refused by test)"));
  }
  EXPECT_TRUE(store_->HasUnsavedChanges());
  // Puts the whole table into one string: "old=1" shows that both the deletion and the first
  // insert were rolled back.
  EXPECT_EQ(raw.Text("SELECT group_concat(key || '=' || value, ',') FROM prefs"), "old=1");

  raw.Run("DROP TRIGGER refuse");
  // Nothing is set again: the changes kept from the failed save are what gets written.
  ASSERT_TRUE(store_->Save());
  Open();
  EXPECT_FALSE(store_->HasKey("old"));
  EXPECT_EQ(store_->GetInt("a.first", 0), 2);
  EXPECT_EQ(store_->GetInt("z.refused", 0), 3);
}

TEST_F(SqlitePrefsTest, NewFileIsMarkedAsOursAndUsesTheWriteAheadLog) {
  Open();
  // Closes the store, so what follows is read from the file rather than seen beside a live store.
  store_.reset();
  RawDb raw(file_);
  EXPECT_EQ(raw.Text("PRAGMA application_id"), std::to_string(SqlitePrefs::kApplicationId));
  EXPECT_EQ(raw.Text("PRAGMA user_version"), "1");
  // Write-ahead mode is recorded in the file itself, so another connection sees it too.
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
}

TEST_F(SqlitePrefsTest, EmptyFileOpensAsAFreshStore) {
  // SQLite takes a file of zero bytes for a new, empty database, so it must not count as broken.
  WriteBytes(file_, "");
  LogCapture log;
  Open();
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(BrokenFiles(folder_).empty());
  store_->SetInt("a", 1);
  ASSERT_TRUE(store_->Save());
  Open();
  EXPECT_EQ(store_->GetInt("a", 0), 1);
}

// One way for a file to be unusable as a save. `make` builds it at the given path, and `reason` is
// how the warning has to go on after the path; it may be only the beginning, as in "(Page ".
struct BrokenCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reason;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const BrokenCase& c, std::ostream* out) {
  *out << c.name;
}

std::string RandomBytes(std::size_t size) {
  // A fixed seed gives the same bytes on every run and call, so a failure can be repeated; callers
  // that need different contents have to add something.
  std::mt19937 rng(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(rng());
  return bytes;
}

// A real prefs file of ours spread over several pages, with one of its pages scribbled over.
void MakeDamagedFile(const fs::path& file) {
  {
    auto store = SqlitePrefs::Open(file);
    ASSERT_NE(store, nullptr);
    // The values alone take 400 * 100 = 40000 characters, far more than the three pages asked for
    // below.
    for (int i = 0; i < 400; ++i) store->SetString("key." + std::to_string(i), std::string(100, 'v'));
    ASSERT_TRUE(store->Save());
  }
  std::string bytes = ReadBytes(file);
  ASSERT_GT(bytes.size(), 3u * 4096u);
  // With 4096-byte pages this is the start of the second page. The first, with the file header and
  // the schema, stays whole, so the damage shows only when pages are checked.
  for (std::size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = '\x5a';
  WriteBytes(file, bytes);
}

// A save of ours whose header names a schema format newer than any SQLite knows.
void MakeUnknownFormatFile(const fs::path& file) {
  {
    auto store = SqlitePrefs::Open(file);
    ASSERT_NE(store, nullptr);
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Save());
  }
  std::string bytes = ReadBytes(file);
  ASSERT_GT(bytes.size(), 48u);
  // The number takes four bytes, highest first, so these writes make it 9.
  bytes[44] = '\0';
  bytes[45] = '\0';
  bytes[46] = '\0';
  bytes[47] = '\x09';  // the schema format number; SQLite knows 1 to 4
  WriteBytes(file, bytes);
}

// A save of ours whose primary-key index no longer matches its rows: one key in the index is spelled
// differently from the row it points at. The quick check cannot see this (it does not compare indexes
// with their tables); every later write to that key goes wrong.
void MakeDamagedIndexFile(const fs::path& file) {
  {
    auto store = SqlitePrefs::Open(file);
    ASSERT_NE(store, nullptr);
    // The letter at the end of each key is what gets changed later; it leaves the length of the
    // key as it is.
    for (int i = 0; i < 20; ++i) store->SetInt("ExerciseLevel_Id" + std::to_string(i) + "a", i);
    ASSERT_TRUE(store->Save());
  }
  int indexPage = 0;
  {
    RawDb raw(file);
    // Leaving write-ahead mode moves the log into the main file, so the bytes changed below are
    // the ones SQLite will read.
    raw.Run("PRAGMA journal_mode = DELETE");
    indexPage =
        std::stoi(raw.Text("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1'"));
  }
  // Page 1 holds the schema, so an index has to start later. Without a matching row std::stoi
  // throws before this line.
  ASSERT_GT(indexPage, 1);
  std::string bytes = ReadBytes(file);
  // Pages are numbered from 1: page 3 would start at 2 * 4096 = 8192.
  const std::size_t pageStart = static_cast<std::size_t>(indexPage - 1) * 4096;
  // The same key also stands in the table's own rows, so the search starts at the index page and
  // the check below keeps it inside that page.
  const std::size_t at = bytes.find("ExerciseLevel_Id7a", pageStart);
  ASSERT_NE(at, std::string::npos);
  ASSERT_LT(at, pageStart + 4096) << "the key must be found inside the index page";
  // The key has 18 characters, so offset 17 is its last one.
  bytes[at + 17] = 'b';  // "...Id7b" still sorts between its neighbours
  WriteBytes(file, bytes);
  RawDb raw(file);
  ASSERT_EQ(raw.Text("PRAGMA quick_check"), "ok") << "the damage must be one the quick check misses";
  ASSERT_NE(raw.Text("PRAGMA integrity_check"), "ok");
}

const BrokenCase kBrokenCases[] = {
    {"RandomBytes", [](const fs::path& file) { WriteBytes(file, RandomBytes(8192)); },
     "is not a SQLite database"},
    {"OtherAppsTablesWithUncheckpointedLog",
     [](const fs::path& file) {
       RawDb raw(file);
       raw.Run(
           "PRAGMA journal_mode=WAL; CREATE TABLE scores(player TEXT, points INTEGER);"
           "INSERT INTO scores VALUES('ann', 12);");
       // Otherwise closing the last connection would write the log into the main file and delete
       // it, and the case needs the table to be in the log.
       raw.KeepWalOnClose();
     },
     "holds another application's tables"},
    {"ForeignApplicationId",
     [](const fs::path& file) {
       RawDb raw(file);
       // The table has the right shape, so the application id alone marks the file as foreign.
       // 305419896 is 0x12345678, the form the message uses.
       raw.Run(
           "PRAGMA application_id = 305419896;"
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);");
     },
     "belongs to another application (application_id 0x12345678)"},
    {"PrefsTableOfAnotherShape",
     [](const fs::path& file) {
       RawDb raw(file);
       // Here the id is right and only the columns differ.
       raw.Run("PRAGMA application_id = " + std::to_string(SqlitePrefs::kApplicationId) +
               "; CREATE TABLE prefs(name TEXT, value TEXT); INSERT INTO prefs VALUES('a', 'b');");
     },
     "has a prefs table of another shape"},
    {"WrittenByANewerVersion",
     [](const fs::path& file) {
       RawDb raw(file);
       // Id and table are both right; only the version is one above the 1 that a new file gets.
       raw.Run("PRAGMA application_id = " + std::to_string(SqlitePrefs::kApplicationId) +
               "; PRAGMA user_version = 2;"
               "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);");
     },
     "was written by a newer version of the game (user_version 2)"},
    {"DamagedPage", MakeDamagedFile, "fails the integrity check (Page "},
    {"DamagedIndex", MakeDamagedIndexFile, "fails the integrity check ("},
    {"UnknownSchemaFormat", MakeUnknownFormatFile, "cannot be read as a save (unsupported file format)"},
};

class BrokenFileTest : public SqlitePrefsTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFileTest, IsMovedAsideIntactAndAFreshStoreOpens) {
  GetParam().make(file_);
  // Read before the store touches the file, as the reference for what has to turn up under the new
  // name.
  const std::string originalBytes = ReadBytes(file_);
  const std::string originalWal = ReadBytes(WithSuffix(file_, "-wal"));
  // Noted separately because ReadBytes gives the same empty string for a missing companion as for
  // an empty one.
  const bool hadWal = fs::exists(WithSuffix(file_, "-wal"));
  const bool hadShm = fs::exists(WithSuffix(file_, "-shm"));

  {
    LogCapture log;
    Open();
    std::vector<fs::path> broken = BrokenFiles(folder_);
    ASSERT_EQ(broken.size(), 1u);
    const fs::path& aside = broken[0];
    EXPECT_TRUE(aside.filename().string().starts_with("prefs.db.broken-")) << aside;
    EXPECT_EQ(ReadBytes(aside), originalBytes);
    // Reading a file in WAL mode makes SQLite create empty companions; they travel with it too.
    EXPECT_EQ(ReadBytes(WithSuffix(aside, "-wal")), originalWal);
    if (hadWal) {
      EXPECT_TRUE(fs::exists(WithSuffix(aside, "-wal")));
    }
    if (hadShm) {
      EXPECT_TRUE(fs::exists(WithSuffix(aside, "-shm")));
    }

    // One warning and nothing else: replacing a broken file is not reported as an error.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.Contains("Prefs: " + file_.string() + " " + GetParam().reason)) << log.Lines()[0].text;
    EXPECT_TRUE(log.Contains("; moved it to " + aside.string() + " and started a fresh store"))
        << log.Lines()[0].text;
  }

  // Both are keys that some of the broken files held; the fresh store must not take them over.
  EXPECT_FALSE(store_->HasKey("a"));
  EXPECT_FALSE(store_->HasKey("key.1"));
  store_->SetInt("a", 1);
  ASSERT_TRUE(store_->Save());
  LogCapture log;
  // The replacement is a proper save, so a second opening is silent and moves nothing more aside.
  Open();
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(store_->GetInt("a", 0), 1);
  EXPECT_EQ(BrokenFiles(folder_).size(), 1u);
}

// The case name becomes part of the test name, so it may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, BrokenFileTest, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST_F(SqlitePrefsTest, BrokenFilesNeverOverwriteEarlierOnes) {
  // Quick enough to fall within one second, so the later names need a counter.
  LogCapture log;
  std::vector<std::string> written;
  for (int i = 0; i < 3; ++i) {
    // The store from the previous round has to let go of the file before it is overwritten.
    store_.reset();
    // RandomBytes repeats itself, so the number in front makes the three contents differ. It also
    // makes their sorted order the order of writing.
    written.push_back("broken file " + std::to_string(i) + RandomBytes(4096));
    WriteBytes(file_, written.back());
    Open();
  }
  std::vector<std::string> aside;
  for (const fs::path& path : BrokenFiles(folder_)) aside.push_back(ReadBytes(path));
  // Sorted by content, because the names need not sort in the order the files were moved.
  std::sort(aside.begin(), aside.end());
  EXPECT_EQ(aside, written);
}

TEST_F(SqlitePrefsTest, FolderThatCannotBeCreatedGivesNullAndAnError) {
  // A plain file takes the name that the folder needs, so the folder cannot be created.
  WriteBytes(dir_.Path() / "data", "a file where the folder should be");
  LogCapture log;
  EXPECT_EQ(SqlitePrefs::Open(file_), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("Prefs: cannot create the folder " + folder_.string()));
}

TEST_F(SqlitePrefsTest, ReadOnlyFolderGivesNullAndLeavesABrokenFileThere) {
  // Permission bits do not stop root, so nothing below would fail.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string bytes = RandomBytes(4096);
  WriteBytes(file_, bytes);
  // Files inside can still be found and read, but none can be created, renamed or deleted.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  LogCapture log;
  EXPECT_EQ(SqlitePrefs::Open(file_), nullptr);
  // The other way to fail: there is no file to move, and a new one cannot be created.
  EXPECT_EQ(SqlitePrefs::Open(folder_ / "new.db"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains("could not be moved aside"));
  EXPECT_TRUE(log.Contains("Prefs: cannot use " + (folder_ / "new.db").string()));
  // Has to come before the end of the test, because TempDir restores only its own top folder and
  // could not empty this one. The checks above are EXPECTs, so a failure still reaches this line.
  fs::permissions(folder_, fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(file_), bytes);
}

// --- A sound save that cannot be used just now ----------------------------------------------------

struct UnusableCase {
  const char* name;
  // The fault that is switched on while the store tries to open the file.
  FaultyVfs::Fault fault;
  const char* reason;
};

void PrintTo(const UnusableCase& c, std::ostream* out) {
  *out << c.name;
}

// The reasons have no closing bracket because the message may go on after them. A full disk reads
// as an input/output error while opening, but as "database or disk is full" when a save hits it in
// a later test.
const UnusableCase kUnusableCases[] = {
    {"NoWritePermission", FaultyVfs::Fault::ReadOnly, "it cannot be written (no write permission"},
    {"ReadError", FaultyVfs::Fault::ReadError, "input/output error"},
    {"DiskFull", FaultyVfs::Fault::DiskFull, "input/output error"},
    {"LockedByAnotherProcess", FaultyVfs::Fault::Locked, "it is in use by another process"},
};

class UnusableSaveTest : public SqlitePrefsTest, public ::testing::WithParamInterface<UnusableCase> {};

// The player's save, as a killed game leaves it: the last saves still in the -wal, the -shm lost (as
// after a reboot), so opening it has to rebuild the index and read the log.
TEST_P(UnusableSaveTest, IsRefusedWithTheReasonAndNeverMovedAside) {
  Open();
  // Nine values from 40 to 48, none of them the default 0 used when they are read back.
  for (int i = 0; i < 9; ++i) store_->SetInt("ExerciseLevel_TypeWarmUp_Id" + std::to_string(i), 40 + i);
  ASSERT_TRUE(store_->Save());
  store_.reset();
  fs::remove(WithSuffix(file_, "-shm"));
  const std::string bytes = ReadBytes(file_);
  const std::string wal = ReadBytes(WithSuffix(file_, "-wal"));

  {
    // Lives only inside this block, so the opening after it meets no fault.
    FaultyVfs vfs;
    vfs.Set(GetParam().fault);
    LogCapture log;
    EXPECT_EQ(SqlitePrefs::Open(file_), nullptr);
    EXPECT_TRUE(BrokenFiles(folder_).empty()) << "a sound save is never moved aside";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Contains("Prefs: cannot use " + file_.string() + " (" + GetParam().reason))
        << log.Lines()[0].text;
  }
  // The refused opening must not have changed a byte in either file.
  EXPECT_EQ(ReadBytes(file_), bytes);
  EXPECT_EQ(ReadBytes(WithSuffix(file_, "-wal")), wal);
  // Once the fault is gone, the same files open as usual with all values.
  Open();
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(store_->GetInt("ExerciseLevel_TypeWarmUp_Id" + std::to_string(i), 0), 40 + i);
}

INSTANTIATE_TEST_SUITE_P(Faults, UnusableSaveTest, ::testing::ValuesIn(kUnusableCases),
                         [](const ::testing::TestParamInfo<UnusableCase>& info) { return info.param.name; });

TEST_F(SqlitePrefsTest, SavesThatFailAreReportedUntilOneWorksAgain) {
  {
    FaultyVfs vfs;
    // The store is opened while the faulty layer is in place but still harmless, so the fault can
    // be switched on between two saves.
    Open();
    store_->SetInt("Gold", 1);
    ASSERT_TRUE(store_->Save());
    EXPECT_FALSE(store_->SaveFailing());
    vfs.Set(FaultyVfs::Fault::DiskFull);
    LogCapture log;
    store_->SetInt("Gold", 2);
    EXPECT_FALSE(store_->Save());
    EXPECT_TRUE(store_->SaveFailing());
    store_->SetInt("Gold", 3);
    EXPECT_FALSE(store_->Save());
    // Each failed try is counted, although only the first is logged.
    EXPECT_EQ(store_->FailedSaves(), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "one line per run of failures, not one per retry";
    EXPECT_TRUE(log.Contains("could not save to " + file_.string() + " (database or disk is full)"));
    vfs.Set(FaultyVfs::Fault::None);
    // No value is set after the last failure, so this writes what was still pending.
    EXPECT_TRUE(store_->Save());
    EXPECT_FALSE(store_->SaveFailing());
    EXPECT_TRUE(log.Contains("Prefs: saving to " + file_.string() + " works again"));
    // The store was opened with the faulty layer in place, so it is closed before that layer goes
    // away.
    store_.reset();
  }
  Open();
  EXPECT_EQ(store_->GetInt("Gold", 0), 3);
}

TEST_F(SqlitePrefsTest, SettingTheStoredValueAgainIsNoChange) {
  Open();
  store_->SetInt("i", 1);
  store_->SetFloat("f", -0.0f);
  store_->SetString("s", "x");
  ASSERT_TRUE(store_->Save());
  store_->SetInt("i", 1);
  store_->SetString("s", "x");
  // Deleting what is not there leaves nothing to save either.
  store_->DeleteKey("missing");
  EXPECT_FALSE(store_->HasUnsavedChanges());
  store_->SetFloat("f", 0.0f);
  EXPECT_TRUE(store_->HasUnsavedChanges()) << "-0 and 0 are different floats";
  ASSERT_TRUE(store_->Save());
  // The same digit as the stored integer 1, but as a string.
  store_->SetString("i", "1");
  EXPECT_TRUE(store_->HasUnsavedChanges()) << "another kind is a change";
}

// Keys once asked for are found again without the map: what a key holds must follow every set
// and delete.
TEST_F(SqlitePrefsTest, DeletedKeysAreGoneForReadsAndSettingThemAgainIsAChange) {
  Open();
  store_->SetInt("kept", 1);
  store_->SetInt("deleted", 2);
  store_->SetString("cleared", "x");
  ASSERT_TRUE(store_->Save());
  ASSERT_EQ(store_->GetInt("deleted", 0), 2);  // each key asked for before it goes
  ASSERT_EQ(store_->GetString("cleared", ""), "x");

  store_->DeleteKey("deleted");
  EXPECT_FALSE(store_->HasKey("deleted"));
  EXPECT_EQ(store_->GetInt("deleted", -1), -1);
  EXPECT_EQ(store_->KindOf("deleted"), std::nullopt);
  ASSERT_TRUE(store_->Save());
  // The value equals the one stored before the deletion, so comparing it with a remembered old
  // value would wrongly find no change.
  store_->SetInt("deleted", 2);
  EXPECT_TRUE(store_->HasUnsavedChanges()) << "setting a deleted key to its old value stores it again";
  ASSERT_TRUE(store_->Save());

  store_->DeleteAll();
  EXPECT_FALSE(store_->HasKey("kept"));
  EXPECT_EQ(store_->GetString("cleared", "none"), "none");
  ASSERT_TRUE(store_->Save());
  // The same trap after DeleteAll, which has to forget every key at once.
  store_->SetString("cleared", "x");
  EXPECT_TRUE(store_->HasUnsavedChanges());
  ASSERT_TRUE(store_->Save());

  // A key asked for before it had a value has one once it is set.
  EXPECT_FALSE(store_->HasKey("late"));
  // Two reads that find nothing come before the set, so a remembered "not there" would show in the
  // checks after it.
  EXPECT_EQ(store_->GetFloat("late", 0.5f), 0.5f);
  store_->SetFloat("late", 2.0f);
  EXPECT_TRUE(store_->HasKey("late"));
  EXPECT_EQ(store_->GetFloat("late", 0.5f), 2.0f);
  EXPECT_EQ(store_->KindOf("late"), PrefsStore::Kind::Float);
  ASSERT_TRUE(store_->Save());

  Open();
  EXPECT_EQ(store_->GetString("cleared", ""), "x");
  EXPECT_EQ(store_->GetFloat("late", 0.0f), 2.0f);
  EXPECT_FALSE(store_->HasKey("kept"));
  EXPECT_FALSE(store_->HasKey("deleted"));
}

// The save's statements are prepared once and kept: a schema changed by another connection after
// they were prepared (a table emptied and a trigger added) is what the next saves use.
TEST_F(SqlitePrefsTest, KeptStatementsFollowASchemaChangedByAnotherConnection) {
  Open();
  store_->SetInt("a", 1);
  // Makes the store run its save statements once before the schema changes.
  ASSERT_TRUE(store_->Save());
  RawDb raw(file_);
  raw.Run(
      "CREATE TRIGGER double_it AFTER INSERT ON prefs WHEN NEW.key = 'b' "
      "BEGIN UPDATE prefs SET value = NEW.value * 2 WHERE key = 'b'; END;");
  store_->SetInt("b", 21);
  ASSERT_TRUE(store_->Save());
  // 21 was set and 42 is in the table, so the trigger ran inside the store's own save.
  EXPECT_EQ(raw.Text("SELECT value FROM prefs WHERE key = 'b'"), "42");
  raw.Run("DROP TRIGGER double_it");
  // Without the trigger the value arrives as it is: 5, not 10.
  store_->SetInt("b", 5);
  ASSERT_TRUE(store_->Save());
  EXPECT_EQ(raw.Text("SELECT group_concat(key || '=' || value, ',') FROM prefs"), "a=1,b=5");
}

// --- Killed in the middle of saving ------------------------------------------------------------------

constexpr const char* kCounterA = "counter.a";
// Set last in every save while the first counter is set first, so equal values mean the save
// arrived whole.
constexpr const char* kCounterB = "counter.b";
constexpr const char* kCounterText = "counter.text";
// Holds a large value whose letter depends on the counter, so pages of two different saves cannot
// pass for one.
constexpr const char* kPadding = "counter.padding";

// Runs in the forked child: saves forever, reporting each finished save's counter down `reportFd`.
[[noreturn]] void SaveUntilKilled(const fs::path& file, int reportFd) {
  std::unique_ptr<SqlitePrefs> store = SqlitePrefs::Open(file);
  // _exit ends the child without running the test program's exit handlers a second time. The codes
  // 2, 3 and 4 tell in the parent's status which step failed.
  if (!store) _exit(2);
  // Goes on from the counter in the file, so the numbers keep rising from round to round.
  for (int n = store->GetInt(kCounterA, 0) + 1;; ++n) {
    store->SetInt(kCounterA, n);
    store->SetString(kCounterText, std::to_string(n));
    // Spreads every save over several pages, so a torn save would show.
    store->SetString(kPadding, std::string(20000, static_cast<char>('a' + n % 26)));
    store->SetInt(kCounterB, n);
    if (!store->Save()) _exit(3);
    // Reported only after Save has returned, so any number in the pipe stands for a finished save.
    if (write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
  }
}

TEST_F(SqlitePrefsTest, KillMidSaveLeavesTheLastCompleteSave) {
  // Differs on every run; the trace prints it, so the delays of a failed run can be drawn again.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMicros(0, 30000);

  // All rounds use one file, so each child starts from what the previous kill left behind.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      SaveUntilKilled(file_, pipeFds[1]);
    }
    // As long as the parent held a write end, the reading loop below would never see the end of
    // the pipe.
    close(pipeFds[1]);

    // Kill only once the child is saving, at a random moment after that.
    int reported = 0;
    // Blocks until the first save is reported, or gets nothing if the child ends before that.
    bool saving = read(pipeFds[0], &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported);
    if (saving) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    kill(child, SIGKILL);
    int status = 0;
    // Once this returns the child is gone and can add nothing more to the pipe or the file.
    waitpid(child, &status, 0);
    // Reads the reports written before the kill; the last one is the newest save known to be
    // finished.
    for (int next; read(pipeFds[0], &next, sizeof next) == static_cast<ssize_t>(sizeof next);)
      reported = next;
    close(pipeFds[0]);
    ASSERT_TRUE(saving) << "the child stopped before its first save, status " << status;
    // An exit by the child's own codes would mean that it was not killed while saving.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    LogCapture log;
    Open();
    EXPECT_TRUE(log.Lines().empty());
    int a = store_->GetInt(kCounterA, -1);
    EXPECT_EQ(store_->GetInt(kCounterB, -1), a);
    EXPECT_EQ(store_->GetString(kCounterText, ""), std::to_string(a));
    EXPECT_EQ(store_->GetString(kPadding, ""), std::string(20000, static_cast<char>('a' + a % 26)));
    // Every save the child saw finish is on disk; at most one more finished without being reported.
    EXPECT_GE(a, reported);
    // The kill can fall between a finished save and its report: after a report of 41 the file may
    // hold 41 or 42.
    EXPECT_LE(a, reported + 1);
    store_.reset();  // no connection may be open across the next fork
  }
  // A killed save must never be taken for a broken file in any round.
  EXPECT_TRUE(BrokenFiles(folder_).empty());
}

// --- The Prefs facade --------------------------------------------------------------------------------

TEST(PrefsTest, WithoutAStoreUsesMemoryAndWarnsOnce) {
  // The facade is shared by the whole program, so the test first removes whatever store may be
  // installed.
  Prefs::Use(nullptr);
  LogCapture log;
  EXPECT_FALSE(Prefs::HasStore());
  Prefs::SetInt("prefs-test.fallback", 3);
  // Reads back through the facade, so the fallback really keeps values and does not just swallow
  // them.
  EXPECT_EQ(Prefs::GetInt("prefs-test.fallback"), 3);
  EXPECT_TRUE(Prefs::Save());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("Prefs: no store installed"));
}

TEST(PrefsTest, InstalledStoreReceivesEveryCall) {
  MemoryPrefs installed;
  // The facade is given a plain pointer, so this local store has to be uninstalled before the test
  // returns.
  Prefs::Use(&installed);
  LogCapture log;
  EXPECT_TRUE(Prefs::HasStore());
  Prefs::SetInt("i", 4);
  Prefs::SetFloat("f", 0.5f);
  Prefs::SetString("s", "text");
  Prefs::DeleteKey("f");
  // Read from the store itself, to show that the calls arrived there and not in the fallback.
  EXPECT_EQ(installed.GetInt("i", 0), 4);
  EXPECT_FALSE(installed.HasKey("f"));
  EXPECT_EQ(Prefs::GetString("s"), "text");
  EXPECT_EQ(Prefs::GetFloat("missing", 1.25f), 1.25f);
  Prefs::DeleteAll();
  EXPECT_FALSE(installed.HasKey("i"));
  EXPECT_TRUE(log.Lines().empty());

  // Removing the store starts a new stretch on the fallback, which is worth one warning again.
  Prefs::Use(nullptr);
  // Two calls without a store, but only one warning for the new stretch.
  Prefs::HasKey("i");
  Prefs::HasKey("i");
  EXPECT_EQ(log.Count("Prefs: no store installed"), 1u);
}

}  // namespace
}  // namespace engine
