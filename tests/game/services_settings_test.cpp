#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/services/SdkSettings.h"

namespace {

// An advertisement's times end up as whole seconds on its countdown; a time no ad can take (1e300 s
// overflowed that count) is refused like any other unusable value, by line number only.
TEST(SdkSettingsText, AdTimesBeyondAnHourAreRefusedAndTheRestOfTheFileStillApplies) {
  engine::LogCapture log;
  SdkSettings settings;
  const double rewarded = settings.ads.rewardedSeconds;
  EXPECT_FALSE(
      settings.ReadText("ad_rewarded_seconds = 1e300\r\n"  // line 1
                        "ad_load_seconds = 3600\n"
                        "ad_interstitial_seconds = 3600.5\n"  // line 3
                        "ad_load_seconds = nan\n"             // line 4
                        "ad_rewarded_seconds = inf\n"         // line 5
                        "ad_rewarded_seconds = 1e999\n"       // line 6
                        "ad_fill_rate = 0.5",
                        "services.conf"));
  EXPECT_DOUBLE_EQ(settings.ads.rewardedSeconds, rewarded);
  EXPECT_DOUBLE_EQ(settings.ads.loadSeconds, 3600.0);
  EXPECT_DOUBLE_EQ(settings.ads.fillRate, 0.5);
  for (int line : {1, 3, 4, 5, 6}) {
    EXPECT_EQ(log.Count("services: services.conf line " + std::to_string(line) + " is not a known setting"),
              1u)
        << line;
  }
  EXPECT_EQ(log.Count("is not a known setting"), 5u);
}

}  // namespace
