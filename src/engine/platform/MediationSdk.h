#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// What an ad network reports when something goes wrong. The text form is what the game logs.
struct MediationError {
  int code = 0;
  std::string description;

  std::string ToString() const;
};

// The placement a rewarded video was shown for, with the reward the network configured for it.
struct MediationPlacement {
  std::string placementName = "DefaultRewardedVideo";
  std::string rewardName = "Reward";
  int rewardAmount = 1;
};

enum class BannerSize { Standard };
enum class BannerPosition { Top, Bottom };

// A list of subscribers to one network event. Subscribers are added and removed one by one by the
// id Add returns; invoking walks a copy, so a subscriber may detach itself or others while it runs.
template <typename... Args>
class SdkEvent {
 public:
  using Id = std::uint64_t;

  Id Add(std::function<void(Args...)> handler) {
    const Id id = nextId_++;
    handlers_.push_back({id, std::move(handler)});
    return id;
  }
  void Remove(Id id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  bool Empty() const { return handlers_.empty(); }
  void Invoke(const Args&... args) const {
    const std::vector<Entry> copy = handlers_;
    for (const Entry& e : copy) {
      if (e.handler) e.handler(args...);
    }
  }

 private:
  struct Entry {
    Id id;
    std::function<void(Args...)> handler;
  };
  std::vector<Entry> handlers_;
  Id nextId_ = 1;
};

// Everything an ad mediation network tells its user. Events are delivered on the main thread, from
// the frame's platform pump, never from inside a call the game made.
struct MediationEvents {
  SdkEvent<> interstitialAdReady;
  SdkEvent<MediationError> interstitialAdLoadFailed;
  SdkEvent<> interstitialAdShowSucceeded;
  SdkEvent<MediationError> interstitialAdShowFailed;
  SdkEvent<> interstitialAdClicked;
  SdkEvent<> interstitialAdOpened;
  SdkEvent<> interstitialAdClosed;

  SdkEvent<> rewardedVideoAdOpened;
  SdkEvent<> rewardedVideoAdClosed;
  SdkEvent<bool> rewardedVideoAvailabilityChanged;
  SdkEvent<> rewardedVideoAdStarted;
  SdkEvent<> rewardedVideoAdEnded;
  SdkEvent<MediationPlacement> rewardedVideoAdRewarded;
  SdkEvent<MediationError> rewardedVideoAdShowFailed;

  SdkEvent<> bannerAdLoaded;
  SdkEvent<MediationError> bannerAdLoadFailed;
  SdkEvent<> bannerAdClicked;
  SdkEvent<> bannerAdScreenPresented;
  SdkEvent<> bannerAdScreenDismissed;
  SdkEvent<> bannerAdLeftApplication;
};

// The ad mediation network the game's ad wrapper talks to. One network serves a run: it is created
// on first use (the simulated network unless another was installed) and dropped when the run ends.
class MediationSdk {
 public:
  virtual ~MediationSdk() = default;

  // The network of this run; creates a simulated network with default settings when none is installed.
  static MediationSdk& Current();
  static bool HasCurrent();
  // Replaces the network of this run. Its events are pumped once per frame from then on.
  static void Install(std::unique_ptr<MediationSdk> sdk);

  // Rewarded callbacks come from the client rather than from a server round trip.
  virtual void SetClientSideCallbacks(bool enabled) = 0;
  // Checks the network's own setup and logs what it finds.
  virtual void ValidateIntegration() = 0;
  // Starts the network with the application key. The key is secret: it is never logged.
  virtual void Init(const std::string& appKey) = 0;
  virtual bool IsInitialized() const = 0;

  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() const = 0;
  virtual void ShowInterstitial() = 0;

  virtual bool IsRewardedVideoAvailable() const = 0;
  virtual void ShowRewardedVideo() = 0;

  virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
  virtual void DisplayBanner() = 0;
  virtual void HideBanner() = 0;

  // The back key while the network's full-screen advertisement covers the game belongs to the
  // advertisement, never to the game beneath. Returns true when the network took it. A network whose
  // advertisement is a screen of its own never lets the key reach the game, hence the default.
  virtual bool HandleBack() { return false; }

  // Advances the network by one frame and delivers the events that are due. Called by the frame's
  // pump with the unscaled frame time: advertisements play in real time even while the game is paused.
  virtual void Update(double unscaledDelta) = 0;

  MediationEvents& Events() { return events_; }

 private:
  MediationEvents events_;
};

}  // namespace engine
