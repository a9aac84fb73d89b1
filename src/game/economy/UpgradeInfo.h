#pragma once

// The purchase an exercise's buy button would make right now.
struct UpgradeInfo {
  bool CanUpgrade = false;
  int AddLevel = 0;
  double Cost = 0.0;
};
