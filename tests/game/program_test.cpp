#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefs.h"
#include "support/ShippedResources.h"

// The real program, run as a player would run it.
namespace {

namespace fs = std::filesystem;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pulsegym-program-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // `errors`: where the program's stderr goes (default: nowhere). `fileSizeLimit`: the most bytes the
  // program may write into any one file, as on a disk that is about to be full.
  pid_t Spawn(const std::vector<std::string>& args, const fs::path& errors = "/dev/null",
              rlim_t fileSizeLimit = RLIM_INFINITY) {
    pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> argv;
      std::string program = PULSEGYM_BINARY;
      argv.push_back(program.data());
      std::vector<std::string> copy = args;
      // Every run names the game's resources, as the program's own search depends on where it was built.
      if (std::find(copy.begin(), copy.end(), "--resources") == copy.end())
        copy.insert(copy.begin(), {"--resources", ShippedResources().string()});
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      if (fileSizeLimit != RLIM_INFINITY) {
        // A write past the limit then fails with an error instead of ending the process.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    return pid;
  }

  int Run(const std::vector<std::string>& args) {
    int status = 0;
    ::waitpid(Spawn(args), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  struct Outcome {
    int exit = -1;
    std::string errors;
  };

  Outcome RunCapturing(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
    const fs::path errors = dir / "stderr.txt";
    int status = 0;
    ::waitpid(Spawn(args, errors, fileSizeLimit), &status, 0);
    Outcome outcome;
    outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.errors = ReadText(errors);
    return outcome;
  }

  static std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

  static std::vector<std::string> HeadlessIn(const fs::path& data, double seconds) {
    return {"--headless", "--data-dir", data.string(), "--seconds", std::to_string(seconds)};
  }

  std::vector<std::string> Headless(double seconds) {
    return {"--headless", "--data-dir", dir.string(), "--seconds", std::to_string(seconds)};
  }

  std::unique_ptr<engine::SqlitePrefs> OpenSave() { return engine::SqlitePrefs::Open(dir / "prefs.db"); }

  bool AnyBrokenFile() const { return AnyBrokenFile(dir); }
  static bool AnyBrokenFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().find("broken") != std::string::npos) return true;
    }
    return false;
  }

  engine::LogCapture log;
  fs::path dir;
};

TEST_F(ProgramTest, HeadlessRunStoresTheClockAndASecondRunKeepsTheFirstLogin) {
  ASSERT_EQ(Run(Headless(3)), 0);
  std::string firstLogin;
  {
    auto save = OpenSave();
    ASSERT_TRUE(save);
    firstLogin = save->GetString("FirstLoginTimeKey", "");
    EXPECT_FALSE(firstLogin.empty());
    EXPECT_TRUE(save->HasKey("OpenGameTimeKey"));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_EQ(Run(Headless(1)), 0);
  auto save = OpenSave();
  ASSERT_TRUE(save);
  EXPECT_EQ(save->GetString("FirstLoginTimeKey", ""), firstLogin);
  // Both runs fall on one calendar day unless this test straddles midnight.
  if (save->GetString("OpenGameTimeKey", "").substr(0, 10) == firstLogin.substr(0, 10)) {
    EXPECT_FALSE(save->HasKey("ActiveTimeKey"));
  }
  EXPECT_TRUE(fs::exists(dir / "pulsegym.log"));
}

TEST_F(ProgramTest, KillingThePlayingGameNeverDamagesTheSave) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayMs(5, 120);
  double lastPlayed = 0.0;
  for (int round = 0; round < 8; ++round) {
    pid_t pid = Spawn(Headless(1e7));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    auto save = OpenSave();
    ASSERT_TRUE(save) << "round " << round;
    EXPECT_FALSE(AnyBrokenFile()) << "round " << round;
    if (save->HasKey("GameTimeKey")) {
      EXPECT_TRUE(save->HasKey("FirstLoginTimeKey"));
      double played = std::stod(save->GetString("GameTimeKey", "0"));
      EXPECT_GE(played, lastPlayed) << "a completed save never goes back";
      lastPlayed = played;
    }
  }
}

// A fresh start in an explicit folder wipes it (scripts and tests rely on that); in the player's own
// folder the earlier save is moved aside instead, so replaying a script never loses anyone's progress.
TEST_F(ProgramTest, FreshStartKeepsThePlayersOwnSaveAside) {
  const char* previous = std::getenv("XDG_DATA_HOME");
  const std::string saved = previous ? previous : "";
  ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
  const fs::path own = dir / "pulsegym";
  ASSERT_EQ(Run({"--headless", "--seconds", "1"}), 0);
  ASSERT_TRUE(fs::exists(own / "prefs.db"));
  ASSERT_EQ(Run({"--headless", "--fresh", "--seconds", "1"}), 0);
  previous ? ::setenv("XDG_DATA_HOME", saved.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");

  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(own)) {
    if (entry.path().filename().string().rfind("before-fresh-", 0) == 0) kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(fs::exists(kept[0] / "prefs.db"));
  EXPECT_TRUE(engine::SqlitePrefs::Open(kept[0] / "prefs.db")->HasKey("FirstLoginTimeKey"));

  ASSERT_EQ(Run({"--headless", "--fresh", "--data-dir", (dir / "given").string(), "--seconds", "1"}), 0);
  ASSERT_EQ(Run({"--headless", "--fresh", "--data-dir", (dir / "given").string(), "--seconds", "1"}), 0);
  for (const auto& entry : fs::directory_iterator(dir / "given")) {
    EXPECT_EQ(entry.path().filename().string().find("before-fresh-"), std::string::npos);
  }
}

// The folder the save lives in must be able to hold it; otherwise the game says so and does not play
// a session that would be lost.
TEST_F(ProgramTest, DataFolderThatCannotHoldTheSaveStopsStartUp) {
  const fs::path file = dir / "not-a-folder";
  WriteText(file, "a file where the folder should be");
  Outcome outcome = RunCapturing(HeadlessIn(file, 1));
  EXPECT_EQ(outcome.exit, 3);
  EXPECT_NE(outcome.errors.find("pulsegym: cannot start: the data folder \"" + file.string() +
                                "\" cannot be used: it is a file, not a folder"),
            std::string::npos)
      << outcome.errors;
  EXPECT_EQ(ReadText(file), "a file where the folder should be");

  // A folder below a file cannot be made either.
  outcome = RunCapturing(HeadlessIn(file / "pulsegym", 1));
  EXPECT_EQ(outcome.exit, 3);
  EXPECT_NE(outcome.errors.find("cannot be created"), std::string::npos) << outcome.errors;

  // Root may write anywhere it has permission bits for; sysfs refuses new files even to root.
  const int probe = ::open("/sys/pulsegym-probe", O_RDWR | O_CREAT, 0644);
  if (probe >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) {
    if (probe >= 0) ::close(probe);
    GTEST_SKIP() << "no folder here refuses new files";
  }
  outcome = RunCapturing(HeadlessIn("/sys", 1));
  EXPECT_EQ(outcome.exit, 3);
  EXPECT_NE(outcome.errors.find("the data folder \"/sys\" cannot be written ("), std::string::npos)
      << outcome.errors;
}

TEST_F(ProgramTest, SecondCopyOnTheSameSaveRefusesAndAKilledCopyNeverBlocks) {
  const fs::path data = dir / "data";
  pid_t first = Spawn(HeadlessIn(data, 1e7));
  // Running once its save exists.
  for (int i = 0; i < 500 && !fs::exists(data / "prefs.db"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(data / "prefs.db"));

  Outcome second = RunCapturing(HeadlessIn(data, 1));
  EXPECT_EQ(second.exit, 3);
  EXPECT_NE(second.errors.find("the data folder \"" + data.string() + "\" is in use by another copy"),
            std::string::npos)
      << second.errors;
  // The second copy's --fresh must not have wiped the first one's save either.
  std::vector<std::string> fresh = HeadlessIn(data, 1);
  fresh.push_back("--fresh");
  EXPECT_EQ(RunCapturing(fresh).exit, 3);
  EXPECT_TRUE(fs::exists(data / "prefs.db"));

  ::kill(first, SIGKILL);
  int status = 0;
  ::waitpid(first, &status, 0);
  Outcome after = RunCapturing(HeadlessIn(data, 1));
  EXPECT_EQ(after.exit, 0) << after.errors;
  EXPECT_FALSE(AnyBrokenFile());
}

// A disk that fills during play: the game goes on, keeps trying, and the run does not end as a success.
TEST_F(ProgramTest, SavesThatFailDuringAHeadlessRunMakeItExitNonZero) {
  const fs::path data = dir / "data";
  const fs::path script = dir / "taps.script";
  std::string taps =
      "wait 1\ntap GuideWindow/BtnRoot/btn_energy\nwait 0.2\ntap GuideWindow/BtnRoot/BtnUpgrade\nwait 0.2\n";
  for (int i = 0; i < 60; ++i) taps += "wait 0.5\ntap MainWindow/Energy/btn_energy\n";
  WriteText(script, taps);
  Outcome outcome = RunCapturing({"--headless", "--fresh", "--data-dir", data.string(), "--script",
                                  script.string(), "--resources", PULSEGYM_SOURCE_DIR "/resources"},
                                 96 * 1024);
  EXPECT_EQ(outcome.exit, 4) << outcome.errors;
  EXPECT_NE(outcome.errors.find("Prefs: could not save to " + (data / "prefs.db").string()),
            std::string::npos)
      << outcome.errors;
  EXPECT_NE(outcome.errors.find("save(s) of this run failed"), std::string::npos) << outcome.errors;
  EXPECT_FALSE(AnyBrokenFile(data));
}

// The log and the analytics record are written only into files of the data folder itself.
TEST_F(ProgramTest, LogAndAnalyticsNeverFollowALinkInTheDataFolder) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  const fs::path elsewhere = dir / "someone-elses-file";
  WriteText(elsewhere, "precious\n");
  fs::create_symlink(elsewhere, data / "pulsegym.log");
  fs::create_symlink(elsewhere, data / "analytics.jsonl");
  Outcome outcome = RunCapturing(HeadlessIn(data, 3));
  EXPECT_EQ(outcome.exit, 0) << outcome.errors;
  EXPECT_EQ(ReadText(elsewhere), "precious\n");
  EXPECT_NE(outcome.errors.find("the log file " + (data / "pulsegym.log").string() +
                                " cannot be used (it is a symbolic link, which is never followed)"),
            std::string::npos)
      << outcome.errors;
  EXPECT_NE(outcome.errors.find("analytics: cannot append to " + (data / "analytics.jsonl").string() +
                                " (it is a symbolic link, which is never followed)"),
            std::string::npos)
      << outcome.errors;
  EXPECT_TRUE(fs::is_symlink(data / "pulsegym.log"));
}

// Without its data the game is not the game: it says so before it opens, creates or changes a save.
TEST_F(ProgramTest, ResourcesWithoutTheTablesStopStartUpBeforeTheSaveIsTouched) {
  const fs::path empty = dir / "empty";
  const fs::path noTables = dir / "no-tables";
  fs::create_directories(empty);
  fs::create_directories(noTables / "ui");
  fs::create_directories(noTables / "refdata");
  struct Case {
    fs::path resources;
    const char* message;
  };
  const Case cases[] = {
      {dir / "missing", "does not exist"},
      {empty, "holds none of the game's tables"},
      {noTables, "holds none of the game's tables"},
  };
  for (const Case& c : cases) {
    const fs::path data = dir / ("data-" + c.resources.filename().string());
    Outcome outcome = RunCapturing(
        {"--headless", "--seconds", "1", "--data-dir", data.string(), "--resources", c.resources.string()});
    EXPECT_EQ(outcome.exit, 3) << c.resources;
    EXPECT_NE(outcome.errors.find("pulsegym: cannot start: the resource folder \"" + c.resources.string() +
                                  "\" " + c.message),
              std::string::npos)
        << outcome.errors;
    EXPECT_FALSE(fs::exists(data)) << "the data folder is not even created";
  }

  // One table that cannot be read only costs what it holds.
  const fs::path oneBad = dir / "one-bad-table";
  fs::copy(PULSEGYM_SOURCE_DIR "/resources", oneBad, fs::copy_options::recursive);
  WriteText(oneBad / "refdata" / "gift.tsv", "\x01\x02 not a table\n");
  Outcome outcome = RunCapturing({"--headless", "--seconds", "1", "--data-dir", (dir / "data-ok").string(),
                                  "--resources", oneBad.string()});
  EXPECT_EQ(outcome.exit, 0) << outcome.errors;
  EXPECT_TRUE(fs::exists(dir / "data-ok" / "prefs.db"));
}

TEST_F(ProgramTest, CommandLineHelpVersionAndErrors) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(Run({"--bogus"}), 2);
  EXPECT_EQ(Run({"--headless", "--seconds", "soon"}), 2);
  EXPECT_EQ(Run({"--data-dir"}), 2);
}

}  // namespace
