#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/platform/MediationSdk.h"

namespace engine {

struct SimulatedAdSettings {
  // Chance that a load finds an advertisement to offer.
  double fillRate = 1.0;
  // Chance that a load fails with a network error before the fill is even asked.
  double loadFailureRate = 0.0;
  // Chance that showing a loaded advertisement fails (automatic mode; scripts decide with FailShowing).
  double showFailureRate = 0.0;
  // Seconds from a load request to its answer.
  double loadSeconds = 2.0;
  // Length of the countdown of a full-screen advertisement.
  double rewardedSeconds = 5.0;
  double interstitialSeconds = 3.0;
  // Scripted: rewarded availability and the end of every show come only from the controls below, so
  // a headless run is exact. Unset: scripted when the application runs headless (or without one).
  std::optional<bool> scripted;
  std::uint64_t seed = 1;
};

enum class AdKind { Interstitial, Rewarded, Banner };

// What the player sees of the simulated network: the full-screen advertisement with its countdown
// and close control, and the banner strip at the bottom. Implemented by the interface layer; it
// calls SimulatedAdNetwork::CloseShowing when the player presses close.
class AdOverlay {
 public:
  virtual ~AdOverlay() = default;
  virtual void ShowFullScreen(AdKind kind, double seconds) = 0;
  virtual void SetSecondsLeft(double seconds) = 0;
  virtual void HideFullScreen() = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
};

// An ad network that behaves like a real one without leaving the machine: loads take a while and
// may fail or find no fill, rewarded videos become available on their own, a full-screen
// advertisement counts down and pays its reward only when watched to the end. Every event waits in a
// queue until the next Update, so the game always hears of it from the frame's pump.
class SimulatedAdNetwork : public MediationSdk {
 public:
  explicit SimulatedAdNetwork(SimulatedAdSettings settings = {});
  ~SimulatedAdNetwork() override;

  // The simulated network of this run (created when none is installed yet); null when another kind
  // of network is installed.
  static SimulatedAdNetwork* Current();

  void SetClientSideCallbacks(bool enabled) override { clientSideCallbacks_ = enabled; }
  void ValidateIntegration() override;
  void Init(const std::string& appKey) override;
  bool IsInitialized() const override { return initialized_; }

  void LoadInterstitial() override;
  bool IsInterstitialReady() const override { return initialized_ && interstitial_.loaded; }
  void ShowInterstitial() override;

  bool IsRewardedVideoAvailable() const override { return initialized_ && rewardedAvailable_; }
  void ShowRewardedVideo() override;

  void LoadBanner(BannerSize size, BannerPosition position) override;
  void DisplayBanner() override;
  void HideBanner() override;

  // While the countdown runs the back key does nothing, so a video cannot be skipped by it; once it
  // is over the key is the close control (a rewarded video then pays).
  bool HandleBack() override;

  void Update(double unscaledDelta) override;

  // Controls for the script runner and tests.
  // Makes a rewarded video available at once, or takes the offered one away ("ads on" / "ads off").
  // Scripted, availability stays as set; automatic, the network goes on loading by itself.
  void SetRewardedAvailable(bool available);
  bool IsShowing() const { return showing_.has_value(); }
  std::optional<AdKind> ShowingKind() const { return showing_; }
  double SecondsLeft() const { return secondsLeft_; }
  // Each returns false when nothing is being shown.
  // Watched to the end: a rewarded video reports its end, the reward and then the close.
  bool FinishShowingWatched();
  // Closed before the end: only the close is reported, nothing is earned.
  bool FinishShowingClosedEarly();
  // The advertisement fails while showing: only the failure is reported.
  bool FailShowing();
  // The player pressed the close control: watched when the countdown had run out, else closed early.
  void CloseShowing();
  bool IsBannerVisible() const { return bannerVisible_; }

  // The overlay that draws what is being shown; none headless.
  void SetOverlay(std::unique_ptr<AdOverlay> overlay);
  AdOverlay* Overlay() const { return overlay_.get(); }
  const SimulatedAdSettings& Settings() const { return settings_; }
  bool IsScripted() const { return scripted_; }
  bool ClientSideCallbacks() const { return clientSideCallbacks_; }

  // What the game asked for during this run.
  int InterstitialLoadsRequested() const { return interstitialLoadsRequested_; }
  int BannerLoadsRequested() const { return bannerLoadsRequested_; }
  int RewardedShowsRequested() const { return rewardedShowsRequested_; }
  std::size_t PendingEventCount() const { return queue_.size(); }

 private:
  struct Load {
    bool loading = false;
    bool loaded = false;
    double elapsed = 0.0;
  };

  void Queue(std::function<void()> event);
  void DeliverQueued();
  void AdvanceLoads(double delta);
  void AdvanceCountdown(double delta);
  // The error of a load that fails this time, or none when the load fills.
  std::optional<MediationError> RollLoad();
  bool RollShowFailure();
  bool Advance(Load& load, double delta) const;
  void StartRewardedLoad();
  void OfferRewarded();
  void WithdrawRewarded();
  bool RefuseShow(AdKind kind, bool ready);
  void BeginShow(AdKind kind);
  void EndShow();
  void RefreshBanner();

  SimulatedAdSettings settings_;
  bool scripted_ = true;
  RandomStream random_;
  bool clientSideCallbacks_ = false;
  bool initialized_ = false;

  Load interstitial_;
  Load banner_;
  Load rewarded_;
  bool rewardedAvailable_ = false;
  bool scriptedRewardedOn_ = false;
  bool bannerWanted_ = false;
  bool bannerVisible_ = false;

  std::optional<AdKind> showing_;
  double secondsLeft_ = 0.0;
  bool countdownDone_ = false;

  std::vector<std::function<void()>> queue_;
  std::unique_ptr<AdOverlay> overlay_;

  int interstitialLoadsRequested_ = 0;
  int bannerLoadsRequested_ = 0;
  int rewardedShowsRequested_ = 0;
};

}  // namespace engine
