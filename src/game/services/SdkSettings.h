#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/SimulatedAdNetwork.h"

// How the game reaches its outside services. Filled before the first run (from the services file of
// the data folder) and kept for the whole process, so a restarted run uses the same settings.
struct SdkSettings {
  // The services file in the data folder: `name = value` lines, `#` starts a comment.
  //   ad_app_key = …            the ad mediation application key (secret: never logged)
  //   store_page = https://…    the page a "yes, rate it" opens
  //   ad_mode = automatic|scripted
  //   ad_fill_rate, ad_load_failure_rate, ad_show_failure_rate   chances from 0 to 1
  //   ad_load_seconds, ad_rewarded_seconds, ad_interstitial_seconds   from 0 to kMaxAdSeconds
  static constexpr const char* kFileName = "services.conf";
  // No advertisement loads or plays longer than an hour; a longer time is a mistyped value.
  static constexpr double kMaxAdSeconds = 3600;

  // The ad mediation application key. A secret of the game's ad account: never logged.
  std::string appKey = "4be8d7f2";
  // The store page a "yes, rate it" opens; empty: nothing opens, a log line says so.
  std::string storePageUrl;
  // Whether the store page may really be opened with the system's URL handler. Unset: only when
  // the game plays in a window, so headless runs and tests never start a browser.
  std::optional<bool> openStorePage;
  // The application's version, as analytics reports it.
  std::string appVersion = DefaultAppVersion();
  // How the simulated ad network behaves.
  engine::SimulatedAdSettings ads;

  static SdkSettings& Current();
  static std::string DefaultAppVersion();

  // Reads the services file into Current(). A missing file leaves the defaults; a line that cannot
  // be understood is reported by its line number (never by its value) and skipped. Returns false
  // when the file exists but could not be read or held such a line.
  static bool LoadFile(const std::filesystem::path& file);
  // The lines of a services file, as LoadFile reads them; `fileName` names it in the warnings.
  bool ReadText(std::string_view text, const std::string& fileName);
  // One setting by name; false (and nothing changed) for an unknown name or an unusable value.
  bool Set(std::string_view name, std::string_view value);
};
