#pragma once

#include <optional>

#include "engine/core/DateTime.h"

// What the player earns for the time the game was away: a tenth of the income per second for
// every second away, up to the Offline upgrade's minutes, raised by the Bonus upgrade's percent.
// Nothing is offered for an absence under two minutes or an amount under 100.
class OfflineEarnings {
 public:
  static constexpr double kMinAwaySeconds = 120.0;
  // The share as the game has always had it: the single-precision 0.1, widened.
  static constexpr double kOfflineShare = static_cast<double>(0.1f);
  static constexpr double kMinReward = 100.0;
  // Seconds the offline window waits before opening when no rewarded video is ready.
  static constexpr float kOpenDelaySeconds = 3.0f;

  // The amount to offer for the time from the game clock's last leave to its last open, with the
  // current income and upgrades; nothing when no offer is due.
  static std::optional<double> GetOfflineReward();
  // The rule itself. `offlineMinutes` and `bonusPercent` are the values of the Offline and Bonus
  // group upgrades.
  static std::optional<double> GetOfflineReward(double awaySeconds, double ips, float offlineMinutes,
                                                float bonusPercent);
  // Seconds from `leave` to `open`; negative when the clock went back or the game was never left.
  static double AwaySeconds(engine::DateTime leave, engine::DateTime open);

  // What the game does on every return: works out the amount and, when one is due, hands it to
  // the offline window. Gives the amount offered, if any.
  static std::optional<double> TryOffer();
  // Pays `offlineReward` `times` over (1 on closing the window, 3 after a rewarded video), then
  // shows the collect notice. An amount that is not a positive number, or fewer than one time, is
  // refused and logged: nothing is paid and no notice appears.
  static bool Collect(double offlineReward, int times);
};
