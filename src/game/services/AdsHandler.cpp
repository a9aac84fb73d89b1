/*
 * Drives the mediation network and passes its events on to the game through callback lists. Init
 * starts the network, subscribes to it, creates one retry clock each for interstitials and
 * banners, and requests the first interstitial. Loads run as routines that wait for their clock,
 * which Update counts down; failures lengthen the wait and ask again, and a closed interstitial or
 * dismissed banner asks for the next. Outside listeners such as AdManager should be added before
 * Init, because it already raises events.
 */
#include "game/services/AdsHandler.h"

#include <memory>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/SimulatedAdNetwork.h"
#include "engine/platform/SimulatedAdOverlay.h"
#include "game/services/SdkSettings.h"

namespace {

constexpr const char* kSdkBundleVersion = "SDKBundle_Version:0.5.2";

// An empty handle and a finished one both count as not pending, so a load can start again whether
// its routine cleared the handle or simply ended.
bool IsPending(const engine::RoutineHandle& handle) {
  return handle && !handle.IsDone();
}

// Subscribes a member handler to one network event and returns how to undo it.
template <typename Event, typename Handler>
std::function<void()> Subscribe(Event& event, Handler handler) {
  // The returned function holds a reference to the event, not a copy, so it must not be called
  // once the network that owns the event is gone. UnsubscribeSdkEvents checks for this.
  const auto id = event.Add(std::move(handler));
  return [&event, id] { event.Remove(id); };
}

}  // namespace

// Creates the network on first use, so the readiness and show calls work even before Init. A
// network that is already installed is kept as it is.
engine::MediationSdk& AdsHandler::Sdk() {
  if (!engine::MediationSdk::HasCurrent()) {
    auto network = std::make_unique<engine::SimulatedAdNetwork>(SdkSettings::Current().ads);
    // In a window the player sees and closes the advertisements; headless there is nothing to draw.
    const engine::Application* app = engine::Application::Current();
    if (app && !app->IsHeadless())
      network->SetOverlay(std::make_unique<engine::SimulatedAdOverlay>(*network));
    // Moving the unique_ptr hands over ownership but leaves the network at the same address, so
    // the reference given to the overlay stays valid.
    engine::MediationSdk::Install(std::move(network));
  }
  return engine::MediationSdk::Current();
}

void AdsHandler::Init() {
  engine::Log::Info(kSdkBundleVersion);
  engine::MediationSdk& sdk = Sdk();
  sdk.SetClientSideCallbacks(true);
  sdk.ValidateIntegration();
  sdk.Init(appKey);
  SubscribeSdkEvents();
  // Emptied first so that a second Init still leaves one clock per type. The clocks must exist
  // before LoadInterAD below, since IsReadyRequest answers false for a type without an entry and
  // the routine would keep waiting.
  waitRequestList.clear();
  waitRequestList.emplace_back(RequestType::Inter);
  waitRequestList.emplace_back(RequestType::Banner);
  engine::Log::Info("【Ads Initialized】");
  OnADInitEvent.Invoke();
  LoadInterAD();
  // From here on Update counts the clocks down.
  isInitSuccess = true;
  // Keeps the object across scene changes, and with it the subscriptions, the clocks and any load
  // still waiting.
  gameObject()->dontDestroyOnLoad = true;
}

void AdsHandler::Update() {
  if (!isInitSuccess) return;
  for (WaitRequest& request : waitRequestList) request.CountDown(engine::Time::DeltaTime());
}

void AdsHandler::OnDestroy() {
  UnsubscribeSdkEvents();
}

void AdsHandler::SubscribeSdkEvents() {
  // Dropping earlier subscriptions first keeps a repeated Init from handling each network event
  // twice.
  UnsubscribeSdkEvents();
  // Remembered so that UnsubscribeSdkEvents can tell whether the current network is still the one
  // these subscriptions were made on.
  subscribedSdk = &Sdk();
  engine::MediationEvents& e = subscribedSdk->Events();
  auto& subs = sdkUnsubscribers;
  subs.push_back(Subscribe(e.interstitialAdReady, [this] { InterstitialAdReadyEvent(); }));
  subs.push_back(Subscribe(e.interstitialAdLoadFailed, [this](const engine::MediationError& err) {
    InterstitialAdLoadFailedEvent(err);
  }));
  subs.push_back(Subscribe(e.interstitialAdShowSucceeded, [this] { InterstitialAdShowSucceededEvent(); }));
  subs.push_back(Subscribe(e.interstitialAdShowFailed, [this](const engine::MediationError& err) {
    InterstitialAdShowFailedEvent(err);
  }));
  subs.push_back(Subscribe(e.interstitialAdClicked, [this] { InterstitialAdClickedEvent(); }));
  subs.push_back(Subscribe(e.interstitialAdOpened, [this] { InterstitialAdOpenedEvent(); }));
  subs.push_back(Subscribe(e.interstitialAdClosed, [this] { InterstitialAdClosedEvent(); }));
  subs.push_back(Subscribe(e.rewardedVideoAdOpened, [this] { RewardedVideoAdOpenedEvent(); }));
  subs.push_back(Subscribe(e.rewardedVideoAdClosed, [this] { RewardedVideoAdClosedEvent(); }));
  subs.push_back(Subscribe(e.rewardedVideoAvailabilityChanged,
                           [this](bool available) { RewardedVideoAvailabilityChangedEvent(available); }));
  subs.push_back(Subscribe(e.rewardedVideoAdStarted, [this] { RewardedVideoAdStartedEvent(); }));
  subs.push_back(Subscribe(e.rewardedVideoAdEnded, [this] { RewardedVideoAdEndedEvent(); }));
  subs.push_back(Subscribe(e.rewardedVideoAdRewarded,
                           [this](const engine::MediationPlacement& p) { RewardedVideoAdRewardedEvent(p); }));
  subs.push_back(Subscribe(e.rewardedVideoAdShowFailed, [this](const engine::MediationError& err) {
    RewardedVideoAdShowFailedEvent(err);
  }));
  subs.push_back(Subscribe(e.bannerAdLoaded, [this] { BannerAdLoadedEvent(); }));
  subs.push_back(Subscribe(e.bannerAdLoadFailed,
                           [this](const engine::MediationError& err) { BannerAdLoadFailedEvent(err); }));
  subs.push_back(Subscribe(e.bannerAdClicked, [this] { BannerAdClickedEvent(); }));
  subs.push_back(Subscribe(e.bannerAdScreenPresented, [this] { BannerAdScreenPresentedEvent(); }));
  subs.push_back(Subscribe(e.bannerAdScreenDismissed, [this] { BannerAdScreenDismissedEvent(); }));
  subs.push_back(Subscribe(e.bannerAdLeftApplication, [this] { BannerAdLeftApplicationEvent(); }));
}

void AdsHandler::UnsubscribeSdkEvents() {
  // The network may already be gone (or replaced) at the end of a run; then so are its subscriptions.
  if (engine::MediationSdk::HasCurrent() && &engine::MediationSdk::Current() == subscribedSdk) {
    for (auto& unsubscribe : sdkUnsubscribers) unsubscribe();
  }
  // Cleared even when nothing was undone, because the stored functions would refer to events of a
  // network that no longer exists.
  sdkUnsubscribers.clear();
  subscribedSdk = nullptr;
}

// ---- operations ----

bool AdsHandler::IsInterADReady() {
  return Sdk().IsInterstitialReady();
}
void AdsHandler::ShowInterAD() {
  Sdk().ShowInterstitial();
}
bool AdsHandler::IsRewardADReady() {
  return Sdk().IsRewardedVideoAvailable();
}
void AdsHandler::ShowRewardAD() {
  Sdk().ShowRewardedVideo();
}
void AdsHandler::ShowBanner() {
  Sdk().DisplayBanner();
}
void AdsHandler::HideBanner() {
  Sdk().HideBanner();
}

void AdsHandler::LoadInterAD() {
  // One interstitial load waits at a time; further calls are dropped, not queued. This lets the
  // failure and close handlers and AdManager::ShowInterAD all ask without coordinating.
  if (IsPending(CoLoadInter)) return;
  CoLoadInter = StartRoutine(LoadInterRoutine().Named("LoadInterAD"));
}

void AdsHandler::LoadBenner() {
  if (IsPending(CoLoadBanner)) return;
  CoLoadBanner = StartRoutine(LoadBannerRoutine().Named("LoadBenner"));
}

// Checks the interstitial clock once per frame and requests the ad when it is ready. Returning
// from LoadInterAD therefore does not mean that the request has been sent.
engine::Routine AdsHandler::LoadInterRoutine() {
  while (!IsReadyRequest(RequestType::Inter)) co_await engine::NextFrame{};
  Sdk().LoadInterstitial();
  AddRequestDelayTime(RequestType::Inter);
  // Cleared before the event is raised, so a listener that calls LoadInterAD can start a new
  // routine.
  CoLoadInter = {};
  engine::Log::Info("【LoadInterAD");
  OnInterLoadEvent.Invoke();
}

engine::Routine AdsHandler::LoadBannerRoutine() {
  while (!IsReadyRequest(RequestType::Banner)) co_await engine::NextFrame{};
  Sdk().LoadBanner(engine::BannerSize::Standard, bannerPosition);
  AddRequestDelayTime(RequestType::Banner);
  engine::Log::Info("【LoadBannerAD");
  OnBannerLoadEvent.Invoke();
  // Cleared after the event, unlike the interstitial routine: a LoadBenner call from a listener of
  // OnBannerLoadEvent still finds this load pending and is dropped.
  CoLoadBanner = {};
}

// ---- retry clocks ----

bool AdsHandler::IsReadyRequest(RequestType type) const {
  bool ready = false;
  for (const WaitRequest& request : waitRequestList) {
    if (request.CurType() == type) ready = request.IsReadyRequest();
  }
  return ready;
}

// Delays the clocks of the other types, not the one passed in: after an interstitial request, with
// the list built by Init, the banner clock is the one that gets the delay.
void AdsHandler::AddRequestDelayTime(RequestType type) {
  for (WaitRequest& request : waitRequestList) {
    if (request.CurType() != type) request.AddDelayTime();
  }
}

// The counterpart for failures touches only the clock of the given type, so a failing banner does
// not hold up interstitials.
void AdsHandler::AddRequestFailTime(RequestType type) {
  for (WaitRequest& request : waitRequestList) {
    if (request.CurType() == type) request.AddFailTime();
  }
}

void AdsHandler::RemoveRequestFailTime(RequestType type) {
  for (WaitRequest& request : waitRequestList) {
    if (request.CurType() == type) request.RemoveFailTime();
  }
}

// ---- network events ----

void AdsHandler::InterstitialAdReadyEvent() {
  engine::Log::Info("【InterstitialAdReadyEvent");
  OnInterLoadSucceedEvent.Invoke();
}

void AdsHandler::InterstitialAdLoadFailedEvent(const engine::MediationError& error) {
  engine::Log::Info("【InterstitialAdLoadFailedEvent : " + error.ToString());
  OnInterLoadFailEvent.Invoke();
  // The fail time is added before the new load is asked for, so that the routine waits out the
  // longer delay instead of retrying at once.
  AddRequestFailTime(RequestType::Inter);
  LoadInterAD();
}

void AdsHandler::InterstitialAdShowSucceededEvent() {
  // Separate from OnInterShownEvent, which the opened event raises; a listener has to choose which
  // of the two moments it needs.
  OnInterSucceedShownEvent.Invoke();
}

void AdsHandler::InterstitialAdShowFailedEvent(const engine::MediationError& error) {
  engine::Log::Info("【InterstitialAdShowFailedEvent : " + error.ToString());
  OnInterFailedToShowEvent.Invoke();
  // A failed show is treated like a failed load: the clock is lengthened first, then a replacement
  // is requested.
  AddRequestFailTime(RequestType::Inter);
  LoadInterAD();
}

void AdsHandler::InterstitialAdClickedEvent() {
  engine::Log::Info("【InterstitialAdClickedEvent");
  OnInterClickEventEvent.Invoke();
}

void AdsHandler::InterstitialAdOpenedEvent() {
  engine::Log::Info("【InterstitialAdOpenedEvent");
  OnInterShownEvent.Invoke();
}

void AdsHandler::InterstitialAdClosedEvent() {
  engine::Log::Info("【InterstitialAdClosedEvent");
  // Listeners run first, so AdManager has restarted its pacing clock before the next interstitial
  // is requested. No fail time is added here.
  OnInterCloseEvent.Invoke();
  LoadInterAD();
}

void AdsHandler::RewardedVideoAdOpenedEvent() {
  engine::Log::Info("【RewardedVideoAdOpenedEvent");
  OnRVShownEvent.Invoke();
}

void AdsHandler::RewardedVideoAdClosedEvent() {
  engine::Log::Info("【RewardedVideoAdClosedEvent");
  // Closing pays nothing by itself; the reward arrives through RewardedVideoAdRewardedEvent.
  OnRVCloseEvent.Invoke();
}

void AdsHandler::RewardedVideoAvailabilityChangedEvent(bool available) {
  // Only the change to available is passed on. A loss of availability reaches the screens through
  // the polling in AdMediator::Tick.
  if (!available) return;
  engine::Log::Info("【RewardedVideoAvailabilityChangedEvent");
  OnRVLoadSucceedEvent.Invoke();
}

void AdsHandler::RewardedVideoAdStartedEvent() {
  engine::Log::Info("【RewardedVideoAdStartedEvent");
  OnRVStartEvent.Invoke();
}

void AdsHandler::RewardedVideoAdEndedEvent() {
  engine::Log::Info("【RewardedVideoAdEndedEvent");
  OnRVEndEvent.Invoke();
}

void AdsHandler::RewardedVideoAdRewardedEvent(const engine::MediationPlacement&) {
  engine::Log::Info("【RewardedVideoAdRewardedEvent");
  // Starts the payout: AdManager listens here and runs the stored callback after its short delay.
  // The placement is not forwarded, so listeners rely on the ADType they kept themselves.
  OnRVRewardUserEvent.Invoke();
}

void AdsHandler::RewardedVideoAdShowFailedEvent(const engine::MediationError& error) {
  engine::Log::Info("【RewardedVideoAdShowFailedEvent : " + error.ToString());
  // Leads to the cancel callback through AdManager::OnRVFailedToShowEvent. No load is requested
  // here, as the network loads rewarded videos itself.
  OnRVFailedToShowEvent.Invoke();
}

void AdsHandler::BannerAdLoadedEvent() {
  engine::Log::Info("【BannerAdLoadedEvent");
  OnBannerLoadSucceedEvent.Invoke();
}

void AdsHandler::BannerAdLoadFailedEvent(const engine::MediationError&) {
  engine::Log::Info("【BannerAdLoadFailedEvent");
  OnBannerLoadFailEvent.Invoke();
  // Same order as for interstitials: lengthen the banner clock, then ask again.
  AddRequestFailTime(RequestType::Banner);
  LoadBenner();
}

void AdsHandler::BannerAdClickedEvent() {
  engine::Log::Info("【BannerAdClickedEvent");
  OnBannerClickEvent.Invoke();
}

void AdsHandler::BannerAdScreenPresentedEvent() {
  engine::Log::Info("【BannerAdScreenPresentedEvent");
  OnBannerShownEvent.Invoke();
}

void AdsHandler::BannerAdScreenDismissedEvent() {
  engine::Log::Info("【BannerAdScreenDismissedEvent");
  OnBannerDismissedEvent.Invoke();
  // Asks for a fresh banner without adding fail time, since a dismissal is not a failure.
  LoadBenner();
}

void AdsHandler::BannerAdLeftApplicationEvent() {
  engine::Log::Info("【BannerAdLeftApplicationEvent");
  OnBannerLeftApplicationEvent.Invoke();
  LoadBenner();
}
