/*
 * Works out what an absence earned, offers it when the player returns and pays it out on
 * collection. ServeTimeMgr hooks TryOffer to the clock's return event; TryOffer weighs the amount
 * from GetOfflineReward against the offer still held in LocalDataBuffer and opens the offline
 * window. Collect ends the path by clearing that stored offer, adding the gold and saving. TimeMgr
 * and PersonMgr's upgrades have to exist first, or no amount comes out.
 */
#include "game/economy/OfflineEarnings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonMgr.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/LocalDataBufferDriver.h"
#include "game/store/TimeMgr.h"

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
  // Written as a negated >= so that a NaN is turned away too; exactly 120 seconds passes.
  if (!(awaySeconds >= kMinAwaySeconds)) return std::nullopt;
  const double limit = static_cast<double>(offlineMinutes * 60.0f);
  const double bonusFactor = static_cast<double>(bonusPercent / 100.0f + 1.0f);
  // With 7200 seconds away, 10 gold per second, 60 minutes and 10 percent, the limit is 3600 and
  // the factor 1.1: 3600 * 10 * 1.1 * 0.1 gives about 3960.
  const double amount = std::min(awaySeconds, limit) * ips * bonusFactor * kOfflineShare;
  // Has to come before the minimum test: NaN < kMinReward is false, so a NaN would otherwise be
  // offered.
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

std::optional<OfflineEarnings::Absence> OfflineEarnings::LastAbsence() {
  TimeMgr* clock = TimeMgr::Instance();
  const GroupUpgradesData* offline = PersonMgr::Instance().GetGroupUpgradesData(GroupUpgradeType::Offline);
  if (!clock || !offline || clock->LeaveGameTime() == engine::DateTime::MaxValue()) return std::nullopt;
  const double away = AwaySeconds(clock->LeaveGameTime(), clock->OpenGameTime());
  // No two-minute minimum here: an absence of 30 seconds earns nothing but is still reported.
  if (!(away > 0.0)) return std::nullopt;
  const double limit = static_cast<double>(offline->GetValue() * 60.0f);
  return Absence{away, std::min(away, limit)};
}

std::optional<OfflineEarnings::StoredOffer> OfflineEarnings::GetStoredOffer() {
  const double amount = LocalDataBuffer::GetDouble(OfferKey, 0.0);
  if (!(amount > 0.0) || !std::isfinite(amount)) return std::nullopt;
  StoredOffer offer;
  offer.amount = amount;
  // std::max gives its first argument when the comparison fails, so with 0.0 first a stored NaN
  // becomes 0 too.
  offer.awaySeconds = std::max(0.0, LocalDataBuffer::GetDouble(OfferAwayKey, 0.0));
  offer.countedSeconds = std::max(0.0, LocalDataBuffer::GetDouble(OfferCountedKey, 0.0));
  // An unreadable time counts as long ago, so a later leave still counts as an absence.
  offer.madeAt = engine::DateTime::Parse(LocalDataBuffer::GetString(OfferTimeKey, ""))
                     .value_or(engine::DateTime::MinValue());
  return offer;
}

void OfflineEarnings::StoreOffer(const StoredOffer& offer) {
  LocalDataBuffer::SetDouble(OfferKey, offer.amount);
  LocalDataBuffer::SetDouble(OfferAwayKey, offer.awaySeconds);
  LocalDataBuffer::SetDouble(OfferCountedKey, offer.countedSeconds);
  LocalDataBuffer::SetString(OfferTimeKey, offer.madeAt.ToStoredString());
  LocalDataBufferDriver::SaveNow();
}

void OfflineEarnings::ClearStoredOffer() {
  // The zero amount alone makes GetStoredOffer report nothing; the time key keeps its old value,
  // unread while the amount is 0.
  LocalDataBuffer::SetDouble(OfferKey, 0.0);
  LocalDataBuffer::SetDouble(OfferAwayKey, 0.0);
  LocalDataBuffer::SetDouble(OfferCountedKey, 0.0);
}

void OfflineEarnings::ServeTimeMgr() {
  TimeMgr* clock = TimeMgr::Instance();
  if (clock) clock->onReturn = [] { TryOffer(); };
}

std::optional<double> OfflineEarnings::TryOffer() {
  std::optional<double> offlineReward = GetOfflineReward();
  const std::optional<StoredOffer> waiting = GetStoredOffer();
  if (offlineReward && waiting) {
    const TimeMgr* clock = TimeMgr::Instance();
    // Say the player left at 9:00, got an offer on opening at 10:00, and that run was killed.
    // Opening at 12:00 still finds the 9:00 leave; 9:00 < 10:00, so the new amount, which counts
    // that first hour again, is dropped.
    if (clock && clock->LeaveGameTime() < waiting->madeAt) {
      engine::Log::Info(
          "the last run ended without recording its leave; only the offline offer it left "
          "is shown");
      offlineReward.reset();
    }
  }
  // The argument carries this return's amount only, 0 when just the earlier offer is waiting.
  if (offlineReward || waiting) PersonMgr::Instance().seams.openOfflineWindow(offlineReward.value_or(0.0));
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
  // Two finite numbers can still add up to infinity. Testing before anything changes leaves the
  // balance and the stored offer as they were on a refusal.
  if (!std::isfinite(currency.Gold() + amount)) {
    engine::Log::Error("offline earnings of " + LocalDataBuffer::FormatDouble(amount) +
                       " refused; the balance would no longer be a number");
    return false;
  }
  // Forgotten before the gold moves, saved after: a save made on the way never holds both.
  ClearStoredOffer();
  currency.AddGold(amount);
  LocalDataBufferDriver::SaveNow();
  PersonMgr::Instance().seams.openCollectWindow();
  return true;
}
