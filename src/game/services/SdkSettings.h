#pragma once

#include <string>

#include "engine/platform/SimulatedAdNetwork.h"

// How the game reaches its outside services. Filled from the command line before the first run and
// kept for the whole process (a restarted run uses the same settings).
struct SdkSettings {
  // The ad mediation application key. A secret of the game's ad account: never logged.
  std::string appKey = "4be8d7f2";
  // The store page a "yes, rate it" opens; empty: nothing opens, a log line says so.
  std::string storePageUrl;
  // Whether the store page may actually be opened with the system's URL handler (windowed play).
  bool openStorePage = false;
  // The application's version, as analytics reports it.
  std::string appVersion = DefaultAppVersion();
  // How the simulated ad network behaves.
  engine::SimulatedAdSettings ads;

  static SdkSettings& Current();
  static std::string DefaultAppVersion();
};
