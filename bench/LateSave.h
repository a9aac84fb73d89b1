#pragma once

#include <string>
#include <vector>

class GameHost;

// A player deep into the game, made by playing the booted game through its own managers, as taps
// would: every tutorial step done, all four people unlocked with gold, most of each person's
// exercise levels bought one by one in row order, the group upgrades raised (the steps a video pays
// for, by the video's reward), and every day window that opened on the way paid and closed. The gold
// each step costs is granted just before it. scripts/bench.sh writes it to a data folder with
// pulsegym_late_save; the benchmarks make it in memory.
class LateSave {
 public:
  struct Shape {
    // Share of each exercise's level cap that is bought.
    float levelShare = 0.75f;
    // The level each group upgrade is raised to (held to its highest).
    int groupLevel = 20;
  };

  struct Summary {
    int peopleUnlocked = 0;
    int exerciseLevels = 0;
    int groupLevels = 0;
    std::vector<int> days;  // per person
    int popupsClosed = 0;
    // Empty when the game did everything asked; else what it refused.
    std::string error;

    // One line, e.g. "4 people unlocked, 1655 exercise levels, 140 group levels, days 17/21/25/27,
    // 85 pop-ups closed".
    std::string Describe() const;
  };

  // Plays `host`'s run, booted and started up, to the late save. The save is complete once the run
  // quits (GameHost::Quit or Restart).
  static Summary Make(GameHost& host, const Shape& shape);
  static Summary Make(GameHost& host) { return Make(host, Shape{}); }
};
