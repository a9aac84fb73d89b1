/*
 * Drives the game's advertising services against a simulated network and checks readiness,
 * payment, pacing, retries and settings. A request goes from the mediator to the network; the
 * outcome returns as an event, and a reward is paid to the caller and announced on the message bus
 * a moment later. Tests therefore alternate between a network action and a stretch of game time.
 * Settings are global and read at boot, so they are changed before the boot and put back
 * afterwards. The last tests run the windowed form, where pointer and back key replace the
 * scripted outcomes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/AppEvents.h"
#include "engine/platform/SimulatedAdNetwork.h"
#include "engine/platform/SimulatedAdOverlay.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "game/frame/Send.h"
#include "game/services/AdManager.h"
#include "game/services/AdMediator.h"
#include "game/services/AdsHandler.h"
#include "game/services/SdkManager.h"
#include "game/services/SdkSettings.h"
#include "game/services/WaitRequest.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

// The length of one frame in seconds. Events fall on frame boundaries, so measured times are
// compared with a tolerance of two of these.
constexpr double kFrame = 1.0 / 60.0;

// Counts what the message bus sends. After `Listen` the bus holds callbacks bound to this object's
// address, so the object must stay where it is until it is destroyed.
struct BusRecorder {
  std::vector<bool> readyChanges;
  int adCompletes = 0;

  // The new readiness is the first entry of the payload. The whole sequence is kept, so a repeated
  // or missing change shows up.
  void OnAdReadyChange(const Payload& objs) { readyChanges.push_back(PayloadAt<bool>(objs, 0)); }
  void OnAdComplete(const Payload&) { ++adCompletes; }

  void Listen() {
    Send::RegisterMsg(SendType::AdReadyChange, BroadcastCallBack::Of<&BusRecorder::OnAdReadyChange>(this));
    Send::RegisterMsg(SendType::AdComplete, BroadcastCallBack::Of<&BusRecorder::OnAdComplete>(this));
  }
  ~BusRecorder() {
    // The check keeps the destructor from calling on a bus that no longer exists. While there is
    // one, both callbacks must come off, or the next message would reach a destroyed object.
    if (!Send::HasInstance()) return;
    Send::UnregisterMsg(SendType::AdReadyChange, BroadcastCallBack::Of<&BusRecorder::OnAdReadyChange>(this));
    Send::UnregisterMsg(SendType::AdComplete, BroadcastCallBack::Of<&BusRecorder::OnAdComplete>(this));
  }
};

// A run of the game with the simulated ad network in its headless (scripted) form.
class AdsTest : public GameRunFixture {
 protected:
  void SetUp() override {
    // Copied before the base set-up and before a test can change anything, since the settings are
    // shared by the whole test process.
    saved_ = SdkSettings::Current();
    GameRunFixture::SetUp();
  }
  void TearDown() override {
    // The game is taken down first, so it ends under the settings it ran with. Only then are the
    // saved ones put back for the next test.
    GameRunFixture::TearDown();
    SdkSettings::Current() = saved_;
  }

  engine::SimulatedAdNetwork& Network() { return *engine::SimulatedAdNetwork::Current(); }

  // Boots, turns rewarded videos on and lets the readiness poll see it.
  void BootWithVideo() {
    Boot();
    Network().SetRewardedAvailable(true);
    // Readiness is polled and not pushed, so switching videos on has no effect on the mediator
    // until a poll has run.
    Host().Advance(2.0);
    ASSERT_TRUE(AdMediator::Instance().IsReadyReward());
  }

  SdkSettings saved_;
};

TEST_F(AdsTest, ReadinessIsBroadcastOnlyWhenItChanges) {
  Boot();
  BusRecorder bus;
  bus.Listen();
  // Many polls go by here. Even the first one, which finds no video, must not announce a "not
  // ready".
  Host().Advance(20.0);
  EXPECT_TRUE(bus.readyChanges.empty()) << "nothing available, nothing broadcast";

  Network().SetRewardedAvailable(true);
  Host().Advance(1.6);
  EXPECT_EQ(bus.readyChanges, std::vector<bool>{true});
  EXPECT_TRUE(AdMediator::Instance().AdReady());
  // Several more polls with the same answer must add nothing to the list.
  Host().Advance(10.0);
  EXPECT_EQ(bus.readyChanges.size(), 1u);

  Network().SetRewardedAvailable(false);
  Host().Advance(1.6);
  EXPECT_EQ(bus.readyChanges, (std::vector<bool>{true, false}));
}

TEST_F(AdsTest, WatchedVideoPaysTheLatestCallerATenthOfASecondLater) {
  BootWithVideo();
  BusRecorder bus;
  bus.Listen();
  std::vector<std::string> paid;
  AdMediator::Instance().ShowReward(
      ADType::Gift, [&] { paid.push_back("Gift"); }, nullptr);
  // Comes before the first request has had a frame, and takes its place: one video is shown and
  // its reward goes to this callback. Both requests still count as started, which the log and the
  // start events below confirm.
  AdMediator::Instance().ShowReward(
      ADType::Sign, [&] { paid.push_back("Sign"); }, nullptr);
  Host().Frames(1);
  ASSERT_TRUE(Network().IsShowing());
  EXPECT_EQ(log_.Count("Show Reward"), 2u);

  ASSERT_TRUE(Network().FinishShowingWatched());
  Host().Frames(1);
  EXPECT_EQ(log_.Count("【RewardedVideoAdRewardedEvent"), 1u);
  EXPECT_TRUE(paid.empty()) << "never from inside the network's event";
  // With the frame above this makes about 0.067 s, still short of the tenth of a second. The next
  // 0.1 s brings it to about 0.167 s, past the moment of payment.
  Host().Advance(0.05);
  EXPECT_TRUE(paid.empty());
  Host().Advance(0.1);
  EXPECT_EQ(paid, std::vector<std::string>{"Sign"});
  EXPECT_EQ(bus.adCompletes, 1);
  EXPECT_EQ(AdManager::Instance().adType, ADType::None);
  EXPECT_EQ(engine::AppEvents::Count("RewardVideo_StartShow_Gift"), 1);
  EXPECT_EQ(engine::AppEvents::Count("RewardVideo_StartShow_Sign"), 1);
  EXPECT_EQ(engine::AppEvents::Count("RewardVideo_Complete_Sign"), 1);
  EXPECT_EQ(engine::AppEvents::Count("RewardVideo_Complete_Gift"), 0);

  // The callback must be dropped once it has been used. A leftover one would have time to fire
  // again here.
  Host().Advance(5.0);
  EXPECT_EQ(paid.size(), 1u) << "one reward, paid once";
}

TEST_F(AdsTest, ClosedEarlyOrFailedVideoGrantsNothing) {
  BootWithVideo();
  BusRecorder bus;
  bus.Listen();
  int paid = 0;
  int cancelled = 0;

  AdMediator::Instance().ShowReward(
      ADType::DayUp, [&] { ++paid; }, [&] { ++cancelled; });
  Host().Frames(1);
  ASSERT_TRUE(Network().FinishShowingClosedEarly());
  // Far longer than the payment delay, so a reward granted by mistake would be seen. The same wait
  // follows the failed video below.
  Host().Advance(1.0);
  EXPECT_EQ(log_.Count("【RewardedVideoAdClosedEvent"), 1u);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(cancelled, 0) << "a close is not a failure";
  EXPECT_EQ(bus.adCompletes, 0);
  EXPECT_EQ(engine::AppEvents::Count("RewardVideo_Complete"), 0);

  // Uses the same two counters again. After a close and a failure, `cancelled` must be 1, which
  // shows that the cancel callback belongs to the failure alone.
  AdMediator::Instance().ShowReward(
      ADType::DayUp, [&] { ++paid; }, [&] { ++cancelled; });
  Host().Frames(1);
  ASSERT_TRUE(Network().FailShowing());
  Host().Advance(1.0);
  EXPECT_EQ(log_.Count("【RewardedVideoAdShowFailedEvent : code 524: the advertisement could not be shown"),
            1u);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(bus.adCompletes, 0);
}

TEST_F(AdsTest, AvailabilityEventsAreLoggedOnlyWhenAVideoArrives) {
  Boot();
  Network().SetRewardedAvailable(true);
  // The frame lets the arrival be delivered before the video is taken away again. Without it the
  // two changes could run together.
  Host().Frames(1);
  Network().SetRewardedAvailable(false);
  Host().Frames(1);
  EXPECT_EQ(log_.Count("【RewardedVideoAvailabilityChangedEvent"), 1u);
}

TEST_F(AdsTest, InitialisationOrderAndTheKeyStaysOutOfTheLog) {
  const auto file = std::filesystem::path(::testing::TempDir()) /
                    ("pulsegym_ads_services_" + std::to_string(getpid()) + ".conf");
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when it is loaded. The process id in the name keeps parallel test runs from
  // using each other's file.
  std::ofstream(file) << "ad_app_key = k3y-from-the-services-file\n";
  ASSERT_TRUE(SdkSettings::LoadFile(file));
  // The values are in memory after the load, so the boot below does not need the file any more.
  std::filesystem::remove(file);
  ASSERT_EQ(SdkSettings::Current().appKey, "k3y-from-the-services-file");
  Boot();
  std::vector<std::string> lines;
  for (const auto& line : log_.Lines()) lines.push_back(line.text);
  // Gives the index of the first line that equals the text exactly, or -1 if there is none.
  auto at = [&](const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == text) return static_cast<int>(i);
    }
    return -1;
  };
  // This lower bound is what makes the order checks sound. If a later line were missing, its -1
  // could not be greater than an index of zero or more, so the comparison would fail.
  ASSERT_GE(at("SDKBundle_Version:0.5.2"), 0);
  EXPECT_LT(at("SDKBundle_Version:0.5.2"), at("【Ads Initialized】"));
  EXPECT_LT(at("【Ads Initialized】"), at("【LoadInterAD"));
  EXPECT_EQ(log_.Count("k3y-from-the-services-file"), 0u);
  // The built-in key must stay out of the log too, even though the file has replaced it.
  EXPECT_EQ(log_.Count("4be8d7f2"), 0u);
  EXPECT_TRUE(Network().IsInitialized());
  EXPECT_TRUE(AdsHandler::Instance()->isInitSuccess);
  EXPECT_TRUE(AdsHandler::Instance()->gameObject()->dontDestroyOnLoad);
  EXPECT_TRUE(SdkManager::Instance()->gameObject()->dontDestroyOnLoad);
}

// Game time at which each interstitial load was issued and each failure reported.
struct InterLoadTimes {
  std::vector<double> issued;
  std::vector<double> failed;
};

TEST_F(AdsTest, InterstitialFailuresRetryAtOnceThenAfterOneThenTwoSeconds) {
  // With a fill rate of zero each load fails, which gives the chain of failures this test needs.
  SdkSettings::Current().ads.fillRate = 0.0;
  Host().Boot();
  InterLoadTimes times;
  AdsHandler* handler = AdsHandler::Instance();
  // Loads and failures are paired by index below, so the listeners go on before any time is
  // advanced. One missed load would shift each difference after it.
  handler->OnInterLoadEvent.Add([&] { times.issued.push_back(engine::Time::GameTime()); });
  handler->OnInterLoadFailEvent.Add([&] { times.failed.push_back(engine::Time::GameTime()); });
  // A load takes 2 s to fail. Counted from the first one, loads go out at 0, 2, 5 and 9 s and
  // failures come at 2, 4 and 7 s, so 15 s leaves room for the three waits that are checked.
  Host().Advance(15.0);

  // Fatal, because the loop reads up to the third failure and the fourth load.
  ASSERT_GE(times.failed.size(), 3u);
  ASSERT_GE(times.issued.size(), 4u);
  const double expectedWait[] = {0.0, 1.0, 2.0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(times.issued[i + 1] - times.failed[i], expectedWait[i], 2 * kFrame);
    EXPECT_NEAR(times.failed[i] - times.issued[i], 2.0, 2 * kFrame) << "each load takes the network's time";
  }
  // Entry 0 is the interstitial one. No load succeeds here, so nothing resets its count and it
  // equals the failures heard.
  EXPECT_EQ(handler->waitRequestList[0].RequestCount, static_cast<int>(times.failed.size()));
}

TEST_F(AdsTest, ALoadOfOneKindDelaysTheOtherAndOnlyOneLoadPerKindWaits) {
  Boot();
  AdsHandler* handler = AdsHandler::Instance();
  ASSERT_EQ(handler->waitRequestList.size(), 2u);
  EXPECT_EQ(handler->waitRequestList[0].CurType(), RequestType::Inter);
  EXPECT_EQ(handler->waitRequestList[1].CurType(), RequestType::Banner);
  EXPECT_FALSE(handler->IsReadyRequest(RequestType::Reward));
  // Without this pause the banner entry would still be waiting, and the request below would not go
  // out at once.
  Host().Advance(0.5);  // the first interstitial load made the banner wait 0.2 s

  const int before = engine::SimulatedAdNetwork::Current()->BannerLoadsRequested();
  AdManager::Instance().ShowBannerAD();
  EXPECT_EQ(engine::SimulatedAdNetwork::Current()->BannerLoadsRequested(), before + 1);
  // Sending a banner load puts the delay on the other kind's entry, which spaces out loads of
  // different kinds.
  EXPECT_NEAR(handler->waitRequestList[0].waitTime, WaitRequest::DELAY_TIME, 1e-6);
  EXPECT_FALSE(handler->IsReadyRequest(RequestType::Inter));

  // While the interstitial entry waits, further requests are dropped.
  const int interBefore = engine::SimulatedAdNetwork::Current()->InterstitialLoadsRequested();
  // The first call leaves a load waiting and the second finds one there already. Half a second is
  // longer than the 0.2 s delay, so exactly one load has gone out by the check.
  handler->LoadInterAD();
  handler->LoadInterAD();
  Host().Advance(0.5);
  EXPECT_EQ(engine::SimulatedAdNetwork::Current()->InterstitialLoadsRequested(), interBefore + 1);
  EXPECT_EQ(log_.Count("【LoadBannerAD"), 1u);
  // Long enough for the banner load to finish, after which the banner appears without another
  // call.
  Host().Advance(3.0);
  EXPECT_TRUE(engine::SimulatedAdNetwork::Current()->IsBannerVisible());
}

TEST(SdkSettingsTest, TheServicesFileSetsWhatItNamesAndSkipsTheRestWithoutShowingValues) {
  // This test has no fixture to restore the shared settings, so it keeps its own copy.
  const SdkSettings saved = SdkSettings::Current();
  engine::LogCapture log;
  const auto file = std::filesystem::path(::testing::TempDir()) /
                    ("pulsegym_settings_services_" + std::to_string(getpid()) + ".conf");
  // Comments and blank lines are skipped but still counted, so the reported numbers match what an
  // editor shows. Spaces around names and values are dropped, as the key on the third line checks.
  std::ofstream(file) << "# the outside services\n"
                         "\n"
                         "  ad_app_key =  s3cret-one  \n"
                         "store_page = https://store.example/gym\n"
                         "ad_mode = automatic\n"
                         "ad_fill_rate = 0.25\n"
                         "ad_load_seconds = 0.5\n"
                         "ad_fill_rate = 1.5\n"         // line 8: not a chance
                         "s3cret-two\n"                 // line 9: no name
                         "ad_app_key =\n"               // line 10: an empty key is refused
                         "ad_app_kye = s3cret-three\n"  // line 11: unknown name
                         "ad_rewarded_seconds = -1\n";  // line 12
  // False means that at least one line was refused. The good lines are applied all the same, as
  // the checks below show.
  EXPECT_FALSE(SdkSettings::LoadFile(file));
  std::filesystem::remove(file);
  const SdkSettings& now = SdkSettings::Current();
  EXPECT_EQ(now.appKey, "s3cret-one");
  EXPECT_EQ(now.storePageUrl, "https://store.example/gym");
  EXPECT_EQ(now.ads.scripted, std::optional<bool>(false));
  // The later line with 1.5 is refused and does not disturb the valid 0.25 before it.
  EXPECT_DOUBLE_EQ(now.ads.fillRate, 0.25);
  EXPECT_DOUBLE_EQ(now.ads.loadSeconds, 0.5);
  EXPECT_DOUBLE_EQ(now.ads.rewardedSeconds, saved.ads.rewardedSeconds);
  for (int line : {8, 9, 10, 11, 12}) {
    // The message names the line by number and not by content, since a mistyped line may well hold
    // a key.
    EXPECT_EQ(log.Count("line " + std::to_string(line) + " is not a known setting"), 1u) << line;
  }
  // The keys in the file share this beginning, so one search covers the accepted value and the
  // refused ones.
  EXPECT_EQ(log.Count("s3cret"), 0u);

  SdkSettings::Current() = saved;
  // The file was removed above. A missing file counts as success, because having no services file
  // is a normal way to run.
  EXPECT_TRUE(SdkSettings::LoadFile(file)) << "no file: the built-in settings";
  EXPECT_EQ(SdkSettings::Current().appKey, "4be8d7f2");
}

TEST(WaitRequestTest, FailuresDoubleTheWaitAndDelaysAddUp) {
  WaitRequest request(RequestType::Inter);
  EXPECT_TRUE(request.IsReadyRequest());
  // The first failure adds nothing, so the first retry is immediate; the second adds 1 s and each
  // one after that twice the last. The sum is 0 + 1 + 2 + 4 + 8 = 15.
  const float added[] = {0.0f, 1.0f, 2.0f, 4.0f, 8.0f};
  for (float expected : added) {
    const float before = request.waitTime;
    request.AddFailTime();
    EXPECT_FLOAT_EQ(request.waitTime - before, expected);
  }
  EXPECT_EQ(request.RequestCount, 5);
  request.AddDelayTime();
  // The delay adds to the wait and does not replace it: 15 + 0.2 = 15.2. Counting down 15
  // therefore leaves 0.2 and the request is not yet due.
  EXPECT_FLOAT_EQ(request.waitTime, 15.2f);
  request.CountDown(15.0f);
  EXPECT_FALSE(request.IsReadyRequest());
  request.CountDown(0.5f);
  EXPECT_TRUE(request.IsReadyRequest());
  const float below = request.waitTime;
  request.CountDown(1.0f);
  EXPECT_FLOAT_EQ(request.waitTime, below) << "the count stops once it is due";
  // A success clears the number of failures and the wait, so the next failure starts again with an
  // immediate retry.
  request.RemoveFailTime();
  EXPECT_EQ(request.RequestCount, 0);
  EXPECT_FLOAT_EQ(request.waitTime, 0.0f);
}

TEST_F(AdsTest, InterstitialPacingSkipsShowsAndRestarts) {
  Boot();
  AdManager& ads = AdManager::Instance();
  // Half of the one-minute interval, so the show must be skipped and the log must give the clock
  // as the reason.
  Host().Advance(30.0);
  ads.ShowInterAD();
  EXPECT_EQ(log_.Count("Skip Inter! IsRemoveAD_False:InterTime_False"), 1u);

  // Brings the clock to 61 s, just past the interval, and leaves ample time for an interstitial to
  // load.
  Host().Advance(31.0);
  ASSERT_TRUE(ads.isReadyInterTime);
  ASSERT_TRUE(ads.IsInterADReady());
  ads.ShowInterAD();
  EXPECT_EQ(log_.Count("Show Inter"), 1u);
  EXPECT_EQ(Network().ShowingKind(), engine::AdKind::Interstitial);
  // The flag drops when the show starts, so a second call while the advertisement is up cannot
  // pass the pacing check.
  EXPECT_FALSE(ads.isReadyInterTime);
  ASSERT_TRUE(Network().FinishShowingWatched());
  Host().Frames(1);
  EXPECT_EQ(log_.Count("【InterstitialAdClosedEvent"), 1u);

  // 59 s stays under the minute and the 1.5 s below passes it. The two steps together show that
  // the new interval starts with the last show.
  Host().Advance(59.0);
  ads.ShowInterAD();
  EXPECT_EQ(log_.Count("Skip Inter! IsRemoveAD_False:InterTime_False"), 2u);
  Host().Advance(1.5);
  EXPECT_TRUE(ads.isReadyInterTime);

  // A rewarded video pushes the next interstitial back to a full interval after its reward.
  Network().SetRewardedAvailable(true);
  Host().Frames(1);
  AdMediator::Instance().ShowReward(
      ADType::FreeSpin, [] {}, nullptr);
  Host().Frames(1);
  Network().FinishShowingWatched();
  // Just over the 0.1 s after which a reward is paid. The interval was complete before this, so it
  // is the reward that clears the flag.
  Host().Advance(0.2);
  EXPECT_FALSE(ads.isReadyInterTime);
  // About 59.1 s after the reward, still short of the minute. The step below makes it about 60.6
  // s.
  Host().Advance(59.0);
  EXPECT_FALSE(ads.isReadyInterTime);
  Host().Advance(1.5);
  EXPECT_TRUE(ads.isReadyInterTime);
}

TEST_F(AdsTest, InterstitialNotLoadedAsksForALoadAndKeepsThePacing) {
  SdkSettings::Current().ads.fillRate = 0.0;
  Boot();
  AdManager& ads = AdManager::Instance();
  // Set by hand to get past the pacing check without waiting a minute, so that the missing
  // advertisement is the one thing in the way.
  ads.isReadyInterTime = true;
  ads.ShowInterAD();
  EXPECT_EQ(log_.Count("Show Inter"), 0u);
  EXPECT_TRUE(ads.isReadyInterTime) << "the next call tries again at once";
}

TEST_F(AdsTest, RemovingAdsStopsInterstitialsForGood) {
  Boot();
  AdManager::Instance().RemoveAds();
  EXPECT_EQ(log_.Count("Remove Inter AD Success!"), 1u);
  // The removal is written to the store, which is what lets it outlast the restart below.
  EXPECT_EQ(Host().Store().GetInt("REMOVE_NO_KEY", 0), 1);
  const float clock = AdManager::Instance().curInterTime;
  Host().Advance(90.0);
  EXPECT_FLOAT_EQ(AdManager::Instance().curInterTime, clock) << "the pacing clock stops";
  AdManager::Instance().ShowInterAD();
  // Both conditions are in the message. The time part is false as well, because the clock stopped
  // long before its minute was up.
  EXPECT_EQ(log_.Count("Skip Inter! IsRemoveAD_True:InterTime_False"), 1u);

  Host().Restart();
  Host().Frames(3);
  EXPECT_TRUE(AdManager::Instance().IsRemoveAD());
  AdManager::Instance().ShowInterAD();
  // Again 1 and not 2, since the line from before the restart is no longer in the log.
  EXPECT_EQ(log_.Count("Skip Inter! IsRemoveAD_True:InterTime_False"), 1u)
      << "the log starts again with the run";

  // Rewarded videos are not affected by the removal.
  engine::SimulatedAdNetwork::Current()->SetRewardedAvailable(true);
  Host().Advance(2.0);
  int paid = 0;
  AdMediator::Instance().ShowReward(
      ADType::OffLine, [&] { ++paid; }, nullptr);
  Host().Frames(1);
  engine::SimulatedAdNetwork::Current()->FinishShowingWatched();
  Host().Advance(0.5);
  EXPECT_EQ(paid, 1);
}

// The game as it plays in a window (without drawing one): the network loads by itself and the
// player watches or leaves the video with the pointer.
class WindowedAdsTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    if (HasFatalFailure()) return;
    // Short times keep the tests quick. They must be set before the boot below, which is when the
    // network takes its settings.
    SdkSettings::Current().ads.loadSeconds = 0.5;
    SdkSettings::Current().ads.rewardedSeconds = 2.0;
    // Destroys the headless host before the next one is built. Assigning over it would build the
    // new game while the old one and its singletons were still alive.
    host_.reset();
    GameOptions options;
    options.logToStderr = false;
    options.headless = false;
    host_ = std::make_unique<GameHost>(options);
    Boot();
    // Needs a booted application, so it comes last. From here on a test can tap and press keys as
    // a player would.
    events_ = &engine::EventSystem::Install(App());
  }

  engine::SimulatedAdOverlay& Overlay() {
    // The cast is unchecked. It holds for the network's windowed form, and the first windowed test
    // asserts that an overlay exists before using it.
    return *static_cast<engine::SimulatedAdOverlay*>(Network().Overlay());
  }
  void TapClose() {
    // The tap goes to the button's place on the screen and through the event system, so a hidden
    // or covered button would not respond. A button without a rectangle ends the helper before the
    // tap.
    auto rect = engine::EventSystem::ScreenRect(*Overlay().CloseButton()->gameObject());
    ASSERT_TRUE(rect.has_value());
    events_->Tap(rect->Center());
    Host().Frames(1);
  }

  engine::EventSystem* events_ = nullptr;
};

TEST_F(WindowedAdsTest, AVideoWatchedToTheEndWithThePointerPaysAndOneLeftEarlyDoesNot) {
  ASSERT_FALSE(Network().IsScripted());
  ASSERT_NE(Network().Overlay(), nullptr);
  BusRecorder bus;
  bus.Listen();
  // Covers the 0.5 s load and the next readiness poll. No test code switches videos on here.
  Host().Advance(2.5);
  ASSERT_EQ(bus.readyChanges, std::vector<bool>{true}) << "the network loaded a video by itself";

  int paid = 0;
  AdMediator::Instance().ShowReward(
      ADType::AddEnergy, [&] { ++paid; }, nullptr);
  Host().Frames(1);
  ASSERT_TRUE(Overlay().FullScreen()->activeSelf());
  EXPECT_EQ(Overlay().Countdown()->text, "Reward in 2 s");
  // Just past the 2 s video. The overlay stays open when the countdown ends, and the reward is
  // paid after the player closes it.
  Host().Advance(2.1);
  EXPECT_EQ(Overlay().Countdown()->text, "Reward earned: close to collect it");
  TapClose();
  Host().Advance(0.2);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(bus.adCompletes, 1);
  EXPECT_FALSE(Overlay().FullScreen()->activeSelf());

  // Time for the next load of 0.5 s and for the poll that notices it.
  Host().Advance(1.0);
  ASSERT_TRUE(AdMediator::Instance().IsReadyReward()) << "the next video loads after the close";
  AdMediator::Instance().ShowReward(
      ADType::AddEnergy, [&] { ++paid; }, nullptr);
  // One second into a video of two, so the close comes before the reward is earned.
  Host().Advance(1.0);
  TapClose();
  Host().Advance(1.0);
  EXPECT_EQ(paid, 1) << "closed a second before the end";
  EXPECT_EQ(bus.adCompletes, 1);
  EXPECT_FALSE(Network().IsShowing());
}

// Escape, the back key, while the video covers a pop-up: the video keeps it. During the
// countdown it does nothing; once the reward is earned it closes the video as its close control
// does, and the video pays. The pop-up beneath never hears of it.
TEST_F(WindowedAdsTest, TheBackKeyBelongsToTheVideoAndNeverClosesThePopUpBeneath) {
  WindowMgr::Instance().OpenWindow("SettingWindow");
  Host().Advance(2.5);
  ASSERT_TRUE(WindowMgr::Instance().IsOpen("SettingWindow"));
  ASSERT_TRUE(AdMediator::Instance().IsReadyReward());
  int paid = 0;
  AdMediator::Instance().ShowReward(
      ADType::AddEnergy, [&] { ++paid; }, nullptr);
  Host().Frames(1);
  ASSERT_TRUE(Network().IsShowing());

  // The countdown has barely begun, so the key must be swallowed: it may neither close the video
  // nor pass to the pop-up.
  events_->PressBack();
  Host().Advance(0.5);
  EXPECT_TRUE(Network().IsShowing()) << "the countdown goes on";
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("SettingWindow"));

  // With the frame and the 0.5 s before it this makes about 2.1 s, just past the 2 s countdown.
  // The same key now closes the video.
  Host().Advance(1.6);
  events_->PressBack();
  Host().Frames(1);
  EXPECT_FALSE(Network().IsShowing()) << "after the countdown the key closes the video";
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("SettingWindow"));
  Host().Advance(0.5);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("SettingWindow"));

  // Shows that the pop-up does answer this key, so its staying open earlier was the video's doing.
  events_->PressBack();
  Host().Frames(1);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("SettingWindow")) << "with no video the key closes the pop-up";
}

}  // namespace
