/*
 * Drives a simulated advertisement network through load, show and close cycles and checks which
 * events it delivers, in what order and on which frame. Events raised by a call come out of a
 * later Update, so the tests advance time with RunFor and then empty an EventLog. The first tests
 * run the network alone, with a recording overlay where the overlay calls matter. The fixture at
 * the end puts it into an Application with a real canvas and taps that with a pointer. Automatic
 * settings let time decide loads and endings; scripted ones leave endings and rewarded
 * availability to calls from the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/SimulatedAdNetwork.h"
#include "engine/platform/SimulatedAdOverlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRoot.h"

namespace {

using engine::AdKind;
using engine::SimulatedAdNetwork;
using engine::SimulatedAdSettings;

// Length of one simulated frame in seconds; RunFor turns a duration into a whole number of these.
constexpr double kFrame = 1.0 / 60.0;

// Writes every event the network delivers as one short text, in delivery order.
struct EventLog {
  // Events delivered since the last Take. Reading it directly leaves them in place for the next
  // Take.
  std::vector<std::string> seen;

  // Every handler captures `this`, so the log must stay at one address while the network can still
  // deliver events: do not copy or move it.
  explicit EventLog(SimulatedAdNetwork& net) {
    auto& e = net.Events();
    // The handler keeps the bare pointer, so `text` must outlive it; string literals do.
    auto note = [this](const char* text) { return [this, text] { seen.push_back(text); }; };
    // Errors become the text plus the code, such as "rv show failed 509", so one string comparison
    // checks both the event and its reason.
    auto noteError = [this](const char* text) {
      return [this, text](const engine::MediationError& err) {
        seen.push_back(std::string(text) + " " + std::to_string(err.code));
      };
    };
    e.interstitialAdReady.Add(note("inter ready"));
    e.interstitialAdLoadFailed.Add(noteError("inter load failed"));
    e.interstitialAdShowSucceeded.Add(note("inter show succeeded"));
    e.interstitialAdShowFailed.Add(noteError("inter show failed"));
    e.interstitialAdOpened.Add(note("inter opened"));
    e.interstitialAdClosed.Add(note("inter closed"));
    e.rewardedVideoAdOpened.Add(note("rv opened"));
    e.rewardedVideoAdClosed.Add(note("rv closed"));
    e.rewardedVideoAvailabilityChanged.Add(
        [this](bool available) { seen.push_back(available ? "rv available" : "rv unavailable"); });
    e.rewardedVideoAdStarted.Add(note("rv started"));
    e.rewardedVideoAdEnded.Add(note("rv ended"));
    e.rewardedVideoAdRewarded.Add(
        [this](const engine::MediationPlacement&) { seen.push_back("rv rewarded"); });
    e.rewardedVideoAdShowFailed.Add(noteError("rv show failed"));
    e.bannerAdLoaded.Add(note("banner loaded"));
    e.bannerAdLoadFailed.Add(noteError("banner load failed"));
  }

  // Moves the list out and leaves an empty one, so two Takes in a row see only what was delivered
  // between them.
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
};

// Kept outside the overlay because the network takes ownership of the overlay itself; the test
// reads the results from here.
struct OverlayCalls {
  std::vector<std::string> calls;
  // Negative until the overlay is first told a time, so an overlay that was never told one stands
  // out.
  double secondsLeft = -1.0;
};

// Draws nothing: it turns the network's overlay calls into texts that a test can compare as a
// list.
class RecordingOverlay : public engine::AdOverlay {
 public:
  explicit RecordingOverlay(OverlayCalls& out) : out_(out) {}
  void ShowFullScreen(AdKind kind, double seconds) override {
    // Whatever is not Rewarded is recorded as an interstitial.
    out_.calls.push_back(kind == AdKind::Rewarded ? "show rewarded" : "show interstitial");
    out_.secondsLeft = seconds;
  }
  // Overwrites the time without adding to `calls`, so the expected call lists do not depend on how
  // many frames ran.
  void SetSecondsLeft(double seconds) override { out_.secondsLeft = seconds; }
  void HideFullScreen() override { out_.calls.push_back("hide"); }
  void ShowBanner() override { out_.calls.push_back("banner on"); }
  void HideBanner() override { out_.calls.push_back("banner off"); }

 private:
  OverlayCalls& out_;
};

// Time drives everything: a load takes 2 seconds and a rewarded video runs for 5. Settings not
// named here keep their defaults, and tests override them where they matter.
SimulatedAdSettings Automatic() {
  SimulatedAdSettings s;
  s.scripted = false;
  s.loadSeconds = 2.0;
  s.rewardedSeconds = 5.0;
  return s;
}

// With a load time of zero, a load is answered by the next Update, so one frame after the request
// is enough in the tests.
SimulatedAdSettings Scripted() {
  SimulatedAdSettings s;
  s.scripted = true;
  s.loadSeconds = 0.0;
  return s;
}

// Adding 0.5 before the cast rounds to the nearest frame, so a quotient just under a whole number
// does not lose one. 1.9 seconds gives 114 frames, and kFrame itself gives 1.5, cut to 1.
void RunFor(SimulatedAdNetwork& net, double seconds) {
  const int frames = static_cast<int>(seconds / kFrame + 0.5);
  for (int i = 0; i < frames; ++i) net.Update(kFrame);
}

TEST(SimulatedAdNetworkTest, RewardedVideoLoadsByItselfAndIsAnnouncedFromTheFrame) {
  SimulatedAdNetwork net(Automatic());
  EventLog events(net);
  net.Init("key");
  // 114 frames, six short of the 120 that make up the load time; the 0.1 seconds below supply
  // those six. Nothing asks for the load, Init alone starts it.
  RunFor(net, 1.9);
  EXPECT_FALSE(net.IsRewardedVideoAvailable());
  RunFor(net, 0.1);
  EXPECT_TRUE(net.IsRewardedVideoAvailable());
  EXPECT_EQ(events.Take(), std::vector<std::string>{"rv available"});
}

TEST(SimulatedAdNetworkTest, NoFillMeansNoRewardedVideoEver) {
  SimulatedAdSettings settings = Automatic();
  settings.fillRate = 0.0;
  SimulatedAdNetwork net(settings);
  EventLog events(net);
  net.Init("key");
  // Fifteen load times, so a retry that did find a video would show up. The log stays empty
  // because availability never changed.
  RunFor(net, 30.0);
  EXPECT_FALSE(net.IsRewardedVideoAvailable());
  EXPECT_TRUE(events.Take().empty());
}

TEST(SimulatedAdNetworkTest, WatchedToTheEndPaysOnCloseAndTheNextVideoLoads) {
  SimulatedAdNetwork net(Automatic());
  OverlayCalls overlay;
  net.SetOverlay(std::make_unique<RecordingOverlay>(overlay));
  EventLog events(net);
  net.Init("key");
  RunFor(net, 2.0);
  // Drops the "rv available" of the first load so that the lists below start at the show.
  events.Take();

  net.ShowRewardedVideo();
  EXPECT_TRUE(events.seen.empty()) << "events wait for the frame";
  EXPECT_TRUE(net.IsShowing());
  // The overlay gets the full length straight from the show call, before any frame has run.
  EXPECT_DOUBLE_EQ(overlay.secondsLeft, 5.0);
  RunFor(net, 4.0);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"rv opened", "rv unavailable", "rv started"}));
  // 4 of 5 seconds have passed. The tolerance is a little over one frame (0.0167), so it does not
  // matter whether the first frame already counts.
  EXPECT_NEAR(overlay.secondsLeft, 1.0, 0.02);
  RunFor(net, 1.0);
  // Reaching the end pays nothing yet: the video stays up, and the reward waits for the close.
  EXPECT_EQ(events.Take(), std::vector<std::string>{"rv ended"});

  net.CloseShowing();
  RunFor(net, kFrame);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"rv rewarded", "rv closed"}));
  EXPECT_FALSE(net.IsShowing());
  EXPECT_EQ(overlay.calls, (std::vector<std::string>{"show rewarded", "hide"}));
  // No "rv available" came while the video was showing, so the next load begins no earlier than
  // the close and needs its own 2 seconds.
  RunFor(net, 2.0);
  EXPECT_EQ(events.Take(), std::vector<std::string>{"rv available"});
}

TEST(SimulatedAdNetworkTest, ClosedBeforeTheEndReportsOnlyTheClose) {
  SimulatedAdNetwork net(Automatic());
  EventLog events(net);
  net.Init("key");
  RunFor(net, 2.0);
  net.ShowRewardedVideo();
  // Stops 2 seconds into a 5 second video, so neither "rv ended" nor "rv rewarded" may follow.
  RunFor(net, 2.0);
  events.Take();
  net.CloseShowing();
  RunFor(net, kFrame);
  EXPECT_EQ(events.Take(), std::vector<std::string>{"rv closed"});
}

TEST(SimulatedAdNetworkTest, ShowFailuresAreReportedAsSuch) {
  struct Case {
    const char* what;
    bool initialise;
    // When false, the fill rate is set to zero, so nothing is loaded at the time of the show.
    bool loadFirst;
    double showFailureRate;
    std::string expected;
  };
  const Case cases[] = {
      {"before initialisation", false, false, 0.0, "rv show failed 508"},
      {"with nothing loaded", true, false, 0.0, "rv show failed 509"},
      {"by the failure setting", true, true, 1.0, "rv show failed 524"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedAdSettings settings = Automatic();
    settings.showFailureRate = c.showFailureRate;
    if (!c.loadFirst) settings.fillRate = 0.0;
    SimulatedAdNetwork net(settings);
    EventLog events(net);
    if (c.initialise) net.Init("key");
    // Exactly the load time, so in the last case a video is ready and only the failure rate of 1.0
    // can stop it.
    RunFor(net, 2.0);
    events.Take();
    net.ShowRewardedVideo();
    RunFor(net, kFrame);
    EXPECT_EQ(events.Take(), std::vector<std::string>{c.expected});
    EXPECT_FALSE(net.IsShowing());
  }
}

TEST(SimulatedAdNetworkTest, ScriptedRunsDecideAvailabilityAndOutcome) {
  SimulatedAdNetwork net(Scripted());
  EventLog events(net);
  net.Init("key");
  RunFor(net, 10.0);
  EXPECT_FALSE(net.IsRewardedVideoAvailable()) << "scripted runs start with ads off";
  // With nothing showing, the script calls have nothing to finish and say so by returning false.
  EXPECT_FALSE(net.FinishShowingWatched());
  EXPECT_FALSE(net.FinishShowingClosedEarly());
  EXPECT_FALSE(net.FailShowing());
  events.Take();

  net.SetRewardedAvailable(true);
  RunFor(net, kFrame);
  EXPECT_EQ(events.Take(), std::vector<std::string>{"rv available"});

  net.ShowRewardedVideo();
  RunFor(net, 60.0);
  EXPECT_TRUE(net.IsShowing()) << "a scripted video waits for the script";
  events.Take();
  // The same outcome as watching and closing by hand. The script's availability is still on, so
  // the next video is there in the same frame.
  ASSERT_TRUE(net.FinishShowingWatched());
  RunFor(net, kFrame);
  EXPECT_EQ(events.Take(),
            (std::vector<std::string>{"rv ended", "rv rewarded", "rv closed", "rv available"}));

  net.ShowRewardedVideo();
  // No frame ran since the show, so the show's three events are still queued and come out ahead of
  // the failure in one Update.
  ASSERT_TRUE(net.FailShowing());
  RunFor(net, kFrame);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"rv opened", "rv unavailable", "rv started",
                                                     "rv show failed 524", "rv available"}));

  net.SetRewardedAvailable(false);
  RunFor(net, kFrame);
  EXPECT_EQ(events.Take(), std::vector<std::string>{"rv unavailable"});
  EXPECT_FALSE(net.IsRewardedVideoAvailable());
}

TEST(SimulatedAdNetworkTest, InterstitialLoadsAnswerOnAFrameAfterTheRequest) {
  SimulatedAdSettings settings = Scripted();
  settings.fillRate = 0.0;
  SimulatedAdNetwork net(settings);
  EventLog events(net);
  net.Init("key");
  int reloads = 0;
  // Asks for another load from inside the delivery of a failure. The counter allows this once;
  // otherwise every failure would start the next load without end.
  net.Events().interstitialAdLoadFailed.Add([&](const engine::MediationError&) {
    if (reloads++ == 0) net.LoadInterstitial();
  });
  net.LoadInterstitial();
  net.LoadInterstitial();  // already loading: no second answer
  EXPECT_TRUE(events.seen.empty());
  RunFor(net, kFrame);
  EXPECT_EQ(events.Take(), std::vector<std::string>{"inter load failed 509"});
  RunFor(net, kFrame);
  EXPECT_EQ(events.Take(), std::vector<std::string>{"inter load failed 509"})
      << "the reload answers a frame later";
  // The two calls above plus the reload: a request made while one is loading is counted too,
  // though it gets no answer of its own.
  EXPECT_EQ(net.InterstitialLoadsRequested(), 3);
}

TEST(SimulatedAdNetworkTest, InterstitialShowsOnceAndClosing) {
  SimulatedAdNetwork net(Scripted());
  EventLog events(net);
  net.Init("key");
  net.LoadInterstitial();
  RunFor(net, kFrame);
  EXPECT_TRUE(net.IsInterstitialReady());
  net.ShowInterstitial();
  // Readiness is used up by the show call itself, not by the close.
  EXPECT_FALSE(net.IsInterstitialReady());
  ASSERT_EQ(net.ShowingKind(), AdKind::Interstitial);
  ASSERT_TRUE(net.FinishShowingWatched());
  RunFor(net, kFrame);
  // Covers both frames, since nothing was taken after the load.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"inter ready", "inter opened", "inter show succeeded",
                                                     "inter closed"}));
  net.ShowInterstitial();
  RunFor(net, kFrame);
  EXPECT_EQ(events.Take(), std::vector<std::string>{"inter show failed 509"});
}

TEST(SimulatedAdNetworkTest, BannerAppearsOnceLoadedAndHides) {
  SimulatedAdNetwork net(Scripted());
  OverlayCalls overlay;
  net.SetOverlay(std::make_unique<RecordingOverlay>(overlay));
  EventLog events(net);
  net.Init("key");
  net.LoadBanner(engine::BannerSize::Standard, engine::BannerPosition::Bottom);
  // Asked for before the load is answered, so the banner has to remember the request and appear
  // with the load.
  net.DisplayBanner();
  EXPECT_FALSE(net.IsBannerVisible());
  RunFor(net, kFrame);
  EXPECT_TRUE(net.IsBannerVisible());
  // Hiding takes effect without a frame and adds no event.
  net.HideBanner();
  EXPECT_FALSE(net.IsBannerVisible());
  EXPECT_EQ(events.Take(), std::vector<std::string>{"banner loaded"});
  EXPECT_EQ(overlay.calls, (std::vector<std::string>{"banner on", "banner off"}));
}

TEST(SimulatedAdNetworkTest, WithoutAKeyNothingStartsAndTheKeyIsNeverLogged) {
  engine::LogCapture log;
  {
    SimulatedAdNetwork net(Automatic());
    net.Init("");
    EXPECT_FALSE(net.IsInitialized());
    EXPECT_EQ(log.Count("no application key"), 1u);
    RunFor(net, 5.0);
    EXPECT_FALSE(net.IsRewardedVideoAvailable());
  }
  SimulatedAdNetwork net(Automatic());
  // Called before Init while the log is captured, so its output is searched for the key as well.
  net.ValidateIntegration();
  net.Init("secret-key-123");
  RunFor(net, 3.0);
  EXPECT_TRUE(net.IsInitialized());
  EXPECT_EQ(log.Count("secret-key-123"), 0u);
}

// A window-like run: the network in automatic mode with its overlay on the system canvas, and a
// game button underneath that must not be reachable while an advertisement covers it.
class SimulatedAdOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.BeginRun();
    events_ = &engine::EventSystem::Install(app_);
    SimulatedAdSettings settings = Automatic();
    settings.rewardedSeconds = 3.0;
    auto owned = std::make_unique<SimulatedAdNetwork>(settings);
    // Ownership goes to MediationSdk below; this plain pointer is good only while that network
    // stays installed.
    net_ = owned.get();
    net_->SetOverlay(std::make_unique<engine::SimulatedAdOverlay>(*net_));
    engine::MediationSdk::Install(std::move(owned));
    log_ = std::make_unique<EventLog>(*net_);

    engine::Canvas* normal = engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal);
    engine::GameObject* go = engine::GameObject::Create("GameButton", normal->transform());
    go->transform()->sizeDelta = {400.0f, 200.0f};
    go->AddComponent<engine::Image>();
    go->AddComponent<engine::Button>()->onClick.AddListener([this] { ++gameClicks_; });

    net_->Init("key");
    // The application's frames drive the network here, nobody calls Update directly. 2 seconds is
    // the load time.
    app_.Advance(2.0);
    ASSERT_TRUE(net_->IsRewardedVideoAvailable());
    log_->Take();
  }
  void TearDown() override { app_.EndRun(); }

  // The cast relies on SetUp having installed this overlay type; with another type it would be
  // undefined.
  engine::SimulatedAdOverlay& Overlay() { return *static_cast<engine::SimulatedAdOverlay*>(net_->Overlay()); }
  // Taps the centre of the button's place on screen, so the tap goes through the event system as a
  // player's would. A failed ASSERT here leaves only this helper, not the calling test.
  void TapClose() {
    auto rect = engine::EventSystem::ScreenRect(*Overlay().CloseButton()->gameObject());
    ASSERT_TRUE(rect.has_value());
    events_->Tap(rect->Center());
  }

  engine::Application app_;
  engine::EventSystem* events_ = nullptr;
  SimulatedAdNetwork* net_ = nullptr;
  std::unique_ptr<EventLog> log_;
  int gameClicks_ = 0;
  // Half of the 1080 width that the banner test expects, and a point inside the game button.
  static constexpr engine::Vec2 kScreenCentre{540.0f, 960.0f};
};

TEST_F(SimulatedAdOverlayTest, WatchedToTheEndAndClosedWithThePointer) {
  events_->Tap(kScreenCentre);
  ASSERT_EQ(gameClicks_, 1) << "the game button is reachable before the advertisement";

  net_->ShowRewardedVideo();
  ASSERT_NE(Overlay().FullScreen(), nullptr);
  EXPECT_TRUE(Overlay().FullScreen()->activeSelf());
  EXPECT_EQ(Overlay().Countdown()->text, "Reward in 3 s");
  events_->Tap(kScreenCentre);
  EXPECT_EQ(gameClicks_, 1) << "the advertisement covers the game";

  app_.Advance(1.5);
  // 1.5 seconds are left and the text says 2: the countdown rounds up.
  EXPECT_EQ(Overlay().Countdown()->text, "Reward in 2 s");
  app_.Advance(1.5);
  EXPECT_EQ(Overlay().Countdown()->text, "Reward earned: close to collect it");
  TapClose();
  app_.Step();
  // Nothing was taken since the show, so this is the whole life of one video.
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"rv opened", "rv unavailable", "rv started", "rv ended",
                                                    "rv rewarded", "rv closed"}));
  EXPECT_FALSE(Overlay().FullScreen()->activeSelf());
  events_->Tap(kScreenCentre);
  EXPECT_EQ(gameClicks_, 2);
}

TEST_F(SimulatedAdOverlayTest, ClosedWithThePointerBeforeTheEndEarnsNothing) {
  net_->ShowRewardedVideo();
  app_.Advance(1.0);
  TapClose();
  app_.Step();
  EXPECT_EQ(log_->Take(),
            (std::vector<std::string>{"rv opened", "rv unavailable", "rv started", "rv closed"}));
  EXPECT_FALSE(net_->IsShowing());
}

TEST_F(SimulatedAdOverlayTest, BannerStripSitsAlongTheBottom) {
  net_->LoadBanner(engine::BannerSize::Standard, engine::BannerPosition::Bottom);
  net_->DisplayBanner();
  app_.Advance(2.0);
  ASSERT_NE(Overlay().Banner(), nullptr);
  auto rect = engine::EventSystem::ScreenRect(*Overlay().Banner());
  ASSERT_TRUE(rect.has_value());
  // Zero is the bottom edge of the screen in these coordinates.
  EXPECT_FLOAT_EQ(rect->y, 0.0f);
  EXPECT_FLOAT_EQ(rect->width, 1080.0f);
  EXPECT_FLOAT_EQ(rect->height, 160.0f);
  net_->HideBanner();
  // Hiding deactivates the object and keeps it, so Banner() can still be followed here.
  EXPECT_FALSE(Overlay().Banner()->activeSelf());
}

}  // namespace
