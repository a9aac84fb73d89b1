#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefs.h"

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

  pid_t Spawn(const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> argv;
      std::string program = PULSEGYM_BINARY;
      argv.push_back(program.data());
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 2);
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

  std::vector<std::string> Headless(double seconds) {
    return {"--headless", "--data-dir", dir.string(), "--seconds", std::to_string(seconds)};
  }

  std::unique_ptr<engine::SqlitePrefs> OpenSave() { return engine::SqlitePrefs::Open(dir / "prefs.db"); }

  bool AnyBrokenFile() const {
    for (const auto& entry : fs::directory_iterator(dir)) {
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

TEST_F(ProgramTest, CommandLineHelpVersionAndErrors) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(Run({"--bogus"}), 2);
  EXPECT_EQ(Run({"--headless", "--seconds", "soon"}), 2);
  EXPECT_EQ(Run({"--data-dir"}), 2);
}

}  // namespace
