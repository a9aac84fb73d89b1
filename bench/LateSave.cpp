#include "LateSave.h"

#include <algorithm>
#include <cmath>

#include "game/app/GameHost.h"
#include "game/app/Launch.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/rewards/GuideData.h"
#include "game/rewards/GuideMgr.h"
#include "game/windows/WindowMgr.h"

namespace {

// Start-up takes a few frames (tables, managers, the three permanent windows).
constexpr int kMaxStartUpFrames = 60;
// A pop-up's opening or closing tween (0.3 s) and what its closing steps open, with room to spare.
constexpr int kSettleFrames = 30;
// A closed pop-up may bring the next one (a day's window, then the rating request); more than this
// in a row means something keeps reopening.
constexpr int kMaxDismissRounds = 20;

bool WaitForStartUp(GameHost& host) {
  for (int frame = 0; frame < kMaxStartUpFrames; ++frame) {
    if (Launch::HasInstance() && Launch::Instance()->isInit) return true;
    host.Frames(1);
  }
  return Launch::HasInstance() && Launch::Instance()->isInit;
}

// The player pays for everything; the gold for it arrives just before.
void GrantGold(double amount) {
  CurrencyMgr& currency = CurrencyMgr::Instance();
  if (currency.Gold() < amount) currency.AddGold(amount - currency.Gold());
}

// Closes what a purchase opened (a day's window pays its reward on the way out), and whatever that
// brought up in turn, until only the main screens are left.
int DismissPopups(GameHost& host) {
  WindowMgr& windows = WindowMgr::Instance();
  int closed = 0;
  for (int round = 0; round < kMaxDismissRounds && !windows.IsOnMainWindow(); ++round) {
    host.Frames(kSettleFrames);
    windows.CloseGroupWindow(0);
    ++closed;
    host.Frames(kSettleFrames);
  }
  return closed;
}

void CompleteEveryGuideStep() {
  for (const auto& step : GuideMgr::Instance().GuideDataList()) step->CompleteEnforce(true);
}

bool UnlockEveryone(std::string& error) {
  for (const auto& person : PersonMgr::Instance().PersonDataList()) {
    if (person->IsUnlock()) continue;
    GrantGold(person->Data().Price);
    if (!person->TryUnlock()) {
      error = "person " + std::to_string(person->Id()) + " could not be unlocked";
      return false;
    }
  }
  return true;
}

// Buys levels one at a time, as the One purchase mode does, up to `target`.
bool BuyLevels(GameHost& host, ExerciseData& exercise, int target, int& popupsClosed, std::string& error) {
  while (exercise.CurrentLevel() < target) {
    GrantGold(exercise.CurrentUpgradeInfo.Cost);
    if (!exercise.TryLevelUp()) {
      error = "level " + std::to_string(exercise.CurrentLevel() + 1) + " of exercise row " +
              std::to_string(exercise.Data().Id) + " could not be bought";
      return false;
    }
    popupsClosed += DismissPopups(host);
  }
  return true;
}

bool TrainEveryone(GameHost& host, float levelShare, int& popupsClosed, std::string& error) {
  for (const auto& person : PersonMgr::Instance().PersonDataList()) {
    for (const auto& exercise : person->ExerciseDataList()) {
      const int cap = exercise->Data().LevelCap;
      const int target =
          std::clamp(static_cast<int>(std::floor(static_cast<float>(cap) * levelShare)), 0, cap);
      if (!BuyLevels(host, *exercise, target, popupsClosed, error)) return false;
    }
  }
  return true;
}

// The steps a rewarded video pays for take the video's reward; the others are bought.
bool RaiseGroups(GameHost& host, int groupLevel, int& popupsClosed, std::string& error) {
  for (const auto& group : PersonMgr::Instance().GroupUpgradesDataList()) {
    const int target = std::min(groupLevel, group->MaxLevel());
    while (group->CurrentLevel() < target) {
      if (group->IsAdLevel()) {
        group->AdSuccess();
      } else {
        GrantGold(group->GetCost());
        if (!group->TryLevelUp()) {
          error = "group upgrade " + group->Name() + " could not go past level " +
                  std::to_string(group->CurrentLevel());
          return false;
        }
      }
      popupsClosed += DismissPopups(host);
    }
  }
  return true;
}

LateSave::Summary Summarise(int popupsClosed, std::string error) {
  LateSave::Summary summary;
  for (const auto& person : PersonMgr::Instance().PersonDataList()) {
    if (person->IsUnlock()) ++summary.peopleUnlocked;
    summary.exerciseLevels += person->GetUpgradeLevels();
    summary.days.push_back(person->CurrentDayInfo().CurrentDay());
  }
  for (const auto& group : PersonMgr::Instance().GroupUpgradesDataList())
    summary.groupLevels += group->CurrentLevel();
  summary.popupsClosed = popupsClosed;
  summary.error = std::move(error);
  return summary;
}

}  // namespace

std::string LateSave::Summary::Describe() const {
  std::string line = std::to_string(peopleUnlocked) + " people unlocked, " + std::to_string(exerciseLevels) +
                     " exercise levels, " + std::to_string(groupLevels) + " group levels, days ";
  for (std::size_t i = 0; i < days.size(); ++i) line += (i ? "/" : "") + std::to_string(days[i]);
  line += ", " + std::to_string(popupsClosed) + " pop-ups closed";
  if (!error.empty()) line += "; stopped: " + error;
  return line;
}

LateSave::Summary LateSave::Make(GameHost& host, const Shape& shape) {
  if (!WaitForStartUp(host)) return Summarise(0, "the game did not start up");
  // The guide on screen is the one of the first start; a new run on the finished guide shows none.
  CompleteEveryGuideStep();
  host.Restart();
  if (!WaitForStartUp(host)) return Summarise(0, "the game did not start up again");
  int popupsClosed = 0;
  std::string error;
  const bool done = UnlockEveryone(error) && TrainEveryone(host, shape.levelShare, popupsClosed, error) &&
                    RaiseGroups(host, shape.groupLevel, popupsClosed, error);
  if (done) popupsClosed += DismissPopups(host);
  return Summarise(popupsClosed, std::move(error));
}
