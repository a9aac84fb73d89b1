#pragma once

namespace engine {

// Device behaviours a game asks for: how soon the screen may dim and sleep, and whether the game
// keeps running in the background. A desktop window never sleeps its screen while the game runs
// and keeps running unfocused; the settings are recorded for the run and logged, and "never
// sleep" also keeps the screen saver off.
class Device {
 public:
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;

  static void SetSleepTimeout(int timeout);
  static int SleepTimeout();
  static void SetRunInBackground(bool run);
  static bool RunInBackground();
};

}  // namespace engine
