#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/res/Resources.h"
#include "game/economy/DayInfo.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonData.h"
#include "game/economy_fixture.h"
#include "game/tables/RefDataMgr.h"

namespace {

// An attentive player on the shipped tables, played with the real economy: taps steadily, buys
// what pays back best, collects each day reward once, watches the video on the group upgrade steps
// that ask for one, and starts saving for the second person once the savings would take less than
// ten minutes. Gifts, sign-in, spins and boosts are left out, so real play is a little quicker.
class BalanceSimulation : public EconomyFixture {
 protected:
  static constexpr double kTapsPerSecond = 3.0;
  static constexpr double kSavingHorizon = 600.0;
  // A cheaper purchase is taken at once when it pays back at least this share of the best one;
  // otherwise the player waits for the best.
  static constexpr double kGoodEnough = 0.5;

  struct Milestones {
    std::optional<double> day2;
    std::optional<double> day14;
    std::optional<double> secondPerson;
  };

  void SetUp() override {
    engine::Resources::SetRoot(std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources");
    EconomyFixture::SetUp();
    if (HasFatalFailure()) return;
    RefDataMgr::Instance().InitBasic();
    People().seams.openDayWindow = [this](DayInfo& info) { pendingDays.push_back(info.CurrentDay()); };
    People().seams.allUpgradeCount = [] { return UpgradeCount::One; };
    StartEconomy();
  }

  // Seconds of income the day window pays for reaching day `d` (closed without the video).
  static double DayRewardSeconds(int d) { return d < 3 ? 80 : d == 3 ? 55 : d == 4 ? 40 : 25; }

  double TapValue() { return Group(GroupUpgradeType::Tap).GetValue(); }

  // Gold per second an option adds, per gold it costs; nothing when it cannot be bought.
  struct Option {
    ExerciseData* exercise = nullptr;
    GroupUpgradesData* group = nullptr;
    double cost = 0;
    double ratio = 0;
  };

  std::vector<Option> Options() {
    std::vector<Option> options;
    PersonData& person = Person(0);
    for (int t = 0; t < EnumCount<ExercisesType>(); ++t) {
      ExerciseData* e = person.GetExerciseData(static_cast<ExercisesType>(t));
      if (!e->IsUnlock() || e->IsMaxLevel()) continue;
      const double gain = e->GetIps(e->CurrentLevel() + 1) - e->GetIps();
      // Locked exercises behind this one make its first levels worth more than their income.
      const double unlockBonus = e->CurrentLevel() < 5 ? 2.0 : 1.0;
      options.push_back({e, nullptr, e->GetCost(), unlockBonus * gain / e->GetCost()});
    }
    for (const auto& g : People().GroupUpgradesDataList()) {
      if (g->IsMaxLevel()) continue;
      double gain = 0;
      if (g->UpgradeType() == GroupUpgradeType::Tap) {
        gain = kTapsPerSecond * (g->GetValue(g->CurrentLevel() + 1) - g->GetValue());
      } else if (g->IsUseForExercise()) {
        double base = 0;
        for (int t = 0; t < EnumCount<ExercisesType>(); ++t) {
          const ExerciseData* e = person.GetExerciseData(static_cast<ExercisesType>(t));
          if (e->IsUnlock() && e->Data().UpgradeType == g->UpgradeType()) {
            base += static_cast<double>(e->CurrentLevel()) * e->Data().Ips;
          }
        }
        gain = base * (g->GetValue(g->CurrentLevel() + 1) - g->GetValue()) / 100.0;
      }
      if (gain <= 0) continue;
      const double cost = g->IsAdLevel() ? 0.0 : g->GetCost();
      options.push_back({nullptr, g.get(), cost, cost == 0 ? 1e300 : gain / cost});
    }
    return options;
  }

  // Buys while something worth buying is affordable.
  void Shop() {
    while (true) {
      std::vector<Option> options = Options();
      if (options.empty()) return;
      const Option* best = &options.front();
      for (const Option& o : options) best = o.ratio > best->ratio ? &o : best;
      const Option* pick = Currency().Gold() >= best->cost ? best : nullptr;
      if (!pick) {
        for (const Option& o : options) {
          if (o.ratio >= kGoodEnough * best->ratio && Currency().Gold() >= o.cost &&
              (!pick || o.ratio > pick->ratio)) {
            pick = &o;
          }
        }
      }
      if (!pick) return;
      if (pick->exercise) {
        // An exercise that has just opened plans its first purchase on the next change of gold.
        pick->exercise->RefreshUpgradeInfo();
        ASSERT_TRUE(pick->exercise->TryLevelUp());
      } else if (pick->group->IsAdLevel()) {
        pick->group->AdSuccess();
      } else {
        ASSERT_TRUE(pick->group->TryLevelUp());
      }
      CollectDayRewards();
    }
  }

  void CollectDayRewards() {
    for (int d : pendingDays) {
      People().RefreshIps();
      Currency().AddGold(People().Ips() * DayRewardSeconds(d));
    }
    pendingDays.clear();
  }

  Milestones Play(double maxSeconds) {
    Milestones m;
    PersonData& second = Person(1);
    const double price = second.Data().Price;
    bool saving = false;
    int lastDay = 0;
    // PULSEGYM_BALANCE_TRACE=1 prints the state at every new day, for tuning the tables.
    const bool trace = std::getenv("PULSEGYM_BALANCE_TRACE") != nullptr;
    for (double t = 1; t <= maxSeconds && !m.secondPerson; ++t) {
      Currency().AddGold(kTapsPerSecond * TapValue() + People().Ips());
      const double rate = kTapsPerSecond * TapValue() + People().Ips();
      saving = saving || price - Currency().Gold() <= kSavingHorizon * rate;
      if (saving) {
        if (second.TryUnlock()) m.secondPerson = t;
      } else {
        Shop();
        if (HasFatalFailure()) return m;
      }
      const int day = Person(0).CurrentDayInfo().CurrentDay();
      if (day != lastDay) {
        lastDay = day;
        if (trace) TraceDay(t, day);
      }
      if (day >= 2 && !m.day2) m.day2 = t;
      if (day >= 14 && !m.day14) m.day14 = t;
    }
    return m;
  }

  void TraceDay(double t, int day) {
    std::printf("%6.1f min  day %2d  income %.0f/s  tap %.0f (level %d)  exercises", t / 60, day,
                People().Ips(), TapValue(), Group(GroupUpgradeType::Tap).CurrentLevel());
    for (int k = 0; k < EnumCount<ExercisesType>(); ++k) {
      std::printf(" %d", Person(0).GetExerciseData(static_cast<ExercisesType>(k))->CurrentLevel());
    }
    std::printf("  groups");
    for (const auto& g : People().GroupUpgradesDataList()) std::printf(" %d", g->CurrentLevel());
    std::printf("\n");
  }

  std::vector<int> pendingDays;
};

std::string Minutes(const std::optional<double>& seconds) {
  if (!seconds) return "never";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f min", *seconds / 60.0);
  return text;
}

TEST_F(BalanceSimulation, AnAttentivePlayerMeetsTheFirstMilestonesOnTime) {
  constexpr double kHours = 3600.0;
  const Milestones m = Play(8 * kHours);
  ASSERT_FALSE(HasFatalFailure());
  const std::string summary = "day 2 after " + Minutes(m.day2) + ", day 14 after " + Minutes(m.day14) +
                              ", second person after " + Minutes(m.secondPerson);
  if (std::getenv("PULSEGYM_BALANCE_TRACE")) std::printf("[ balance  ] %s\n", summary.c_str());
  ASSERT_TRUE(m.day2 && m.day14 && m.secondPerson) << summary;
  EXPECT_GE(*m.day2, 60.0) << summary;
  EXPECT_LE(*m.day2, 240.0) << summary;
  EXPECT_GE(*m.day14, 60.0 * 60) << summary;
  EXPECT_LE(*m.day14, 120.0 * 60) << summary;
  EXPECT_GE(*m.secondPerson, 1 * kHours) << summary;
  EXPECT_LE(*m.secondPerson, 5 * kHours) << summary;
}

}  // namespace
