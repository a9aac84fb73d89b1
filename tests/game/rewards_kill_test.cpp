/*
 * Checks that a pending reward survives sudden death of the process by really killing one. A
 * forked child boots the whole game on a save directory of its own test, brings a reward on screen
 * and dies by SIGKILL. The parent then boots its own GameHost on the same directory, takes the
 * reward and restarts once more to see that it is not offered again. The files in that directory
 * are all that passes from child to parent, so PlayAndKill has to come before StartAgain, while
 * the parent has no game running.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/DayInfo.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/OfflineEarnings.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/app/GameHost.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardMgr.h"
#include "game/screens/DayWindow.h"
#include "game/screens/GuideWindow.h"
#include "game/screens/ItemWindow.h"
#include "game/screens/OfflineWindow.h"
#include "game/screens/SpinWindow.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefSpin.h"
#include "game/windows/WindowMgr.h"
#include "support/ShippedResources.h"

// A reward on screen when the game is killed (no quit, no save on the way out) is there again on
// the next start, and is paid once.
namespace {

namespace fs = std::filesystem;

const engine::DateTime kStart = engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0);

class RewardKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseShippedResources());
    // Process id and test name keep tests that run side by side apart. The directory is cleared
    // first in case an earlier process with the same id left one behind.
    dir_ = fs::temp_directory_path() / ("pulsegym-kill-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The game goes first, while its clock and its save directory still exist.
    host_.reset();
    engine::Clock::Reset();
    fs::remove_all(dir_);
  }

  GameOptions Options() const {
    GameOptions options;
    options.dataDir = dir_;
    options.logToStderr = false;
    return options;
  }

  // Plays `play` on the save in a child process and kills it there with SIGKILL: nothing of the
  // game runs after `play`. True when the child died of that signal.
  bool PlayAndKill(const std::function<void(GameHost&)>& play) {
    const pid_t pid = ::fork();
    // The child works on a copy of the parent's memory, so a failed expectation in here would
    // never reach the parent's test result. The play functions therefore just act, and checks
    // belong after the kill.
    if (pid == 0) {
      engine::Clock::Set(kStart);
      GameHost host(Options());
      host.Boot();
      host.Frames(5);
      FinishShownGuideSteps();
      play(host);
      ::kill(::getpid(), SIGKILL);
      ::_exit(3);
    }
    // Zero reads as a normal exit, so the answer is false if waitpid stores nothing. It is also
    // false if the child dies of another signal, such as an abort during boot.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  // The next start, on the same save, at `now`.
  GameHost& StartAgain(engine::DateTime now) {
    // The clock is set before the boot, because the time that passed since the last save is judged
    // at start-up.
    engine::Clock::Set(now);
    host_ = std::make_unique<GameHost>(Options());
    host_->Boot();
    host_->Frames(5);
    return *host_;
  }

  static void FinishShownGuideSteps() {
    GuideWindow* guide = GuideWindow::Instance();
    // The limit of ten presses ends the loop even if a press leaves the guide still guiding.
    for (int step = 0; guide && step < 10 && guide->isGuiding; ++step) guide->OnBtnTarget();
  }
  static void SomeIncome() {
    // Five levels give the first person an income; rewards counted in seconds of income would
    // otherwise be worth nothing.
    PersonMgr::Instance().GetPersonData(0)->GetExerciseData(ExercisesType::WarmUp)->LevelUp(5);
  }
  static bool IsOpen(const std::string& name) { return WindowMgr::Instance().IsOpen(name); }
  static double Gold() { return CurrencyMgr::Instance().Gold(); }
  static RewardData& Kind(RewardType type) { return *RewardMgr::Instance().GetRewardData(type); }

  engine::LogCapture log_;
  fs::path dir_;
  std::unique_ptr<GameHost> host_;
};

TEST_F(RewardKillTest, TheDayTwelveWindowComesBackWithItsSpin) {
  ASSERT_TRUE(PlayAndKill([](GameHost& host) {
    SomeIncome();
    DayInfo& info = PersonMgr::Instance().GetPersonData(0)->CurrentDayInfo();
    info.SetCurrentDay(12);
    DayWindow::Instance()->Open(info);
    // No save is requested here: what the parent finds on disk was written by the game in its
    // normal running.
    host.Advance(1.0);
  }));

  GameHost& host = StartAgain(kStart.AddSeconds(60));
  ASSERT_TRUE(IsOpen("DayWindow"));
  EXPECT_EQ(PersonMgr::Instance().GetPersonData(0)->CurrentDayInfo().CurrentDay(), 12);
  // The spin is still missing because the day's reward is granted when the window closes, not when
  // it opens.
  EXPECT_EQ(Kind(RewardType::Spin).RewardValue(), 0.0f);
  host.Advance(1.0);
  const double ips = PersonMgr::Instance().Ips();
  ASSERT_GT(ips, 0.0);
  const double before = Gold();
  DayWindow::Instance()->OnBtnClose();
  host.Advance(1.0);
  // The second played after the close can earn about one more `ips`, so the tolerance is two
  // seconds of income.
  EXPECT_NEAR(Gold() - before, ips * DayWindow::RewardSeconds(12), ips * 2);
  EXPECT_EQ(Kind(RewardType::Spin).RewardValue(), 1.0f) << "the spin day 12 grants";

  host.Restart();
  host.Frames(5);
  EXPECT_FALSE(IsOpen("DayWindow")) << "paid once";
  EXPECT_EQ(Kind(RewardType::Spin).RewardValue(), 1.0f);
}

TEST_F(RewardKillTest, ThePrizeOfATurnComesBackAndItsSpinStaysSpent) {
  ASSERT_TRUE(PlayAndKill([](GameHost& host) {
    Kind(RewardType::Spin).AddReward(1);
    WindowMgr::Instance().OpenWindow<SpinWindow>();
    host.Advance(0.5);
    SpinWindow::Instance()->OnBtnSpin();
    // Six seconds let the wheel finish, so the child dies with the prize shown but not claimed.
    host.Advance(6.0);
  }));

  GameHost& host = StartAgain(kStart.AddSeconds(60));
  ASSERT_TRUE(IsOpen("ItemWindow"));
  const RefSpin* prize = ItemWindow::Instance()->data;
  ASSERT_NE(prize, nullptr);
  EXPECT_EQ(Kind(RewardType::Spin).RewardValue(), 0.0f);
  host.Advance(0.5);
  const float before = Kind(prize->RewardType).RewardValue();
  // Type and value are copied before the claim, so the check does not lean on the window's data
  // afterwards.
  const RewardType type = prize->RewardType;
  const int value = prize->Value;
  ItemWindow::Instance()->OnBtnClaim();
  // Rows for the two timed kinds are in minutes and their balance is in seconds: a value of 2 adds
  // 120 to AutoClick but 2 to Spin.
  const float unit = type == RewardType::AutoClick || type == RewardType::DoubleEnergy ? 60.0f : 1.0f;
  EXPECT_FLOAT_EQ(Kind(type).RewardValue() - before, unit * static_cast<float>(value));

  host.Restart();
  host.Frames(5);
  EXPECT_FALSE(IsOpen("ItemWindow")) << "claimed once";
}

TEST_F(RewardKillTest, AnOfflineOfferComesBackWithoutCountingTheTimeItAlreadyPaidFor) {
  constexpr double kAway = 1800;  // under the hour the first Offline level counts
  ASSERT_TRUE(PlayAndKill([](GameHost& host) {
    SomeIncome();
    host.App().SetFocus(false);
    engine::Clock::Advance(kAway);
    host.App().SetFocus(true);
    host.Advance(3.5);
  }));

  // The parent starts 1800 + 1200 = 3000 seconds after kStart, about 20 minutes after the kill.
  // Those 20 minutes must not enter the offer.
  GameHost& host = StartAgain(kStart.AddSeconds(static_cast<std::int64_t>(kAway) + 20 * 60));
  OfflineWindow* window = OfflineWindow::Instance();
  ASSERT_TRUE(window->HasOffer());
  const PersonMgr& people = PersonMgr::Instance();
  // The expected amount is worked out from the 1800 seconds alone, with the income and upgrade
  // values of the restored game.
  const std::optional<double> paidFor = OfflineEarnings::GetOfflineReward(
      kAway, people.Ips(), people.GetGroupUpgradesData(GroupUpgradeType::Offline)->GetValue(),
      people.GetGroupUpgradesData(GroupUpgradeType::Bonus)->GetValue());
  ASSERT_TRUE(paidFor);
  EXPECT_NEAR(window->offlineReward, *paidFor, 1e-6) << "the offer made, not a second count of its time";
  // The offer is already held after the boot, but its window is expected only after this wait.
  host.Advance(3.5);
  ASSERT_TRUE(IsOpen("OfflineWindow"));
  // 1800 / 60 gives 30 for both numbers; with the time after the kill counted in, the text would
  // speak of about 50 minutes.
  EXPECT_EQ(window->txtAway->text, "30 min away \u2014 30 min counted");
  const double before = Gold();
  window->OnBtnClose();
  // No frame runs between the two readings, so no income mixes in and the tolerance can be tiny.
  EXPECT_NEAR(Gold() - before, *paidFor, 1e-6);

  host.Restart();
  host.Frames(5);
  host.Advance(3.5);
  EXPECT_FALSE(OfflineWindow::Instance()->HasOffer()) << "collected once";
}

}  // namespace
