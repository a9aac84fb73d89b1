#include "game/economy/ToolMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/BitCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiRect.h"
#include "game/assets/ObjectPool.h"
#include "game/frame/CoDelegator.h"
#include "game/tables/RefUnits.h"

namespace {

// The money texts are written many times a second: most values fit in 64-bit integers, where the
// exact rounding below takes integer arithmetic instead of printing sixty digits. Returns false
// (nothing appended) for values it does not cover.
bool AppendFixedExactly(std::string& out, double value, int decimals) {
  __extension__ typedef unsigned __int128 Wide;  // a 53-bit mantissa times 10^18 needs 113 bits
  constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                            10ULL,
                                            100ULL,
                                            1000ULL,
                                            10000ULL,
                                            100000ULL,
                                            1000000ULL,
                                            10000000ULL,
                                            100000000ULL,
                                            1000000000ULL,
                                            10000000000ULL,
                                            100000000000ULL,
                                            1000000000000ULL,
                                            10000000000000ULL,
                                            100000000000000ULL,
                                            1000000000000000ULL,
                                            10000000000000000ULL,
                                            100000000000000000ULL,
                                            1000000000000000000ULL};
  if (decimals < 0 || decimals >= static_cast<int>(std::size(kPowersOfTen))) return false;
  const double magnitude = std::fabs(value);
  if (!(magnitude < 9.0e18)) return false;
  std::uint64_t whole = static_cast<std::uint64_t>(magnitude);
  const double fraction = magnitude - static_cast<double>(whole);  // exact: both share the exponent
  const std::uint64_t scale = kPowersOfTen[decimals];
  std::uint64_t places = 0;
  if (fraction > 0) {
    // fraction = mantissa / 2^shift exactly, with a 53-bit mantissa.
    int exponent = 0;
    const double normal = std::frexp(fraction, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(normal, 53));
    const int shift = 53 - exponent;
    // Below 2^-70 the fraction times 10^18 is far under a half: nothing to show or round.
    if (shift < 124) {
      const Wide scaled = static_cast<Wide>(mantissa) * scale;
      places = static_cast<std::uint64_t>(scaled >> shift);
      const Wide rest = scaled - (static_cast<Wide>(places) << shift);
      if (rest >= (static_cast<Wide>(1) << (shift - 1))) ++places;
      if (places == scale) {
        places = 0;
        ++whole;
      }
    }
  }
  if (value < 0 && (whole != 0 || places != 0)) out += '-';
  out += std::to_string(whole);
  if (decimals > 0) {
    const std::string digits = std::to_string(places);
    out += '.';
    out.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
    out += digits;
  }
  return true;
}

// Appends `value` in fixed-point form with `decimals` places, rounding halves away from zero on
// the exact binary value (so 0.5 shows as 1 and 1.25 as 1.3), as the money texts always have.
void AppendFixed(std::string& out, double value, int decimals) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "Infinity" : "-Infinity";
    return;
  }
  if (AppendFixedExactly(out, value, decimals)) return;
  // 60 places hold every digit of a double of magnitude 1 or more exactly; for smaller ones the
  // digits that decide the rounding are exact all the same.
  char digits[400];
  const int length = std::snprintf(digits, sizeof digits, "%.60f", std::fabs(value));
  if (length <= 0 || length >= static_cast<int>(sizeof digits)) return;
  const int point = static_cast<int>(std::string_view(digits, static_cast<std::size_t>(length)).find('.'));
  const int keep = point + (decimals > 0 ? decimals + 1 : 0);  // characters kept, the point included
  std::string kept(digits, static_cast<std::size_t>(keep));
  const int decider = point + decimals + 1;
  if (digits[decider] >= '5') {
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (kept[static_cast<std::size_t>(i)] == '.') continue;
      if (kept[static_cast<std::size_t>(i)] == '9') {
        kept[static_cast<std::size_t>(i)] = '0';
        continue;
      }
      ++kept[static_cast<std::size_t>(i)];
      break;
    }
    if (i < 0) kept.insert(kept.begin(), '1');
  }
  const bool allZero = kept.find_first_not_of("0.") == std::string::npos;
  if (value < 0 && !allZero) out += '-';
  out += kept;
}

void AppendTwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// The unit text for `divisions` divisions by 1000. The last units row is never reached: a number
// needs fewer divisions than there are rows to get a unit at all.
std::string_view UnitText(int divisions) {
  if (divisions <= 0 || static_cast<std::size_t>(divisions) >= RefUnits::cacheMap.size()) return {};
  const RefUnits* unit = RefUnits::GetRef(divisions - 1);
  return unit ? std::string_view(unit->Part) : std::string_view();
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<int> HexByte(std::string_view pair) {
  const auto high = HexDigit(pair[0]);
  const auto low = HexDigit(pair[1]);
  if (!high || !low) return std::nullopt;
  return *high * 16 + *low;
}

// Channels of "RRGGBB" or "RRGGBBAA" (alpha 255 when absent).
std::optional<engine::Color> ParsePairs(std::string_view hex) {
  float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (std::size_t i = 0; i * 2 < hex.size(); ++i) {
    const auto byte = HexByte(hex.substr(i * 2, 2));
    if (!byte) return std::nullopt;
    channels[i] = static_cast<float>(*byte) / 255.0f;
  }
  return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

// Channels of "RGB" or "RGBA": each digit stands for itself repeated ("F" is "FF").
std::optional<engine::Color> ParseShort(std::string_view hex) {
  float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (std::size_t i = 0; i < hex.size(); ++i) {
    const auto digit = HexDigit(hex[i]);
    if (!digit) return std::nullopt;
    channels[i] = static_cast<float>(*digit * 17) / 255.0f;
  }
  return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

engine::Routine RecycleAfter(engine::Ref<engine::GameObject> object, float time) {
  co_await engine::WaitForSeconds{time};
  if (engine::GameObject* live = object.Get()) ObjectPool::Instance().Recycle(live, true);
}

}  // namespace

std::string ToolMgr::ToFixed(double value, int decimals) {
  std::string text;
  AppendFixed(text, value, std::clamp(decimals, 0, 20));
  return text;
}

std::array<ToolMgr::FixedText, 64> ToolMgr::recentFixed;

// Writing a number with snprintf's sixty places is the dear part of a money text; the same price
// comes back frame after frame, so its digits are kept.
void ToolMgr::AppendFixedRemembered(std::string& out, double value, int decimals) {
  const std::uint64_t bits = engine::BitCast<std::uint64_t>(value);
  for (const FixedText& known : recentFixed) {
    if (known.decimals == decimals && known.bits == bits) {
      out += known.text;
      return;
    }
  }
  FixedText& slot = recentFixed[nextFixed];
  nextFixed = (nextFixed + 1) % recentFixed.size();
  slot.bits = bits;
  slot.decimals = decimals;
  slot.text.clear();
  AppendFixed(slot.text, value, decimals);
  out += slot.text;
}

std::string ToolMgr::GetCoinString(double coin) {
  return GetCoinString({}, coin, {});
}

std::string ToolMgr::GetCoinString(std::string_view prefix, double coin, std::string_view suffix) {
  int divisions = 0;
  double shown = coin;
  if (std::isfinite(coin) && coin >= 1000.0) {
    do {
      shown /= 1000.0;
      ++divisions;
    } while (shown >= 1000.0);
  }
  std::string& text = moneyStringBuilder;
  text.clear();
  text += prefix;
  AppendFixedRemembered(text, shown, divisions > 0 ? 1 : 0);
  text += UnitText(divisions);
  text += suffix;
  return text;
}

std::string ToolMgr::FormatTimeTwo(float time) {
  return FormatTwo(TimeSpan::FromSeconds(time < 0.0f ? 0.0 : static_cast<double>(time)));
}

std::string ToolMgr::FormatTwo(TimeSpan span) {
  std::string& text = timeStringBuilder;
  text.clear();
  if (span.Hours() != 0) {
    AppendTwoDigits(text, span.Hours());
    text += ':';
  }
  AppendTwoDigits(text, span.Minutes());
  text += ':';
  AppendTwoDigits(text, span.Seconds());
  return text;
}

std::string ToolMgr::FormatTimeThree(double time) {
  const TimeSpan span = TimeSpan::FromSeconds(time < 0.0 ? 0.0 : time);
  std::string& text = timeStringBuilder;
  text.clear();
  AppendTwoDigits(text, span.Hours());
  text += ':';
  AppendTwoDigits(text, span.Minutes());
  text += ':';
  AppendTwoDigits(text, span.Seconds());
  return text;
}

engine::Color ToolMgr::HexToColor(std::string_view hex) {
  std::optional<engine::Color> color;
  if (hex.size() == 8) color = ParsePairs(hex);
  if (!color) {
    engine::Log::Error("HexToColor: not an RRGGBBAA colour: \"" + std::string(hex) + "\"");
    return engine::Color::Clear();
  }
  return *color;
}

engine::Color ToolMgr::HtmlToColor(std::string_view str) {
  std::optional<engine::Color> color;
  if (str.size() == 6 || str.size() == 8) color = ParsePairs(str);
  if (str.size() == 3 || str.size() == 4) color = ParseShort(str);
  return color.value_or(engine::Color::Clear());
}

double ToolMgr::Abs(double value) {
  return std::fabs(value);
}

double ToolMgr::Lerp(double a, double b, double t) {
  if (t <= 0.0) return a;
  if (t >= 1.0) return b;
  return a + (b - a) * t;
}

int ToolMgr::Clamp(int value, int min, int max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

engine::Vec3 ToolMgr::BezierPoint(float t, engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2,
                                  engine::Vec3 p3) {
  const float u = 1.0f - t;
  return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

engine::Vec2 ToolMgr::WorldPositionToUiPosition(const engine::Transform& canvas, engine::Vec2 screenPoint) {
  const engine::Vec2 canvasSize = engine::UiRect::Size(canvas);
  const float width = engine::Screen::width();
  const float height = engine::Screen::height();
  return {canvasSize.x * ((screenPoint.x - width * 0.5f) / width),
          canvasSize.y * ((screenPoint.y - height * 0.5f) / height)};
}

engine::Vec2 ToolMgr::WorldPositionToUiPosition(const engine::Transform& canvas, const engine::Camera& camera,
                                                engine::Vec3 worldPoint) {
  return WorldPositionToUiPosition(canvas, camera.WorldToScreenPoint(worldPoint).xy());
}

void ToolMgr::RecycleObj(engine::GameObject* object, float time) {
  if (!object) return;
  CoDelegator::StartCoroutine(RecycleAfter(engine::Ref<engine::GameObject>(object), time));
}
