/*
 * Turns the text of the services file into the one settings object of the process. LoadFile reads
 * the whole file and hands it to ReadText, which cuts it into lines and passes each name and value
 * to Set. Set checks a value before storing it, so a refused one leaves the earlier setting in
 * place. Loading has to come before SdkManager::ApplySettings, which passes the settings on as
 * they are when it runs.
 */
#include "game/services/SdkSettings.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "engine/core/CharConv.h"
#include "engine/core/Log.h"

#ifndef PULSEGYM_VERSION
#define PULSEGYM_VERSION "dev"
#endif

namespace {

std::string_view Trim(std::string_view text) {
  // The '\r' is in the set because lines are cut at '\n' only, which leaves it behind in files
  // with Windows line ends.
  const auto first = text.find_first_not_of(" \t\r");
  // Without this return, blank text would make substr throw, as npos lies past its end.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Numbers are read in the "C" form whatever the user's locale is, like the save.
std::optional<double> ParseNumber(std::string_view text) {
  double value = 0.0;
  const auto [end, ec] = engine::FromChars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "0.5s" is refused, and so are infinities and NaN.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool SetChance(double& field, std::string_view text) {
  const auto value = ParseNumber(text);
  if (!value || *value < 0.0 || *value > 1.0) return false;
  field = *value;
  return true;
}

bool SetSeconds(double& field, std::string_view text) {
  const auto value = ParseNumber(text);
  if (!value || *value < 0.0 || *value > SdkSettings::kMaxAdSeconds) return false;
  field = *value;
  return true;
}

}  // namespace

SdkSettings& SdkSettings::Current() {
  static SdkSettings settings;
  return settings;
}

std::string SdkSettings::DefaultAppVersion() {
  return PULSEGYM_VERSION;
}

bool SdkSettings::Set(std::string_view name, std::string_view value) {
  if (name == "ad_app_key") {
    // An empty key would leave the network unstarted; keep the one the game has.
    if (value.empty()) return false;
    appKey = value;
    return true;
  }
  if (name == "store_page") {
    storePageUrl = value;
    return true;
  }
  if (name == "ad_mode") {
    if (value != "automatic" && value != "scripted") return false;
    ads.scripted = value == "scripted";
    return true;
  }
  if (name == "ad_fill_rate") return SetChance(ads.fillRate, value);
  if (name == "ad_load_failure_rate") return SetChance(ads.loadFailureRate, value);
  if (name == "ad_show_failure_rate") return SetChance(ads.showFailureRate, value);
  if (name == "ad_load_seconds") return SetSeconds(ads.loadSeconds, value);
  if (name == "ad_rewarded_seconds") return SetSeconds(ads.rewardedSeconds, value);
  if (name == "ad_interstitial_seconds") return SetSeconds(ads.interstitialSeconds, value);
  return false;
}

bool SdkSettings::LoadFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  std::ifstream in(file);
  if (!in) {
    engine::Log::Error("services: cannot read " + file.string() + "; the built-in settings stay");
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    engine::Log::Error("services: cannot read " + file.string() + "; the built-in settings stay");
    return false;
  }
  // Lines before and after a refused one still take effect; the result only tells whether there
  // was one.
  const bool clean = Current().ReadText(text, file.filename().string());
  engine::Log::Info("services: settings read from " + file.string());
  return clean;
}

bool SdkSettings::ReadText(std::string_view text, const std::string& fileName) {
  bool clean = true;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t cut = text.find('\n');
    const std::string_view line = Trim(text.substr(0, cut));
    // npos + 1 wraps to 0, so without the first case a last line with no '\n' would never be
    // removed and the loop would not end.
    text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
    // A '#' counts only at the start of a line; after a value it is part of that value.
    if (line.empty() || line.front() == '#') continue;
    // The first '=' splits the line, so a page address ending in "?a=1" keeps its own '='.
    const auto equals = line.find('=');
    // Only the line number is reported: the line may hold the application key.
    if (equals == std::string_view::npos ||
        !Set(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)))) {
      engine::Log::Warning("services: " + fileName + " line " + std::to_string(number) +
                           " is not a known setting with a usable value; skipped");
      clean = false;
    }
  }
  return clean;
}
