// A services file of any shape: what it sets stays in the range the ad network can use, and the
// application key is never empty.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "game/services/SdkSettings.h"

namespace {

bool IsChance(double v) {
  return std::isfinite(v) && v >= 0.0 && v <= 1.0;
}
bool IsAdTime(double v) {
  return std::isfinite(v) && v >= 0.0 && v <= SdkSettings::kMaxAdSeconds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SdkSettings settings;
  settings.ReadText(AsText(data, size), SdkSettings::kFileName);
  FUZZ_CHECK(!settings.appKey.empty(), "the application key is never empty");
  FUZZ_CHECK(IsChance(settings.ads.fillRate), "the fill rate is a chance");
  FUZZ_CHECK(IsChance(settings.ads.loadFailureRate), "the load failure rate is a chance");
  FUZZ_CHECK(IsChance(settings.ads.showFailureRate), "the show failure rate is a chance");
  FUZZ_CHECK(IsAdTime(settings.ads.loadSeconds), "the load time is usable");
  FUZZ_CHECK(IsAdTime(settings.ads.rewardedSeconds), "the rewarded video's length is usable");
  FUZZ_CHECK(IsAdTime(settings.ads.interstitialSeconds), "the interstitial's length is usable");
  engine::Log::ClearLines();
  return 0;
}
