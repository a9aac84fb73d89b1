#include "game/services/RateMgr.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/platform/StoreReview.h"
#include "game/frame/SendType.h"
#include "game/store/LocalSave.h"
#include "game/store/TimeMgr.h"

namespace {

constexpr int kSecondsPerHour = 3600;
constexpr std::int64_t kOpenDelaySeconds = 120;
constexpr std::int64_t kLeaveSeconds = 28799;
constexpr int kMilestoneDays[] = {4, 15, 30};
// The rating window answers to its class name; RateMgr does not need the class itself.
constexpr const char* kRateWindowName = "RateWindow";

std::optional<std::int64_t> ParseSeconds(const std::string& text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A stored time, or `fallback` with an error line when the stored text is not a number.
std::int64_t StoredSeconds(const char* key, std::int64_t fallback) {
  const std::string text = LocalSave::GetString(key, "0");
  if (auto value = ParseSeconds(text)) return *value;
  engine::Log::Error(std::string("RateMgr: ") + key + " does not hold a time; using the default");
  return fallback;
}

// A stored time far after now was left by a clock that once ran far ahead: it counts as now, so what
// is measured from it starts again instead of waiting for the clock to get there (a clock set back a
// little is waited out). One before the calendar's first day is damage and reads as that day, which
// keeps every span in range.
std::optional<std::int64_t> TimeOutOfRangeFixed(const char* key, std::int64_t stored, std::int64_t now) {
  const std::int64_t earliest = std::min(engine::DateTime::MinValue().ToUnix(), now);
  std::int64_t fixed = std::max(stored, earliest);
  if (fixed > now && fixed - now > TimeMgr::kFarAheadSeconds) fixed = now;
  if (fixed == stored) return std::nullopt;
  engine::Log::Warning(std::string("RateMgr: ") + key + " " + std::to_string(stored) +
                       " lies outside the clock's span; it reads as " + std::to_string(fixed));
  return fixed;
}

}  // namespace

std::int64_t RateMgr::Now() {
  TimeMgr* clock = TimeMgr::Instance();
  return clock ? clock->GetTimeStamp(true) : 0;
}

void RateMgr::Init() {
  InitRate();
  InitMsg();
}

void RateMgr::InitRate() {
  const std::int64_t now = Now();
  std::optional<std::int64_t> first;
  if (LocalSave::HasKey(FIRST_TIME_KEY)) {
    first = ParseSeconds(LocalSave::GetString(FIRST_TIME_KEY, ""));
    if (!first) engine::Log::Error("RateMgr: FirstTimeKey does not hold a time; starting it again from now");
  }
  if (first) {
    firstTime = *first;
  } else {
    SetFirstTime(now);
  }
  openGameTime = now;
  lastOpenRateWindowTime = StoredSeconds(LAST_RATE_TIME_KEY, 0);
  if (auto fixed = TimeOutOfRangeFixed(FIRST_TIME_KEY, firstTime, now)) SetFirstTime(*fixed);
  if (auto fixed = TimeOutOfRangeFixed(LAST_RATE_TIME_KEY, lastOpenRateWindowTime, now))
    SetLastOpenRateWindowTime(*fixed);
  rateCount = LocalSave::GetInt(RATE_COUNT_KEY, 0);
  hasRated = LocalSave::GetBool(HAS_RATING_KEY, false);
}

void RateMgr::InitMsg() {
  subscriptions.Add(SendType::OpenGame, BroadcastCallBack::Of<&RateMgr::OnOpenGame>(this));
}

void RateMgr::ClearMsg() {
  subscriptions.Clear();
}

void RateMgr::OnDestroy() {
  ClearMsg();
}

void RateMgr::OnOpenGame(const Payload&) {
  openGameTime = Now();
}

void RateMgr::ShowRate(int day) {
  if (rateCount < 0 || rateCount >= static_cast<int>(std::size(kMilestoneDays))) return;
  if (day >= kMilestoneDays[rateCount]) OpenWindow();
}

void RateMgr::OnDayWindowClosed(int personId, int day) {
  if (personId == 0) ShowRate(day);
}

void RateMgr::OpenWindow() {
  if (hasRated) return;
  if (IsPromptBlocked()) {
    if (!promptWaiting)
      engine::Log::Info("RateMgr: a guide step is on screen; the rating prompt waits for it");
    promptWaiting = true;
    return;
  }
  promptWaiting = false;
  SetRateCount(rateCount + 1);
  OpenRateWindowThroughWindowMgr();
  SetLastOpenRateWindowTime(Now());
}

void RateMgr::Update() {
  if (promptWaiting && !IsPromptBlocked()) OpenWindow();
}

void RateMgr::Rate() {
  SetHasRated(true);
  ShowStoreRating();
}

void RateMgr::OpenRateWindowThroughWindowMgr() {
  if (openRateWindow) {
    openRateWindow();
    return;
  }
  engine::Log::Info(std::string("RateMgr: no screen to open the ") + kRateWindowName + " on");
}

void RateMgr::ShowStoreRating() {
  engine::StoreReview::RequestReview();
}

bool RateMgr::TimeLimt(int hours) const {
  return Now() - firstTime <= static_cast<std::int64_t>(hours) * kSecondsPerHour;
}

bool RateMgr::IsTimeToOpen() const {
  return Now() - openGameTime >= kOpenDelaySeconds;
}

bool RateMgr::IsLeaveTimeReach() const {
  return Now() - lastOpenRateWindowTime > kLeaveSeconds;
}

void RateMgr::OpenRateWindow() {
  if (IsTimeToOpen()) OpenWindow();
}

void RateMgr::SetFirstTime(std::int64_t value) {
  firstTime = value;
  LocalSave::SetString(FIRST_TIME_KEY, std::to_string(value));
}

void RateMgr::SetLastOpenRateWindowTime(std::int64_t value) {
  lastOpenRateWindowTime = value;
  LocalSave::SetString(LAST_RATE_TIME_KEY, std::to_string(value));
}

void RateMgr::SetRateCount(int value) {
  rateCount = value;
  LocalSave::SetInt(RATE_COUNT_KEY, value);
}

void RateMgr::SetHasRated(bool value) {
  hasRated = value;
  LocalSave::SetBool(HAS_RATING_KEY, value);
}
