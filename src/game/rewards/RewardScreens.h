#pragma once

#include <functional>

// What the reward features show on screens that are built elsewhere. Each hook has a default that
// keeps the game going without its screen (logging one line where something would have been
// shown); the owner of the screen replaces the hook when it comes up. They belong to RewardMgr, so
// they are set again in every run.
struct RewardScreens {
  // CollectWindow.Open: the short celebration after a lump of gold was paid by an energy reward.
  std::function<void()> openCollectNotice;

  RewardScreens();
};
