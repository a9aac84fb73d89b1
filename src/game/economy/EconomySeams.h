#pragma once

#include <functional>

#include "game/economy/UpgradeCount.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class DayInfo;
class PersonData;

// What the economy asks of screens and scene figures that live elsewhere. Each hook has
// a default that keeps the game going without them (logging one line where something would have
// been shown); the owner of the screen or figure replaces the hook when it comes up. They belong
// to PersonMgr, so they are set again in every run.
struct EconomySeams {
  // DayWindow.Open: a person reached a new day.
  std::function<void(DayInfo& info)> openDayWindow;
  // CompleteWindow.Open: every exercise of the person is at its cap.
  std::function<void(PersonData& data)> openCompleteWindow;
  // MainWindow.AllUpgradeCount: the purchase mode the exercises plan for. By default the mode the
  // main window stores under "UpgradeCountKey".
  std::function<UpgradeCount()> allUpgradeCount;
  // The person's figure in the gym (PersonEntity on a pooled "People" template under `personRoot`,
  // initialised with the person, its messages registered, shown for person 0 only). Returns the
  // figure's object, or null when there is none.
  std::function<engine::GameObject*(PersonData& data, engine::Transform* personRoot)> createPersonFigure;
  // PersonEntity.SetActive on a figure made by createPersonFigure.
  std::function<void(engine::GameObject* figure, bool active)> setPersonFigureActive;
  // OfflineWindow: an offline amount is due. The window closes the ordinary pop-ups, then opens
  // at once when a rewarded video is ready, or after OfflineEarnings::kOpenDelaySeconds.
  std::function<void(double offlineReward)> openOfflineWindow;
  // CollectWindow: the short notice shown whenever a lump of gold has been collected.
  std::function<void()> openCollectWindow;
  // RewardMgr: whether the double-energy boost is running, so income pays twice. By default it is
  // not; the reward manager fills this in when it starts (RewardMgr::ServePersonMgr).
  std::function<bool()> isEnergyDoubled;

  EconomySeams();
};
