#pragma once

#include "game/frame/SingletonMonoBehavior.h"

// Brings up the outside services when the game starts (analytics, then the ads), tells analytics
// about focus changes and drives the interstitial pacing clock.
class SdkManager : public SingletonMonoBehavior<SdkManager> {
 public:
  // Seconds between interstitials.
  static constexpr float interTime = 60.0f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;

  // Hands the store page and the ad network settings to the platform services of this run.
  static void ApplySettings();
};
