/*
 * Simulates loading and showing advertisements on timers driven by Update, and reports the results
 * as queued events. Requests change the stored state at once, while their events wait in queue_
 * until Update has advanced the loads and the countdown. Init must succeed before a load or a show
 * can start. A show lasts from BeginShow, which sets showing_, to EndShow, which clears it and
 * after a rewarded video arranges the next one. Scripted mode leaves rewarded availability and the
 * end of a show to the control methods; automatic mode uses timers and random rolls.
 */
#include "engine/platform/SimulatedAdNetwork.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Timers add up frame times; without a little slack 120 frames of 1/60 s fall just short of 2 s.
constexpr double kTimeSlack = 1e-9;

const MediationError kNotInitialised{508, "the ad network is not initialised"};
const MediationError kNoFill{509, "no advertisement to show"};
const MediationError kNetworkError{520, "network error while loading"};
const MediationError kShowFailed{524, "the advertisement could not be shown"};
const MediationError kAlreadyShowing{526, "another advertisement is already showing"};

bool ScriptedByDefault() {
  const Application* app = Application::Current();
  return !app || app->IsHeadless();
}

}  // namespace

// settings_ is declared first and so initialised first; the other two read the member because the
// parameter has already been moved from.
SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdSettings settings)
    : settings_(std::move(settings)),
      scripted_(settings_.scripted.value_or(ScriptedByDefault())),
      random_(settings_.seed) {}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

SimulatedAdNetwork* SimulatedAdNetwork::Current() {
  return dynamic_cast<SimulatedAdNetwork*>(&MediationSdk::Current());
}

void SimulatedAdNetwork::ValidateIntegration() {
  Log::Info(std::string("ad network: simulated, ") + (scripted_ ? "scripted" : "automatic") + " mode");
}

// An empty key leaves initialized_ false, so a later call with a key still works. Scripted
// availability switched on before this call was only remembered, and is announced here.
void SimulatedAdNetwork::Init(const std::string& appKey) {
  if (initialized_) return;
  if (appKey.empty()) {
    Log::Error("ad network: no application key was given; no advertisement will load");
    return;
  }
  initialized_ = true;
  if (scripted_) {
    if (scriptedRewardedOn_) OfferRewarded();
  } else {
    StartRewardedLoad();
  }
}

// ---- loading ----

void SimulatedAdNetwork::LoadInterstitial() {
  ++interstitialLoadsRequested_;
  if (!initialized_) {
    Queue([this] { Events().interstitialAdLoadFailed.Invoke(kNotInitialised); });
    return;
  }
  // A second request during a load does not restart the clock, and both requests share one answer.
  if (interstitial_.loading) return;
  if (interstitial_.loaded) {
    Queue([this] { Events().interstitialAdReady.Invoke(); });
    return;
  }
  interstitial_ = {true, false, 0.0};
}

void SimulatedAdNetwork::LoadBanner(BannerSize, BannerPosition) {
  ++bannerLoadsRequested_;
  if (!initialized_) {
    Queue([this] { Events().bannerAdLoadFailed.Invoke(kNotInitialised); });
    return;
  }
  // Unlike an interstitial, a banner keeps loaded set while its replacement loads, so a visible
  // strip stays up unless that load fails.
  if (banner_.loading) return;
  banner_.loading = true;
  banner_.elapsed = 0.0;
}

void SimulatedAdNetwork::StartRewardedLoad() {
  rewarded_ = {true, false, 0.0};
}

// The second number is drawn only when the first roll passes. With loadFailureRate 0.25 and
// fillRate 0.5, a draw of 0.1 is a network error, 0.6 then 0.7 is no fill, and 0.6 then 0.3 fills.
std::optional<MediationError> SimulatedAdNetwork::RollLoad() {
  if (random_.Value() < settings_.loadFailureRate) return kNetworkError;
  if (random_.Value() >= settings_.fillRate) return kNoFill;
  return std::nullopt;
}

bool SimulatedAdNetwork::RollShowFailure() {
  return !scripted_ && random_.Value() < settings_.showFailureRate;
}

// True only in the call that completes the load; after that, loading is false until a new load
// starts.
bool SimulatedAdNetwork::Advance(Load& load, double delta) const {
  if (!load.loading) return false;
  load.elapsed += delta;
  if (load.elapsed + kTimeSlack < settings_.loadSeconds) return false;
  load.loading = false;
  return true;
}

// The loads share one random stream, so this order decides which of them gets which number when
// several finish in the same frame. Each result is stored before its event is queued, so handlers
// find the new state.
void SimulatedAdNetwork::AdvanceLoads(double delta) {
  if (Advance(interstitial_, delta)) {
    if (auto error = RollLoad()) {
      Queue([this, e = *error] { Events().interstitialAdLoadFailed.Invoke(e); });
    } else {
      interstitial_.loaded = true;
      Queue([this] { Events().interstitialAdReady.Invoke(); });
    }
  }
  if (Advance(banner_, delta)) {
    if (auto error = RollLoad()) {
      banner_.loaded = false;
      RefreshBanner();
      Queue([this, e = *error] { Events().bannerAdLoadFailed.Invoke(e); });
    } else {
      banner_.loaded = true;
      RefreshBanner();
      Queue([this] { Events().bannerAdLoaded.Invoke(); });
    }
  }
  if (!scripted_ && Advance(rewarded_, delta)) {
    // The network keeps trying on its own until it has a video; the game only hears of success.
    if (RollLoad()) {
      StartRewardedLoad();
    } else {
      OfferRewarded();
    }
  }
}

// Repeated offers raise no second event. An offer made during a rewarded show is dropped; in
// scripted mode EndShow makes it again from scriptedRewardedOn_.
void SimulatedAdNetwork::OfferRewarded() {
  rewarded_.loading = false;
  if (rewardedAvailable_ || !initialized_ || showing_ == AdKind::Rewarded) return;
  rewardedAvailable_ = true;
  Queue([this] { Events().rewardedVideoAvailabilityChanged.Invoke(true); });
}

void SimulatedAdNetwork::WithdrawRewarded() {
  if (!rewardedAvailable_) return;
  rewardedAvailable_ = false;
  Queue([this] { Events().rewardedVideoAvailabilityChanged.Invoke(false); });
}

void SimulatedAdNetwork::SetRewardedAvailable(bool available) {
  scriptedRewardedOn_ = available;
  if (available) {
    OfferRewarded();
    return;
  }
  WithdrawRewarded();
  // During a rewarded show nothing is loaded here, because EndShow starts the next load.
  if (!scripted_ && initialized_ && showing_ != AdKind::Rewarded) StartRewardedLoad();
}

// ---- showing ----

bool SimulatedAdNetwork::RefuseShow(AdKind kind, bool ready) {
  // The order picks the error: an interstitial requested during another show gets kAlreadyShowing
  // even if none is loaded. The random roll comes last, so a number is drawn only for a show that
  // could otherwise begin.
  std::optional<MediationError> error;
  if (!initialized_) {
    error = kNotInitialised;
  } else if (showing_) {
    error = kAlreadyShowing;
  } else if (!ready) {
    error = kNoFill;
  } else if (RollShowFailure()) {
    error = kShowFailed;
  }
  if (!error) return false;
  if (kind == AdKind::Rewarded) {
    Queue([this, e = *error] { Events().rewardedVideoAdShowFailed.Invoke(e); });
  } else {
    Queue([this, e = *error] { Events().interstitialAdShowFailed.Invoke(e); });
  }
  return true;
}

void SimulatedAdNetwork::ShowRewardedVideo() {
  ++rewardedShowsRequested_;
  if (RefuseShow(AdKind::Rewarded, rewardedAvailable_)) return;
  BeginShow(AdKind::Rewarded);
  Queue([this] { Events().rewardedVideoAdOpened.Invoke(); });
  WithdrawRewarded();
  Queue([this] { Events().rewardedVideoAdStarted.Invoke(); });
}

void SimulatedAdNetwork::ShowInterstitial() {
  if (RefuseShow(AdKind::Interstitial, interstitial_.loaded)) return;
  // Used up only after the refusal check, so a show that fails to start leaves the advertisement
  // ready for another try.
  interstitial_.loaded = false;
  BeginShow(AdKind::Interstitial);
  Queue([this] { Events().interstitialAdOpened.Invoke(); });
  Queue([this] { Events().interstitialAdShowSucceeded.Invoke(); });
}

void SimulatedAdNetwork::BeginShow(AdKind kind) {
  showing_ = kind;
  secondsLeft_ = kind == AdKind::Rewarded ? settings_.rewardedSeconds : settings_.interstitialSeconds;
  countdownDone_ = false;
  if (overlay_) overlay_->ShowFullScreen(kind, secondsLeft_);
}

void SimulatedAdNetwork::AdvanceCountdown(double delta) {
  // Scripted shows end only when the script says how; the countdown would race it.
  if (!showing_ || countdownDone_ || scripted_) return;
  secondsLeft_ -= delta;
  // Rounding can leave a tiny remainder after 300 frames of 1/60 s from 5.0, so that counts as
  // zero. Reaching zero does not end the show; it stays up until it is closed.
  if (secondsLeft_ <= kTimeSlack) {
    secondsLeft_ = 0.0;
    countdownDone_ = true;
    if (showing_ == AdKind::Rewarded) Queue([this] { Events().rewardedVideoAdEnded.Invoke(); });
  }
  if (overlay_) overlay_->SetSecondsLeft(secondsLeft_);
}

bool SimulatedAdNetwork::FinishShowingWatched() {
  if (!showing_) return false;
  if (showing_ == AdKind::Rewarded) {
    // Once countdownDone_ is set, AdvanceCountdown has already queued the end event, so it is
    // queued here only for a show finished sooner or a scripted one, whose countdown does not run.
    if (!countdownDone_) Queue([this] { Events().rewardedVideoAdEnded.Invoke(); });
    Queue([this] { Events().rewardedVideoAdRewarded.Invoke(MediationPlacement{}); });
    Queue([this] { Events().rewardedVideoAdClosed.Invoke(); });
  } else {
    Queue([this] { Events().interstitialAdClosed.Invoke(); });
  }
  // Comes after the queueing because it clears countdownDone_ and may queue new availability,
  // which the game should hear after the close.
  EndShow();
  return true;
}

bool SimulatedAdNetwork::FinishShowingClosedEarly() {
  if (!showing_) return false;
  if (showing_ == AdKind::Rewarded) {
    Queue([this] { Events().rewardedVideoAdClosed.Invoke(); });
  } else {
    Queue([this] { Events().interstitialAdClosed.Invoke(); });
  }
  EndShow();
  return true;
}

bool SimulatedAdNetwork::FailShowing() {
  if (!showing_) return false;
  if (showing_ == AdKind::Rewarded) {
    Queue([this] { Events().rewardedVideoAdShowFailed.Invoke(kShowFailed); });
  } else {
    Queue([this] { Events().interstitialAdShowFailed.Invoke(kShowFailed); });
  }
  EndShow();
  return true;
}

void SimulatedAdNetwork::CloseShowing() {
  // countdownDone_ stays false in scripted mode, so there the close control counts as closing
  // early. With nothing showing, the call has no effect.
  if (countdownDone_) {
    FinishShowingWatched();
  } else {
    FinishShowingClosedEarly();
  }
}

bool SimulatedAdNetwork::HandleBack() {
  if (!showing_) return false;
  if (countdownDone_) {
    CloseShowing();
  } else {
    Log::Info("ad network: the back key waits for the advertisement to end");
  }
  return true;
}

void SimulatedAdNetwork::EndShow() {
  // Callers check showing_ first, since reading an empty optional is undefined. The reset must
  // come before OfferRewarded, which refuses while a rewarded show is on.
  const AdKind kind = *showing_;
  showing_.reset();
  secondsLeft_ = 0.0;
  countdownDone_ = false;
  if (overlay_) overlay_->HideFullScreen();
  if (kind != AdKind::Rewarded) return;
  if (scripted_) {
    if (scriptedRewardedOn_) OfferRewarded();
  } else {
    StartRewardedLoad();
  }
}

// ---- banner ----

void SimulatedAdNetwork::DisplayBanner() {
  bannerWanted_ = true;
  RefreshBanner();
}

void SimulatedAdNetwork::HideBanner() {
  bannerWanted_ = false;
  RefreshBanner();
}

// The overlay is told only of changes. bannerVisible_ is updated even without an overlay, so
// SetOverlay can bring a later one up to date.
void SimulatedAdNetwork::RefreshBanner() {
  const bool visible = bannerWanted_ && banner_.loaded && initialized_;
  if (visible == bannerVisible_) return;
  bannerVisible_ = visible;
  if (!overlay_) return;
  if (visible) {
    overlay_->ShowBanner();
  } else {
    overlay_->HideBanner();
  }
}

// ---- frame ----

void SimulatedAdNetwork::SetOverlay(std::unique_ptr<AdOverlay> overlay) {
  if (overlay_) {
    overlay_->HideFullScreen();
    overlay_->HideBanner();
  }
  overlay_ = std::move(overlay);
  if (!overlay_) return;
  if (showing_) overlay_->ShowFullScreen(*showing_, secondsLeft_);
  if (bannerVisible_) overlay_->ShowBanner();
}

void SimulatedAdNetwork::Queue(std::function<void()> event) {
  queue_.push_back(std::move(event));
}

void SimulatedAdNetwork::DeliverQueued() {
  // Events raised while these are handled wait for the next frame, as a real network's would.
  std::vector<std::function<void()>> due;
  // Swapping empties queue_ first, so a handler that queues another event cannot invalidate the
  // vector being looped over.
  due.swap(queue_);
  for (auto& event : due) event();
}

void SimulatedAdNetwork::Update(double unscaledDelta) {
  if (unscaledDelta < 0.0) unscaledDelta = 0.0;
  // Timers advance before delivery, so a load that completes in this call is also reported in it.
  AdvanceLoads(unscaledDelta);
  AdvanceCountdown(unscaledDelta);
  DeliverQueued();
}

}  // namespace engine
