/*
 * Keeps settings in memory between saves. A read looks in the map of its type, then in Prefs, and
 * caches what it finds there; a write touches only the map. SaveAll copies the maps to Prefs and
 * leaves them filled, so a cached value hides a later direct change in Prefs and is written over
 * it at the next save. The maps are reached through Buffer, whose first call also sets up the
 * driver that does the saving.
 */
#include "game/store/LocalDataBuffer.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/CharConv.h"
#include "engine/core/RunReset.h"
#include "engine/prefs/PrefsStore.h"
#include "game/store/LocalDataBufferDriver.h"

using engine::Prefs;

LocalDataBuffer::Maps& LocalDataBuffer::Buffer() {
  if (!maps) {
    // Filled before the driver is touched, so a call that comes back here finds the maps and does
    // not run Init twice.
    maps.emplace();
    // A reset drops values not yet saved; the next access builds empty maps and runs Init again.
    engine::RunReset::Register([] { maps.reset(); });
    if (LocalDataBufferDriver* driver = LocalDataBufferDriver::Instance()) driver->Init();
  }
  return *maps;
}

namespace {

template <typename Map, typename Read>
auto CachedRead(Map& map, const std::string& key, typename Map::mapped_type defaultValue, Read read) {
  if (auto it = map.find(key); it != map.end()) return it->second;
  // The default is not cached, so another caller can pass a different one and SaveAll does not
  // store it.
  if (!Prefs::HasKey(key)) return defaultValue;
  auto value = read();
  map[key] = value;
  return value;
}

}  // namespace

int LocalDataBuffer::GetInt(const std::string& key, int defaultValue) {
  return CachedRead(Buffer().intDic, key, defaultValue, [&] { return Prefs::GetInt(key, defaultValue); });
}

float LocalDataBuffer::GetFloat(const std::string& key, float defaultValue) {
  return CachedRead(Buffer().floatDic, key, defaultValue, [&] { return Prefs::GetFloat(key, defaultValue); });
}

std::string LocalDataBuffer::GetString(const std::string& key, const std::string& defaultValue) {
  return CachedRead(Buffer().stringDic, key, defaultValue,
                    [&] { return Prefs::GetString(key, defaultValue); });
}

bool LocalDataBuffer::GetBool(const std::string& key, bool defaultValue) {
  // Bools are stored as ints: only 1 is true, so a 2 reads as false. The default counts only when
  // the key is absent.
  return CachedRead(Buffer().boolDic, key, defaultValue, [&] { return Prefs::GetInt(key, 0) == 1; });
}

double LocalDataBuffer::GetDouble(const std::string& key, double defaultValue) {
  Maps& m = Buffer();
  // CachedRead does not fit here: a stored text may fail to parse, and then the default is
  // returned and nothing is cached.
  if (auto it = m.doubleDic.find(key); it != m.doubleDic.end()) return it->second;
  if (!Prefs::HasKey(key)) return defaultValue;
  // Only SaveAll writes these texts; anything else there is treated as nothing stored.
  std::optional<double> parsed = ParseDouble(Prefs::GetString(key, ""));
  if (!parsed) return defaultValue;
  m.doubleDic[key] = *parsed;
  return *parsed;
}

void LocalDataBuffer::SetInt(const std::string& key, int value) {
  Buffer().intDic[key] = value;
}
void LocalDataBuffer::SetFloat(const std::string& key, float value) {
  Buffer().floatDic[key] = value;
}
void LocalDataBuffer::SetString(const std::string& key, const std::string& value) {
  Buffer().stringDic[key] = value;
}
void LocalDataBuffer::SetBool(const std::string& key, bool value) {
  Buffer().boolDic[key] = value;
}
void LocalDataBuffer::SetDouble(const std::string& key, double value) {
  Buffer().doubleDic[key] = value;
}

bool LocalDataBuffer::HasKey(const std::string& key) {
  const Maps& m = Buffer();
  return m.intDic.count(key) || m.floatDic.count(key) || m.stringDic.count(key) || m.boolDic.count(key) ||
         m.doubleDic.count(key) || Prefs::HasKey(key);
}

bool LocalDataBuffer::SaveAll() {
  const Maps& m = Buffer();
  for (const auto& [key, value] : m.intDic) Prefs::SetInt(key, value);
  for (const auto& [key, value] : m.boolDic) Prefs::SetInt(key, value ? 1 : 0);
  for (const auto& [key, value] : m.floatDic) Prefs::SetFloat(key, value);
  for (const auto& [key, value] : m.stringDic) Prefs::SetString(key, value);
  for (const auto& [key, value] : m.doubleDic) Prefs::SetString(key, FormatDouble(value));
  return Prefs::Save();
}

void LocalDataBuffer::DeleteAll() {
  Maps& m = Buffer();
  // Maps left filled would bring the deleted values back at the next SaveAll.
  m.intDic.clear();
  m.floatDic.clear();
  m.stringDic.clear();
  m.boolDic.clear();
  m.doubleDic.clear();
  Prefs::DeleteAll();
}

std::optional<std::string> LocalDataBuffer::TextOf(const std::string& key) {
  const Maps& m = Buffer();
  if (auto it = m.intDic.find(key); it != m.intDic.end()) return std::to_string(it->second);
  if (auto it = m.boolDic.find(key); it != m.boolDic.end()) return it->second ? "true" : "false";
  // The float is widened to double first, so 0.1f shows as 0.100000001490116.
  if (auto it = m.floatDic.find(key); it != m.floatDic.end()) return FormatDouble(it->second);
  if (auto it = m.stringDic.find(key); it != m.stringDic.end()) return it->second;
  if (auto it = m.doubleDic.find(key); it != m.doubleDic.end()) return FormatDouble(it->second);
  // A key without a kind takes the String case, where HasKey turns it into nullopt.
  switch (Prefs::Store().KindOf(key).value_or(engine::PrefsStore::Kind::String)) {
    case engine::PrefsStore::Kind::Int:
      return std::to_string(Prefs::GetInt(key, 0));
    case engine::PrefsStore::Kind::Float:
      return FormatDouble(Prefs::GetFloat(key, 0.0f));
    case engine::PrefsStore::Kind::String:
      if (!Prefs::HasKey(key)) return std::nullopt;
      return Prefs::GetString(key, "");
  }
  return std::nullopt;
}

std::string LocalDataBuffer::FormatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Ample room: among the longest texts is -1.23456789012345E-308, with 22 characters.
  char buf[64];
  // 15 digits do not restore every double exactly: the sum 0.1 + 0.2 is saved as "0.3".
  auto result = engine::ToChars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string text(buf, result.ptr);
  for (char& c : text) {
    // NaN and the infinities have returned above, so an 'e' can only be the exponent's: 1e+20
    // becomes 1E+20.
    if (c == 'e') c = 'E';
  }
  return text;
}

std::optional<double> LocalDataBuffer::ParseDouble(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // These are the names FormatDouble writes, so the special values survive a save.
  if (text == "NaN") return std::nan("");
  if (text == "Infinity") return HUGE_VAL;
  if (text == "-Infinity") return -HUGE_VAL;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  auto result = engine::FromChars(text.data(), text.data() + text.size(), value);
  // Trailing characters refuse the whole text: "1.5x" gives nothing, not 1.5.
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || text.empty())
    return std::nullopt;
  return value;
}
