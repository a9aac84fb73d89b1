#include "game/services/SdkSettings.h"

#ifndef PULSEGYM_VERSION
#define PULSEGYM_VERSION "dev"
#endif

SdkSettings& SdkSettings::Current() {
  static SdkSettings settings;
  return settings;
}

std::string SdkSettings::DefaultAppVersion() { return PULSEGYM_VERSION; }
