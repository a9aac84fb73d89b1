#include "engine/core/DateTime.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 0001-01-01 for a proleptic Gregorian date (after H. Hinnant's civil-date algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t daysFrom1970 = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
  return daysFrom1970 + 719162;  // 0001-01-01 is 719162 days before 1970-01-01
}

struct Civil {
  int year;
  int month;
  int day;
};

Civil CivilFromDays(std::int64_t daysFrom0001) {
  std::int64_t z = daysFrom0001 - 719162 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp + (mp < 10 ? 3 : -9);
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

constexpr std::int64_t kMaxSeconds = 3652059LL * kSecondsPerDay - 1;  // 9999-12-31 23:59:59

bool ParseField(std::string_view text, std::size_t pos, std::size_t len, int& out) {
  if (pos + len > text.size()) return false;
  for (std::size_t i = pos; i < pos + len; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  auto r = std::from_chars(text.data() + pos, text.data() + pos + len, out);
  return r.ec == std::errc{};
}

}  // namespace

DateTime DateTime::MinValue() {
  return DateTime(0);
}
DateTime DateTime::MaxValue() {
  return DateTime(kMaxSeconds);
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
  year = std::clamp(year, 1, 9999);
  month = std::clamp(month, 1, 12);
  day = std::clamp(day, 1, DaysInMonth(year, month));
  hour = std::clamp(hour, 0, 23);
  minute = std::clamp(minute, 0, 59);
  second = std::clamp(second, 0, 59);
  std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return DateTime(days * kSecondsPerDay + hour * 3600 + minute * 60 + second);
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  // Exactly "YYYY-MM-DD HH:MM:SS".
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  int y, mo, d, h, mi, s;
  if (!ParseField(text, 0, 4, y) || !ParseField(text, 5, 2, mo) || !ParseField(text, 8, 2, d) ||
      !ParseField(text, 11, 2, h) || !ParseField(text, 14, 2, mi) || !ParseField(text, 17, 2, s)) {
    return std::nullopt;
  }
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) {
    return std::nullopt;
  }
  return FromParts(y, mo, d, h, mi, s);
}

DateTime DateTime::FromUnix(std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return unixSeconds < 0 ? MinValue() : MaxValue();
  // Beyond the calendar's span: the nearest end, not a date with its year cut off.
  const long long year = static_cast<long long>(tm.tm_year) + 1900;
  if (year < 1) return MinValue();
  if (year > 9999) return MaxValue();
  return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::int64_t DateTime::ToUnix() const {
  std::tm tm{};
  tm.tm_year = Year() - 1900;
  tm.tm_mon = Month() - 1;
  tm.tm_mday = Day();
  tm.tm_hour = Hour();
  tm.tm_min = Minute();
  tm.tm_sec = Second();
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

std::string DateTime::ToString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(),
                Second());
  return buf;
}

int DateTime::Year() const {
  return CivilFromDays(seconds_ / kSecondsPerDay).year;
}
int DateTime::Month() const {
  return CivilFromDays(seconds_ / kSecondsPerDay).month;
}
int DateTime::Day() const {
  return CivilFromDays(seconds_ / kSecondsPerDay).day;
}
int DateTime::Hour() const {
  return static_cast<int>(seconds_ % kSecondsPerDay / 3600);
}
int DateTime::Minute() const {
  return static_cast<int>(seconds_ % 3600 / 60);
}
int DateTime::Second() const {
  return static_cast<int>(seconds_ % 60);
}

DateTime DateTime::Date() const {
  return DateTime(seconds_ / kSecondsPerDay * kSecondsPerDay);
}

std::int64_t DateTime::CalendarDaysBetween(DateTime from, DateTime to) {
  return to.seconds_ / kSecondsPerDay - from.seconds_ / kSecondsPerDay;
}

DateTime DateTime::AddSeconds(std::int64_t seconds) const {
  std::int64_t s = seconds_ + seconds;
  return DateTime(std::clamp<std::int64_t>(s, 0, kMaxSeconds));
}

}  // namespace engine
