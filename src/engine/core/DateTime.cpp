/*
 * Converts between calendar fields, text, Unix seconds and the stored pair of UTC instant and
 * local offset. Local readings go through mktime to find their instant, then through FromUnix,
 * which asks localtime_r for the reading and derives the offset from the difference. Text that
 * carries its own offset skips the machine's zone. Day counts start at 0001-01-01, and the field
 * getters work them out again from instant plus offset on each call.
 */
#include "engine/core/DateTime.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

namespace engine {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 0001-01-01 for a proleptic Gregorian date (after H. Hinnant's civil-date algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years run from March here, so January and February belong to the year before and a leap day
  // falls at the very end.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives era -1, where plain division would give 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March becomes month 0 and February 11; the unsigned -3 wraps and comes out right. The fraction
  // yields the days before that month: 1 April is (153 + 2) / 5 + 1 - 1 = 31.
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
  // Moves the origin back 306 days to 0000-03-01, where the March-based years and 400-year eras
  // begin.
  std::int64_t z = daysFrom0001 - 719162 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days already passed, so that dividing by 365 gives the right year. Day
  // 1460, the 29 February closing the fourth year, gives 1459 / 365 = 3; undivided by the
  // correction it would give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula of DaysFromCivil: day 31 gives 157 / 153 = 1, which is April, and
  // then day 31 - 31 + 1 = 1.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp + (mp < 10 ? 3 : -9);
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// The month indexes the table, so callers must bring it into 1 to 12 first.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

constexpr std::int64_t kMaxSeconds = 3652059LL * kSecondsPerDay - 1;  // 9999-12-31 23:59:59
constexpr std::int64_t kUnixEpoch = 719162LL * kSecondsPerDay;        // 1970-01-01 from 0001-01-01

bool ParseField(std::string_view text, std::size_t pos, std::size_t len, int& out) {
  if (pos + len > text.size()) return false;
  // from_chars alone would accept a minus sign, or stop at the first non-digit and still report
  // success, reading "1x" as 1.
  for (std::size_t i = pos; i < pos + len; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  auto r = std::from_chars(text.data() + pos, text.data() + pos + len, out);
  return r.ec == std::errc{};
}

std::int64_t SecondsOfCivil(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

// The Unix instant of a local reading in the machine's zone, when the C library can place it.
std::optional<std::int64_t> UnixOfLocalReading(std::int64_t localSeconds) {
  const Civil date = CivilFromDays(localSeconds / kSecondsPerDay);
  const std::int64_t timeOfDay = localSeconds % kSecondsPerDay;
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = static_cast<int>(timeOfDay / 3600);
  tm.tm_min = static_cast<int>(timeOfDay % 3600 / 60);
  tm.tm_sec = static_cast<int>(timeOfDay % 60);
  tm.tm_isdst = -1;  // the zone decides whether summer time applies
  tm.tm_wday = -1;   // left alone when mktime fails; -1 is also a valid instant
  const std::time_t t = std::mktime(&tm);
  if (tm.tm_wday < 0) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

// "+HHMM", or "+HHMMSS" for the odd historical offset with seconds.
std::string OffsetText(std::int32_t offset) {
  const char sign = offset < 0 ? '-' : '+';
  const std::int32_t magnitude = offset < 0 ? -offset : offset;
  char buf[16];
  if (magnitude % 60 == 0) {
    std::snprintf(buf, sizeof buf, "%c%02d%02d", sign, magnitude / 3600, magnitude % 3600 / 60);
  } else {
    std::snprintf(buf, sizeof buf, "%c%02d%02d%02d", sign, magnitude / 3600, magnitude % 3600 / 60,
                  magnitude % 60);
  }
  return buf;
}

// Accepts the two lengths OffsetText writes: "+0530" gives 5 * 3600 + 30 * 60 = 19800.
std::optional<std::int32_t> ParseOffset(std::string_view text) {
  if (text.size() != 5 && text.size() != 7) return std::nullopt;
  if (text[0] != '+' && text[0] != '-') return std::nullopt;
  int h = 0, m = 0, s = 0;
  if (!ParseField(text, 1, 2, h) || !ParseField(text, 3, 2, m)) return std::nullopt;
  if (text.size() == 7 && !ParseField(text, 5, 2, s)) return std::nullopt;
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  const std::int32_t magnitude = h * 3600 + m * 60 + s;
  return text[0] == '-' ? -magnitude : magnitude;
}

}  // namespace

DateTime DateTime::MinValue() {
  return DateTime(0, 0);
}
DateTime DateTime::MaxValue() {
  return DateTime(kMaxSeconds, 0);
}

DateTime DateTime::FromLocalSeconds(std::int64_t localSeconds) {
  // Keeps the value non-negative, which the divisions and remainders that split it into date and
  // time rely on.
  localSeconds = std::clamp<std::int64_t>(localSeconds, 0, kMaxSeconds);
  // Going back through FromUnix picks up the offset in force at that instant, and the shifted
  // reading if mktime moved a skipped hour. When mktime cannot place the reading, it is kept as it
  // stands with offset 0.
  if (auto unix = UnixOfLocalReading(localSeconds)) return FromUnix(*unix);
  return DateTime(localSeconds, 0);
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
  year = std::clamp(year, 1, 9999);
  month = std::clamp(month, 1, 12);
  // Comes after the year and month are clamped, since the month's length depends on both: 31
  // February 2023 becomes the 28th.
  day = std::clamp(day, 1, DaysInMonth(year, month));
  hour = std::clamp(hour, 0, 23);
  minute = std::clamp(minute, 0, 59);
  second = std::clamp(second, 0, 59);
  return FromLocalSeconds(SecondsOfCivil(year, month, day, hour, minute, second));
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  // "YYYY-MM-DD HH:MM:SS", then optionally " +HHMM" or " +HHMMSS".
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  int y, mo, d, h, mi, s;
  if (!ParseField(text, 0, 4, y) || !ParseField(text, 5, 2, mo) || !ParseField(text, 8, 2, d) ||
      !ParseField(text, 11, 2, h) || !ParseField(text, 14, 2, mi) || !ParseField(text, 17, 2, s)) {
    return std::nullopt;
  }
  // Unlike FromParts, out-of-range fields are refused, not clamped. The month is tested before
  // DaysInMonth uses it, and ParseField admits digits only, so the time fields need no lower
  // bound.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) {
    return std::nullopt;
  }
  if (text.size() == 19) return FromParts(y, mo, d, h, mi, s);  // written before offsets were kept
  if (text[19] != ' ') return std::nullopt;
  const std::optional<std::int32_t> offset = ParseOffset(text.substr(20));
  if (!offset) return std::nullopt;
  const std::int64_t local = SecondsOfCivil(y, mo, d, h, mi, s);
  // Subtracting the offset gives UTC: 00:30 at +0100 is 23:30 the day before. The text's offset is
  // kept, so the reading does not depend on this machine's zone.
  return DateTime(local - *offset, *offset);
}

DateTime DateTime::FromUnix(std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return unixSeconds < 0 ? MinValue() : MaxValue();
  // Beyond the calendar's span: the nearest end, not a date with its year cut off.
  const long long year = static_cast<long long>(tm.tm_year) + 1900;
  if (year < 1) return MinValue();
  if (year > 9999) return MaxValue();
  // A leap second some zone files list reads as the last second of its minute.
  const std::int64_t local = SecondsOfCivil(static_cast<int>(year), tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                            tm.tm_min, std::min(tm.tm_sec, 59));
  const std::int64_t instant = unixSeconds + kUnixEpoch;
  // The offset is whatever makes instant plus offset equal the local reading, so summer time is
  // included without asking for it.
  return DateTime(instant, static_cast<std::int32_t>(local - instant));
}

std::int64_t DateTime::ToUnix() const {
  return instant_ - kUnixEpoch;
}

std::string DateTime::ToString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(),
                Second());
  return buf;
}

std::string DateTime::ToStoredString() const {
  return ToString() + " " + OffsetText(offset_);
}

int DateTime::Year() const {
  return CivilFromDays(LocalSeconds() / kSecondsPerDay).year;
}
int DateTime::Month() const {
  return CivilFromDays(LocalSeconds() / kSecondsPerDay).month;
}
int DateTime::Day() const {
  return CivilFromDays(LocalSeconds() / kSecondsPerDay).day;
}
int DateTime::Hour() const {
  return static_cast<int>(LocalSeconds() % kSecondsPerDay / 3600);
}
int DateTime::Minute() const {
  return static_cast<int>(LocalSeconds() % 3600 / 60);
}
int DateTime::Second() const {
  return static_cast<int>(LocalSeconds() % 60);
}

DateTime DateTime::Date() const {
  // Integer division drops the time of day. The midnight is then placed in the zone anew, as its
  // offset can differ from this value's on a day when the clock changes.
  return FromLocalSeconds(LocalSeconds() / kSecondsPerDay * kSecondsPerDay);
}

std::int64_t DateTime::CalendarDaysBetween(DateTime from, DateTime to) {
  // Each side uses its own offset, and only the dates count: 23:59 to 00:01 the next day is 1.
  return to.LocalSeconds() / kSecondsPerDay - from.LocalSeconds() / kSecondsPerDay;
}

DateTime DateTime::AddSeconds(std::int64_t seconds) const {
  // Any move beyond the whole calendar lands past an end; bounding it keeps the sum in range.
  constexpr std::int64_t kBeyond = kMaxSeconds + 2 * kSecondsPerDay;
  seconds = std::clamp(seconds, -kBeyond, kBeyond);
  // Adds to the instant, so across a clock change the local time of day can shift.
  return FromUnix(ToUnix() + seconds);
}

DateTime DateTime::AddDays(std::int64_t days) const {
  constexpr std::int64_t kBeyond = kMaxSeconds / kSecondsPerDay + 2;
  // Bounded before the multiplication below, which could otherwise overflow; FromLocalSeconds then
  // stops the result at the calendar's ends.
  days = std::clamp(days, -kBeyond, kBeyond);
  // Adds to the local reading, not the instant, so 08:00 stays 08:00 even when the day between
  // lasts 23 or 25 hours.
  return FromLocalSeconds(LocalSeconds() + days * kSecondsPerDay);
}

}  // namespace engine
