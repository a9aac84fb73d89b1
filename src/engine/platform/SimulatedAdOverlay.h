#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/platform/SimulatedAdNetwork.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace engine {

// Draws the simulated network's advertisements on the system canvas: a full-screen page that
// swallows every press below it, with a countdown and a close control, and a banner strip along the
// bottom. Its objects are made on first use and kept (hidden) for the rest of the run.
class SimulatedAdOverlay final : public AdOverlay {
 public:
  // The network owns the overlay, so it always outlives it.
  explicit SimulatedAdOverlay(SimulatedAdNetwork& network) : network_(network) {}
  ~SimulatedAdOverlay() override;

  void ShowFullScreen(AdKind kind, double seconds) override;
  void SetSecondsLeft(double seconds) override;
  void HideFullScreen() override;
  void ShowBanner() override;
  void HideBanner() override;

  // The controls as they are now; null before they were first shown or once the run has ended.
  GameObject* FullScreen() const { return screen_.Get(); }
  GameObject* Banner() const { return banner_.Get(); }
  Button* CloseButton() const { return close_.Get(); }
  Text* Countdown() const { return countdown_.Get(); }

  static constexpr const char* kFullScreenName = "SimulatedAd";
  static constexpr const char* kBannerName = "SimulatedBanner";

 private:
  bool BuildFullScreen();
  bool BuildBanner();

  SimulatedAdNetwork& network_;
  AdKind kind_ = AdKind::Rewarded;
  Ref<GameObject> screen_;
  Ref<GameObject> banner_;
  Ref<Button> close_;
  Ref<Text> countdown_;
  Ref<Text> title_;
};

}  // namespace engine
