/*
 * Checks the game's key-value saving from the memory buffer down to the database file. The first
 * tests write through LocalDataBuffer, which holds values until a save, and read them back through
 * Prefs, the direct store, to see what has been passed on. The later ones start a host on a
 * temporary directory and open prefs.db over a separate read-only SQLite connection, so they see
 * the disk and not what the process remembers. There a FaultyVfs can make saves fail or report WAL
 * writes, and it has to be in place before the host opens the save.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/prefs/PrefsStore.h"
#include "game/rewards/GuideState.h"
#include "game/runner/Script.h"
#include "game/runner/ScriptRunner.h"
#include "game/screens/SaveNotice.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/LocalDataBufferDriver.h"
#include "game/store/LocalSave.h"
#include "support/FaultyVfs.h"
#include "support/GameRunFixture.h"
#include "support/ShippedResources.h"

namespace {

using engine::Prefs;

class StoreTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so this keeps Boot from
    // running on a half-prepared fixture.
    if (HasFatalFailure()) return;
    Boot();
  }
};

TEST_F(StoreTest, BoolsAreStoredAsOneOrZeroAndOnlyOneReadsTrue) {
  LocalDataBuffer::SetBool("flag", true);
  LocalDataBuffer::SetBool("off", false);
  EXPECT_FALSE(Prefs::HasKey("flag")) << "writes wait for the next save";
  LocalDataBuffer::SaveAll();
  EXPECT_EQ(Prefs::GetInt("flag"), 1);
  // The default of 7 tells a stored 0 from a missing key, which would read as 7.
  EXPECT_EQ(Prefs::GetInt("off", 7), 0);

  // The 2 goes in behind the buffer. It reads as false although the default passed is true, so a
  // default answers only for an absent key.
  Prefs::SetInt("two", 2);
  Host().Restart();
  Host().Frames(1);
  EXPECT_TRUE(LocalDataBuffer::GetBool("flag", false));
  EXPECT_FALSE(LocalDataBuffer::GetBool("two", true));
  EXPECT_TRUE(LocalSave::GetBool("missing", true));
  EXPECT_FALSE(LocalSave::GetBool("two", true));
}

TEST_F(StoreTest, DoublesAreWrittenWithFifteenSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // The second value has ten digits before the point, so five remain after it: .123456789 rounds
  // to .12346. The sum 0.1 + 0.2 is slightly above 0.3 in binary, and fifteen digits round that
  // away.
  const Case cases[] = {
      {123456789.123, "123456789.123"},
      {1234567890.123456789, "1234567890.12346"},
      {1e20, "1E+20"},
      {0.1 + 0.2, "0.3"},
      {-5000, "-5000"},
      {0.00001, "1E-05"},
      {0, "0"},
  };
  for (const Case& c : cases) {
    LocalDataBuffer::SetDouble("d", c.value);
    LocalDataBuffer::SaveAll();
    EXPECT_EQ(Prefs::GetString("d"), c.text);
  }
  // Planted as text in the direct store, so the read after the restart tests parsing apart from
  // the formatter above.
  Prefs::SetString("fifteen", "1234567890.12346");
  Host().Restart();
  Host().Frames(1);
  EXPECT_DOUBLE_EQ(LocalDataBuffer::GetDouble("fifteen", 0), 1234567890.12346);
}

TEST_F(StoreTest, NumbersIgnoreTheUsersLocale) {
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
  const char* chosen = nullptr;
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  }
  if (!chosen) GTEST_SKIP() << "no comma-decimal locale installed";
  // Streams take the C++ global locale, which setlocale alone leaves unchanged, so both kinds of
  // formatting now use the comma.
  std::locale::global(std::locale(chosen));
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5") << "the locale really uses a comma";

  LocalDataBuffer::SetDouble("d", 1234.5);
  LocalDataBuffer::SaveAll();
  EXPECT_EQ(Prefs::GetString("d"), "1234.5");
  EXPECT_EQ(LocalDataBuffer::ParseDouble("1234.5"), 1234.5);
  EXPECT_FALSE(LocalDataBuffer::ParseDouble("1234,5"));
  // The locale belongs to the whole process; left in place, it would reach the tests that run
  // after this one.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
}

TEST_F(StoreTest, MissingKeysReadAsDefaultsWithoutBeingCached) {
  // This read must leave no entry behind: a cached 5 would hide the 9 stored next.
  EXPECT_EQ(LocalDataBuffer::GetInt("k", 5), 5);
  Prefs::SetInt("k", 9);  // stored by someone else later
  EXPECT_EQ(LocalDataBuffer::GetInt("k", 5), 9);
  LocalDataBuffer::SetInt("k", 7);
  EXPECT_EQ(LocalDataBuffer::GetInt("k", 5), 7);
  EXPECT_EQ(Prefs::GetInt("k"), 9) << "the buffer and the direct store differ until a save";

  Prefs::SetString("bad", "not a number");
  EXPECT_EQ(LocalDataBuffer::GetDouble("bad", 2.5), 2.5);
  EXPECT_TRUE(LocalDataBuffer::HasKey("k"));
  EXPECT_FALSE(LocalDataBuffer::HasKey("nowhere"));
}

TEST_F(StoreTest, SavingTwiceChangesNothingAndDeleteAllForgetsEverything) {
  LocalDataBuffer::SetInt("i", 3);
  LocalDataBuffer::SetFloat("f", 0.25f);
  LocalDataBuffer::SetString("s", "text");
  LocalDataBuffer::SaveAll();
  LocalDataBuffer::SaveAll();
  EXPECT_EQ(Prefs::GetInt("i"), 3);
  EXPECT_EQ(Prefs::GetFloat("f"), 0.25f);
  EXPECT_EQ(Prefs::GetString("s"), "text");

  LocalDataBuffer::DeleteAll();
  EXPECT_EQ(LocalDataBuffer::GetInt("i", -1), -1);
  EXPECT_EQ(LocalDataBuffer::GetString("s", "none"), "none");
  EXPECT_FALSE(Prefs::HasKey("FirstLoginTimeKey"));
}

TEST_F(StoreTest, DriverSavesEveryThirtySecondsAndOnPauseFocusLossAndShutDown) {
  LocalDataBuffer::SetInt("autosaved", 1);
  // 29.0 s stays short of the interval, and 1.1 s more makes 30.1 s, just past it.
  Host().Advance(29.0);
  EXPECT_FALSE(Prefs::HasKey("autosaved"));
  Host().Advance(1.1);
  EXPECT_TRUE(Prefs::HasKey("autosaved"));

  // Each trigger gets its own key, so a save made by an earlier trigger cannot satisfy a later
  // check. Focus is lost while the app is still paused.
  LocalDataBuffer::SetInt("paused", 1);
  App().SetPause(true);
  EXPECT_TRUE(Prefs::HasKey("paused"));
  LocalDataBuffer::SetInt("unfocused", 1);
  App().SetFocus(false);
  EXPECT_TRUE(Prefs::HasKey("unfocused"));
  LocalDataBuffer::SetInt("quit", 1);
  Host().Quit();
  EXPECT_TRUE(Prefs::HasKey("quit"));
}

TEST_F(StoreTest, RemovingTheDriverSaves) {
  LocalDataBuffer::SetInt("removed", 4);
  // The value is checked with no frame in between, so the save has to happen during the
  // destruction itself.
  engine::DestroyImmediate(LocalDataBufferDriver::Instance()->gameObject());
  EXPECT_EQ(Prefs::GetInt("removed"), 4);
}

}  // namespace

// --- Durable within a second, on the real save file ---------------------------------------------------

namespace durability {

namespace fs = std::filesystem;

// Reads the save file the way the next start would, while the game still holds it open.
std::optional<std::string> OnDisk(const fs::path& file, const std::string& key) {
  // The result is empty when the file does not open, the query fails or the key has no row. A row
  // whose value is NULL gives an empty string instead.
  sqlite3* db = nullptr;
  std::optional<std::string> value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        value = text ? reinterpret_cast<const char*>(text) : "";
      }
    }
    // Finalizing a null statement does nothing, so a failed prepare needs no branch. The statement
    // must go before the connection, or sqlite3_close refuses as busy.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return value;
}

// The guide's first two steps: the guided tap and the guided first purchase; after them the main
// screen takes taps.
constexpr const char* kGuidedStart =
    "wait 1\ntap GuideWindow/BtnRoot/btn_energy\nwait 0.2\ntap GuideWindow/BtnRoot/BtnUpgrade\nwait 0.2\n";

class DiskStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseShippedResources());
    engine::Clock::Set(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0));
    // The process id keeps parallel runs apart and the test name keeps the tests of one run apart.
    // The directory is cleared first in case an earlier process had the same id.
    data_ = fs::temp_directory_path() / ("pulsegym-store-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data_);
  }
  void TearDown() override {
    // The hooks see the test's own locals, which are gone by now.
    if (vfs_) vfs_->OnWalWrite(nullptr);
    // The host goes first because it holds the save open through the VFS; the directory goes once
    // nothing uses it.
    host_.reset();
    vfs_.reset();
    engine::Clock::Reset();
    fs::remove_all(data_);
  }

  // Must exist before the save is opened, and outlive it.
  FaultyVfs& Vfs() {
    if (!vfs_) vfs_ = std::make_unique<FaultyVfs>();
    return *vfs_;
  }

  void Boot() {
    GameOptions options;
    options.dataDir = data_;
    options.logToStderr = false;
    host_ = std::make_unique<GameHost>(options);
    ASSERT_EQ(host_->StartError(), "");
    host_->Boot();
    host_->Frames(3);
  }

  void Play(const std::string& lines) {
    Script script = Script::Parse(lines);
    ASSERT_TRUE(script.Ok()) << script.error;
    std::ostringstream out;
    // The runner's output is collected and shown only when the script returns non-zero.
    ScriptRunner runner(*host_, out);
    EXPECT_EQ(runner.Run(script), 0) << out.str();
  }

  std::optional<std::string> Disk(const std::string& key) const { return OnDisk(data_ / "prefs.db", key); }

  bool NoticeShown() {
    // A scene without a SaveNotice counts as not shown.
    SaveNotice* notice = host_->App().GetScene().FindObjectOfType<SaveNotice>();
    return notice && notice->IsShown();
  }

  static std::string Taps(int count, double gap) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += "tap MainWindow/Energy/btn_energy\nwait " + std::to_string(gap) + "\n";
    return text;
  }

  engine::LogCapture log_;
  fs::path data_;
  // Members are destroyed in reverse order, so standing before host_ makes the VFS outlive the
  // host here too.
  std::unique_ptr<FaultyVfs> vfs_;
  std::unique_ptr<GameHost> host_;
};

// What a player loses to a kill 22 s into a fresh game: the guide's first steps and four warm-up levels.
TEST_F(DiskStoreTest, PurchasesAndGuideStepsReachTheDiskWithinASecond) {
  Boot();
  // The guide's purchase gives level 1 and the three taps on the row's button add three, hence
  // level 4. The eight energy taps before them earn the gold.
  Play("wait 21\n" + std::string(kGuidedStart) + Taps(8, 0.0) +
       "tap MainWindow/Bottom/Upgrade/CommonUpgrade/Viewport/Content/#0/BtnUpgrade\n"
       "tap MainWindow/Bottom/Upgrade/CommonUpgrade/Viewport/Content/#0/BtnUpgrade\n"
       "tap MainWindow/Bottom/Upgrade/CommonUpgrade/Viewport/Content/#0/BtnUpgrade\n"
       "expect level 0 WarmUp == 4\n");
  const double goldAfterPurchases = std::stod(LocalSave::GetString("Gold", "0"));
  host_->Advance(1.0);
  EXPECT_EQ(Disk("ExerciseLevel_TypeWarmUp_Id0"), "4");
  EXPECT_EQ(Disk("GuideStateKey_idEnergy"), std::to_string(static_cast<int>(State::Completed)));
  EXPECT_EQ(Disk("GuideStateKey_idWarmUp"), std::to_string(static_cast<int>(State::Completed)));
  // The balance goes through the direct store; income may have added to it since.
  ASSERT_TRUE(Disk("Gold"));
  EXPECT_GE(std::stod(*Disk("Gold")), goldAfterPurchases);
  EXPECT_TRUE(Disk("FirstLoginTimeKey")) << "so the next start is not a brand-new game";
}

TEST_F(DiskStoreTest, DirectWritesReachTheDiskWithinASecond) {
  Boot();
  LocalSave::SetBool("OpenMusic", false);
  // One second is far below the thirty-second autosave, so that timer cannot be what wrote the
  // value.
  host_->Advance(1.0);
  EXPECT_EQ(Disk("OpenMusic"), "0");
}

// Saves asked for by progress come at most once a second, and not at all while nothing changes.
TEST_F(DiskStoreTest, ProgressSavesComeAtMostOncePerSecondAndOnlyAfterAChange) {
  std::vector<std::int64_t> saveFrames;
  Vfs().OnWalWrite([&] {
    // One save can write to the WAL several times in a frame; comparing with the last entry counts
    // them as one.
    if (saveFrames.empty() || saveFrames.back() != engine::Time::FrameCount())
      saveFrames.push_back(engine::Time::FrameCount());
  });
  Boot();
  // The guide's first tap; then, with no income yet, nothing changes.
  Play("wait 1\ntap GuideWindow/BtnRoot/btn_energy\nwait 1.1\n");
  // Forgets the saves of the boot and the first guide step, so that only the five idle seconds are
  // judged.
  saveFrames.clear();
  host_->Advance(5.0);
  EXPECT_TRUE(saveFrames.empty()) << saveFrames.size() << " saves while nothing was earned or bought";

  Play("tap GuideWindow/BtnRoot/BtnUpgrade\nwait 0.2\n" + Taps(100, 0.1));
  // 100 taps 0.1 s apart last about 10 s, so one save a second gives about ten; nine allows for
  // the edges.
  ASSERT_GE(saveFrames.size(), 9u) << "ten seconds of tapping";
  for (std::size_t i = 1; i < saveFrames.size(); ++i) {
    // Frame numbers stand in for time here, with 60 frames to the second.
    EXPECT_GE(saveFrames[i] - saveFrames[i - 1], 60) << "save " << i;
  }
}

TEST_F(DiskStoreTest, AFailingSaveShowsTheNoticeKeepsTryingAndRecovers) {
  FaultyVfs& vfs = Vfs();
  Boot();
  // A spell without a fault comes first, so the notice seen later is due to the full disk and not
  // to the boot.
  host_->Advance(1.1);
  EXPECT_FALSE(NoticeShown());

  vfs.Set(FaultyVfs::Fault::DiskFull);
  LocalSave::SetInt("probe", 1);
  host_->Advance(0.1);
  EXPECT_TRUE(NoticeShown());
  EXPECT_TRUE(host_->Store().SaveFailing());
  const int failures = host_->FailedSaves();
  EXPECT_GE(failures, 1);
  host_->Advance(3.0);
  // Three seconds hold about three tries; asking for two allows for where in the second the count
  // was taken.
  EXPECT_GE(host_->FailedSaves(), failures + 2) << "tried again every second";
  EXPECT_TRUE(log_.Contains("Prefs: could not save to " + (data_ / "prefs.db").string()));

  vfs.Set(FaultyVfs::Fault::None);
  // Long enough for the next retry. The probe is not set again, so the value written during the
  // fault has to survive until a save succeeds.
  host_->Advance(1.1);
  EXPECT_FALSE(NoticeShown());
  EXPECT_FALSE(host_->Store().SaveFailing());
  EXPECT_EQ(Disk("probe"), "1");
}

}  // namespace durability
