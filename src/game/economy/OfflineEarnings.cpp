#include "game/economy/OfflineEarnings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonMgr.h"
#include "game/frame/TimeMgr.h"
#include "game/store/LocalDataBuffer.h"

std::optional<double> OfflineEarnings::GetOfflineReward() {
  TimeMgr* clock = TimeMgr::Instance();
  PersonMgr& people = PersonMgr::Instance();
  const GroupUpgradesData* offline = people.GetGroupUpgradesData(GroupUpgradeType::Offline);
  const GroupUpgradesData* bonus = people.GetGroupUpgradesData(GroupUpgradeType::Bonus);
  if (!clock || !offline || !bonus) return std::nullopt;
  return GetOfflineReward(AwaySeconds(clock->LeaveGameTime(), clock->OpenGameTime()), people.Ips(),
                          offline->GetValue(), bonus->GetValue());
}

std::optional<double> OfflineEarnings::GetOfflineReward(double awaySeconds, double ips, float offlineMinutes,
                                                        float bonusPercent) {
  if (!(awaySeconds >= kMinAwaySeconds)) return std::nullopt;
  const double limit = static_cast<double>(offlineMinutes * 60.0f);
  const double bonusFactor = static_cast<double>(bonusPercent / 100.0f + 1.0f);
  const double amount = std::min(awaySeconds, limit) * ips * bonusFactor * kOfflineShare;
  if (!std::isfinite(amount)) {
    engine::Log::Error("the offline earnings came out as no number; nothing is offered");
    return std::nullopt;
  }
  if (amount < kMinReward) return std::nullopt;
  return amount;
}

double OfflineEarnings::AwaySeconds(engine::DateTime leave, engine::DateTime open) {
  // Real seconds between the two instants: summer time beginning or ending while the player was away
  // neither adds an hour nor takes one.
  return static_cast<double>(open.SecondsSince(leave));
}

std::optional<double> OfflineEarnings::TryOffer() {
  const std::optional<double> offlineReward = GetOfflineReward();
  if (offlineReward) PersonMgr::Instance().seams.openOfflineWindow(*offlineReward);
  return offlineReward;
}

bool OfflineEarnings::Collect(double offlineReward, int times) {
  const double amount = offlineReward * times;
  if (times < 1 || !(offlineReward > 0.0) || !std::isfinite(amount)) {
    engine::Log::Error("offline earnings of " + LocalDataBuffer::FormatDouble(offlineReward) + " x " +
                       std::to_string(times) + " refused; nothing is paid");
    return false;
  }
  CurrencyMgr& currency = CurrencyMgr::Instance();
  if (!std::isfinite(currency.Gold() + amount)) {
    engine::Log::Error("offline earnings of " + LocalDataBuffer::FormatDouble(amount) +
                       " refused; the balance would no longer be a number");
    return false;
  }
  currency.AddGold(amount);
  PersonMgr::Instance().seams.openCollectWindow();
  return true;
}
