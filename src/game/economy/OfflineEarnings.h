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

  // The last absence as the offer sees it: the seconds away and the seconds of them that count
  // (no more than the Offline upgrade's minutes). Nothing before the game was ever left.
  struct Absence {
    double awaySeconds = 0.0;
    double countedSeconds = 0.0;
  };
  static std::optional<Absence> LastAbsence();

  // An offer made and not yet collected, as it is stored: the amount and the absences it pays for
  // (two returns before a collection add up). `madeAt` is the open time of the latest return in it.
  struct StoredOffer {
    double amount = 0.0;
    double awaySeconds = 0.0;
    double countedSeconds = 0.0;
    engine::DateTime madeAt;
  };
  static constexpr const char* OfferKey = "OfflineOfferKey";
  static constexpr const char* OfferAwayKey = "OfflineOfferAwayKey";
  static constexpr const char* OfferCountedKey = "OfflineOfferCountedKey";
  static constexpr const char* OfferTimeKey = "OfflineOfferTimeKey";
  // The stored offer; nothing when none is waiting (or what is stored is no positive amount).
  static std::optional<StoredOffer> GetStoredOffer();
  // Stores `offer` and writes the save at once: an offer on screen must survive a kill.
  static void StoreOffer(const StoredOffer& offer);
  // Forgets the stored offer. The caller pays and then saves, so both reach the disk together.
  static void ClearStoredOffer();

  // What the game does on every return: works out the amount and, when one is due or an earlier
  // offer is still waiting, hands it to the offline window. Gives the amount due for this return.
  // After a run that ended without recording its leave (a kill), the recorded leave is older than
  // the waiting offer: that time was already paid for, so only the waiting offer is shown.
  static std::optional<double> TryOffer();
  // Makes every return to the game (TimeMgr's OpenGame) try an offer.
  static void ServeTimeMgr();
  // Pays `offlineReward` `times` over (1 on closing the window, 3 after a rewarded video), then
  // shows the collect notice. The stored offer is forgotten in the same save as the payment. An amount that
  // is not a positive number, or fewer than one time, is refused and logged: nothing is paid and no notice
  // appears.
  static bool Collect(double offlineReward, int times);
};
