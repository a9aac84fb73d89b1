#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/SqlitePrefs.h"
#include "game/app/GameHost.h"
#include "game/runner/Script.h"
#include "game/runner/ScriptRunner.h"
#include "game/store/LocalDataBuffer.h"
#include "support/FaultyVfs.h"
#include "support/ShippedResources.h"

// The game killed at random moments of a scripted play session (the program's own kill test does the
// same without a session): whatever the moment, the save on disk is the last save that started, or
// the one before it when the kill fell inside a save, complete in every value; and it is never older
// than the last second of play.
namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 200;
constexpr int kParallel = 12;
constexpr int kFramesPerSecond = 60;

// A new player's first session: the guide's steps, taps, purchases, the first day-up with its claimed
// reward, the purchase-mode step, and more buying and tapping after it.
std::string Session() {
  std::string s =
      "wait 1\n"
      "tap GuideWindow/BtnRoot/btn_energy\nwait 0.2\n"
      "tap GuideWindow/BtnRoot/BtnUpgrade\nwait 0.2\n";
  for (int i = 0; i < 130; ++i) s += "tap MainWindow/Energy/btn_energy\nwait 0.03\n";
  s += "tap MainWindow/Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount\n"
       "tap MainWindow/Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount\n"
       "tap MainWindow/Bottom/Upgrade/CommonUpgrade/Viewport/Content/#0/BtnUpgrade\n"
       "wait 1.5\nads on\nwait 2\n"
       "tap DayWindow/btn_collect\nad watch\nwait 2\n"
       "tap GuideWindow/BtnRoot/BtnUpgradeCount\nwait 0.5\n"
       "tap MainWindow/Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount\n";
  for (int i = 0; i < 5; ++i) {
    s += "tap MainWindow/Bottom/Upgrade/CommonUpgrade/Viewport/Content/#1/BtnUpgrade\nwait 0.4\n";
    for (int j = 0; j < 10; ++j) s += "tap MainWindow/Energy/btn_energy\nwait 0.05\n";
  }
  return s + "wait 1\n";
}

// The progress a kill must not take back.
const std::vector<std::string>& TrackedKeys() {
  static const std::vector<std::string> keys = {
      "Gold",
      "ExerciseLevel_TypeWarmUp_Id0",
      "ExerciseLevel_TypeStepper_Id0",
      "ExerciseUnlock_TypeStepper_Id0",
      "DayKey_id0",
      "ProgresssKey_id0",
      "NextDayLeftKey_id0",
      "GuideStateKey_idEnergy",
      "GuideStateKey_idWarmUp",
      "GuideStateKey_idUpgradeCount",
      "CurrentGuideIdKey",
      "UpgradeCountKey",
      "LastWeight_Id0",
  };
  return keys;
}

std::string TrackedNow() {
  std::string text;
  for (const std::string& key : TrackedKeys()) {
    text += key + "=" + LocalDataBuffer::TextOf(key).value_or("-") + ";";
  }
  return text;
}

// Every value of a store, in one number.
std::uint64_t HashOf(const std::map<std::string, engine::MemoryPrefs::Value>& values) {
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](std::string_view bytes) {
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ 0xff) * 1099511628211ull;
  };
  for (const auto& [key, value] : values) {
    mix(key);
    mix(std::to_string(value.index()));
    if (const int* i = std::get_if<int>(&value)) mix(std::to_string(*i));
    if (const float* f = std::get_if<float>(&value)) mix(std::to_string(std::bit_cast<std::uint32_t>(*f)));
    if (const std::string* s = std::get_if<std::string>(&value)) mix(*s);
  }
  return hash;
}

void Report(int fd, const std::string& line) {
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(5);
}

// In the child, after each frame's updates (before the late updates that save): the frame, and the
// tracked progress whenever it changed.
class FrameReporter : public engine::FrameSystem {
 public:
  explicit FrameReporter(int fd) : fd_(fd) {}
  void Update() override {
    const std::int64_t frame = engine::Time::FrameCount();
    const std::string tracked = TrackedNow();
    if (tracked != last_) {
      Report(fd_, "L " + std::to_string(frame) + " " + tracked + "\n");
      last_ = tracked;
    }
    Report(fd_, "F " + std::to_string(frame) + "\n");
  }

 private:
  int fd_;
  std::string last_;
};

[[noreturn]] void PlayUntilKilled(const fs::path& data, int fd) {
  FaultyVfs vfs;
  GameOptions options;
  options.dataDir = data;
  options.logToStderr = false;
  engine::Clock::SetVirtual(true);
  engine::Clock::Set(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0));
  GameHost host(options);
  if (!host.StartError().empty()) ::_exit(2);
  auto* store = dynamic_cast<engine::SqlitePrefs*>(&host.Store());
  if (!store) ::_exit(3);
  // A save starts reaching the disk: from here the file holds either the save before or this one.
  std::uint64_t lastHash = 0;
  vfs.OnWalWrite([&] {
    const std::uint64_t hash = HashOf(store->Values());
    if (hash == lastHash) return;
    lastHash = hash;
    Report(fd, "P " + std::to_string(engine::Time::FrameCount()) + " " + std::to_string(hash) + " " +
                   TrackedNow() + "\n");
  });
  host.App().AddSystem(std::make_unique<FrameReporter>(fd));
  host.Boot();
  std::ostringstream ignored;
  ScriptRunner runner(host, ignored);
  runner.Run(Script::Parse(Session()));
  for (int i = 0; i < 100000; ++i) host.Frames(1);
  ::_exit(0);
}

struct Tracked {
  std::int64_t frame;
  std::string state;
};

struct Save {
  std::int64_t frame;
  std::uint64_t hash;
  std::string state;
};

// What the parent learns from one child.
struct Child {
  pid_t pid = -1;
  int fd = -1;
  fs::path data;
  std::int64_t killAt = 0;
  // Kill as soon as a save begins after killAt, to land inside it.
  bool killInSave = false;
  bool killNow = false;
  bool killed = false;
  std::string pending;
  std::int64_t lastFrame = -1;
  std::vector<Tracked> states;
  std::vector<Save> saves;

  void Take(const std::string& line) {
    std::istringstream in(line);
    char kind = 0;
    in >> kind;
    if (kind == 'F') {
      in >> lastFrame;
    } else if (kind == 'L') {
      Tracked t;
      in >> t.frame >> t.state;
      states.push_back(t);
    } else if (kind == 'P') {
      Save s;
      in >> s.frame >> s.hash >> s.state;
      saves.push_back(s);
      // A save made in the middle of a frame (a reward stored the moment it appears) may hold a
      // state no frame ended with: it is a point of the timeline too.
      if (states.empty() || states.back().state != s.state) states.push_back(Tracked{s.frame, s.state});
      if (killInSave && s.frame >= killAt) killNow = true;
    }
  }

  // Reads what is there; false at the end of the pipe.
  bool Drain() {
    char buffer[65536];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      Take(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
    return true;
  }
};

struct Verdict {
  bool intact = false;
  // The kill fell inside a save: the file holds the save before it.
  bool midSave = false;
  double lossSeconds = 0.0;
  std::string problem;
};

Verdict Judge(const Child& run) {
  Verdict verdict;
  engine::LogCapture quiet;
  std::uint64_t diskHash = 0;
  bool onDisk = fs::exists(run.data / "prefs.db");
  if (onDisk) {
    auto disk = engine::SqlitePrefs::Open(run.data / "prefs.db");
    if (!disk) {
      verdict.problem = "the save cannot be opened";
      return verdict;
    }
    diskHash = HashOf(disk->Values());
    onDisk = !disk->Values().empty();
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(run.data)) {
    if (entry.path().filename().string().find(".broken-") != std::string::npos) {
      verdict.problem = "the save was set aside as broken";
      return verdict;
    }
  }

  // The file holds the last save that began, or the one before it.
  std::string diskState;
  const std::size_t count = run.saves.size();
  if (!onDisk) {
    if (count > 1) {
      verdict.problem = "nothing on disk after " + std::to_string(count) + " saves began";
      return verdict;
    }
    diskState = "";
  } else if (count >= 1 && run.saves[count - 1].hash == diskHash) {
    diskState = run.saves[count - 1].state;
  } else if (count >= 2 && run.saves[count - 2].hash == diskHash) {
    diskState = run.saves[count - 2].state;
    verdict.midSave = true;
  } else {
    verdict.problem = "the file holds neither of the last two saves (" + std::to_string(count) + " began)";
    return verdict;
  }
  verdict.intact = true;

  // The play lost: from the first frame whose progress is not on disk to the last frame played.
  std::int64_t firstLost = run.lastFrame + 1;
  for (std::size_t i = run.states.size(); i-- > 0;) {
    if (run.states[i].state == diskState) {
      firstLost = i + 1 < run.states.size() ? run.states[i + 1].frame : run.lastFrame + 1;
      break;
    }
    firstLost = run.states[i].frame;
  }
  verdict.lossSeconds = static_cast<double>(run.lastFrame - firstLost + 1) / kFramesPerSecond;
  if (verdict.lossSeconds < 0) verdict.lossSeconds = 0;
  return verdict;
}

class KillSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseShippedResources());
    root_ = fs::temp_directory_path() / ("pulsegym-kill-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  Child Start(int index, std::int64_t killAt, bool killInSave) {
    Child run;
    run.data = root_ / std::to_string(index);
    run.killAt = killAt;
    run.killInSave = killInSave;
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    run.pid = ::fork();
    if (run.pid == 0) {
      ::close(fds[0]);
      PlayUntilKilled(run.data, fds[1]);
    }
    ::close(fds[1]);
    run.fd = fds[0];
    return run;
  }

  fs::path root_;
  engine::LogCapture log_;
};

TEST_F(KillSessionTest, AKillAtAnyMomentLosesAtMostTheLastSecondAndNeverASave) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // The session lasts about 16 s of play; kills fall anywhere in it and a little after, every third
  // one just as a save begins.
  std::uniform_int_distribution<std::int64_t> killFrame(20, 17 * kFramesPerSecond);

  const auto started = std::chrono::steady_clock::now();
  int intact = 0;
  int midSave = 0;
  double worstLoss = 0.0;
  std::vector<Child> running;
  int startedRuns = 0;
  int finished = 0;
  while (finished < kRuns) {
    while (static_cast<int>(running.size()) < kParallel && startedRuns < kRuns) {
      running.push_back(Start(startedRuns, killFrame(random), startedRuns % 3 == 0));
      ++startedRuns;
    }
    std::vector<pollfd> fds;
    for (const Child& run : running) fds.push_back({run.fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 1000);
    for (std::size_t i = 0; i < running.size();) {
      Child& run = running[i];
      bool open = (fds[i].revents & (POLLIN | POLLHUP)) ? run.Drain() : true;
      if (!run.killed && (run.killNow || (!run.killInSave && run.lastFrame >= run.killAt))) {
        ::kill(run.pid, SIGKILL);
        run.killed = true;
      }
      if (open) {
        ++i;
        continue;
      }
      int status = 0;
      ::waitpid(run.pid, &status, 0);
      ::close(run.fd);
      SCOPED_TRACE("run " + run.data.filename().string() + ", killed after frame " +
                   std::to_string(run.lastFrame));
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
      Verdict verdict = Judge(run);
      EXPECT_TRUE(verdict.intact) << verdict.problem;
      EXPECT_LE(verdict.lossSeconds, 1.0 + 1e-9) << run.saves.size() << " saves began";
      intact += verdict.intact ? 1 : 0;
      midSave += verdict.midSave ? 1 : 0;
      worstLoss = std::max(worstLoss, verdict.lossSeconds);
      std::error_code ec;
      fs::remove_all(run.data, ec);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
      ++finished;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "kill test: %d runs, %d intact saves (%d killed inside a save), worst loss %.3f s of play, %.1f s wall "
      "time\n",
      kRuns, intact, midSave, worstLoss, seconds);
  EXPECT_EQ(intact, kRuns);
}

}  // namespace
