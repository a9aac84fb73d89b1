#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/SimulatedAdNetwork.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/OfflineEarnings.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/scene/Util.h"
#include "game/screens/GuideWindow.h"
#include "game/screens/OfflineWindow.h"
#include "game/services/AdMediator.h"
#include "game/store/LocalDataBuffer.h"
#include "game/windows/BaseWindow.h"
#include "game/windows/WindowInfo.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

constexpr const char* kProbe = "ProbePopup";

// The booted game with some income, so that time away is worth an offer. The collect notice is
// counted here instead of shown.
class OfflineWindowTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    if (HasFatalFailure()) return;
    Boot(5);
    FinishTheFirstTutorialSteps();
    warmUp_ = PersonMgr::Instance().GetPersonData(0)->GetExerciseData(ExercisesType::WarmUp);
    ASSERT_NE(warmUp_, nullptr);
    warmUp_->LevelUp(10);
    ASSERT_GT(PersonMgr::Instance().Ips(), 0.0);
    PersonMgr::Instance().seams.openCollectWindow = [this] { ++notices_; };
    window_ = OfflineWindow::Instance();
    ASSERT_NE(window_, nullptr);
  }

  // The first steps wait for a tap and a purchase; a step still waiting would do its tap when the
  // next one starts, which would muddle the balances here.
  void FinishTheFirstTutorialSteps() {
    for (const char* copy : {"BtnRoot/btn_energy", "BtnRoot/BtnUpgrade"}) {
      engine::Button* button = Util::GetChildControl<engine::Button>(GuideWindow::Instance(), copy);
      ASSERT_NE(button, nullptr) << copy;
      button->Press();
      Host().Frames(2);
    }
  }

  // Leaves the game, lets `seconds` pass on the wall clock and comes back, as a player putting the
  // game away would.
  // Gives the amount due for that absence.
  std::optional<double> AwayFor(double seconds) {
    App().SetFocus(false);
    engine::Clock::Advance(seconds);
    App().SetFocus(true);
    return OfflineEarnings::GetOfflineReward();
  }

  // From here on no income is paid, so the balance moves by the offline payment alone.
  void StopIncome() {
    warmUp_->SetCurrentLevel(0);
    PersonMgr::Instance().RefreshIps();
    ASSERT_EQ(PersonMgr::Instance().Ips(), 0.0);
  }

  void VideosAvailable(bool available) {
    engine::SimulatedAdNetwork::Current()->SetRewardedAvailable(available);
    Host().Advance(2.0);
    ASSERT_EQ(AdMediator::Instance().IsReadyReward(), available);
  }

  // An ordinary pop-up of group 0, standing for whatever the player had open.
  BaseWindow* OpenProbePopup() {
    engine::GameObject* object = engine::GameObject::Create(std::string("Win_") + kProbe);
    object->SetActive(false);
    object->AddComponent<WindowInfo>()->group = 0;
    BaseWindow* probe = object->AddComponent<BaseWindow>();
    probe->SetWindowName(kProbe);
    WindowMgr::Instance().allList.emplace(kProbe, probe);
    WindowMgr::Instance().WinSetParent(probe);
    WindowMgr::Instance().OpenWindow(kProbe);
    return probe;
  }

  static bool IsOpen() { return WindowMgr::Instance().IsOpen("OfflineWindow"); }
  static double Gold() { return CurrencyMgr::Instance().Gold(); }
  engine::Button* Control(const char* path) const {
    return Util::GetChildControl<engine::Button>(window_, path);
  }
  std::string AdButtonSprite() const {
    engine::Image* image = Util::GetChildControl<engine::Image>(window_, "btn_collect");
    return image && image->sprite ? image->sprite->name : "<none>";
  }

  ExerciseData* warmUp_ = nullptr;
  OfflineWindow* window_ = nullptr;
  int notices_ = 0;
};

TEST_F(OfflineWindowTest, OpensHeadlessWithItsControlsAndNoErrorOrWarning) {
  WindowMgr::Instance().OpenWindow<OfflineWindow>();
  Host().Advance(1.0);
  EXPECT_TRUE(IsOpen());
  EXPECT_NE(window_->btnCollect.Get(), nullptr);
  EXPECT_NE(window_->imgAd.Get(), nullptr);
  EXPECT_NE(window_->btnClose.Get(), nullptr);
  EXPECT_NE(window_->txtGet.Get(), nullptr);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
  EXPECT_EQ(log_.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(OfflineWindowTest, WithoutAVideoTheOfferClosesThePopUpsAndOpensThreeSecondsLater) {
  BaseWindow* probe = OpenProbePopup();
  ASSERT_TRUE(probe->hasOpen);

  const std::optional<double> due = AwayFor(7200);
  ASSERT_TRUE(due);
  EXPECT_FALSE(probe->hasOpen) << "every ordinary pop-up closes when the offer is made";
  EXPECT_FALSE(WindowMgr::Instance().IsOpen(kProbe));
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("MainWindow")) << "the main screens stay";
  EXPECT_FALSE(IsOpen());
  EXPECT_TRUE(window_->IsOpenPending());
  EXPECT_EQ(window_->offlineReward, *due);

  Host().Advance(2.9);
  EXPECT_FALSE(IsOpen());
  Host().Advance(0.2);
  EXPECT_TRUE(IsOpen());
  EXPECT_FALSE(window_->IsOpenPending());
  EXPECT_EQ(window_->txtGet->text, ToolMgr::GetCoinString(*due));
  EXPECT_EQ(AdButtonSprite(), "btn_02_grey");
  EXPECT_EQ(log_.Count("offline earnings of " + LocalDataBuffer::FormatDouble(*due) + " gold offered"), 1u);
}

TEST_F(OfflineWindowTest, WithAVideoReadyTheWindowOpensAtOnceAndItsButtonFollowsReadiness) {
  VideosAvailable(true);
  ASSERT_TRUE(AwayFor(3600));
  EXPECT_TRUE(IsOpen());
  EXPECT_FALSE(window_->IsOpenPending());
  EXPECT_EQ(AdButtonSprite(), "btn_02");

  VideosAvailable(false);
  EXPECT_EQ(AdButtonSprite(), "btn_02_grey") << "AdReadyChange refreshes the open window";
  VideosAvailable(true);
  EXPECT_EQ(AdButtonSprite(), "btn_02");
}

TEST_F(OfflineWindowTest, NothingDueOpensNothing) {
  ASSERT_FALSE(AwayFor(119));
  EXPECT_FALSE(window_->IsOpenPending());
  Host().Advance(4.0);
  EXPECT_FALSE(IsOpen());

  // A clock set back is no absence.
  ASSERT_FALSE(AwayFor(-3600));
  Host().Advance(4.0);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(notices_, 0);
}

TEST_F(OfflineWindowTest, TheCloseButtonPaysOnceAndShowsTheNotice) {
  const std::optional<double> due = AwayFor(7200);
  ASSERT_TRUE(due);
  Host().Advance(3.5);
  ASSERT_TRUE(IsOpen());
  StopIncome();

  const double before = Gold();
  Control("BtnClose")->Press();
  EXPECT_EQ(Gold(), before + *due);
  EXPECT_EQ(notices_, 1);
  EXPECT_FALSE(IsOpen());

  // A second tap while the window shrinks away pays nothing more.
  Control("BtnClose")->Press();
  Host().Advance(1.0);
  EXPECT_EQ(Gold(), before + *due);
  EXPECT_EQ(notices_, 1);
}

TEST_F(OfflineWindowTest, AWatchedVideoPaysThreeTimesAndAnUnfinishedOneNothing) {
  VideosAvailable(true);
  const std::optional<double> due = AwayFor(7200);
  ASSERT_TRUE(due);
  ASSERT_TRUE(IsOpen());
  StopIncome();
  engine::SimulatedAdNetwork& network = *engine::SimulatedAdNetwork::Current();
  const double before = Gold();

  // Closed early: nothing is paid and the offer stays on screen.
  Control("btn_collect")->Press();
  Host().Frames(1);
  ASSERT_TRUE(network.IsShowing());
  ASSERT_TRUE(network.FinishShowingClosedEarly());
  Host().Advance(0.5);
  EXPECT_EQ(Gold(), before);
  EXPECT_TRUE(IsOpen());
  EXPECT_EQ(notices_, 0);

  // Watched to the end: three times the amount, the window closes, the notice shows.
  VideosAvailable(true);
  Control("btn_collect")->Press();
  Host().Frames(1);
  ASSERT_TRUE(network.FinishShowingWatched());
  Host().Advance(0.5);
  EXPECT_EQ(Gold(), before + *due * 3);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(notices_, 1);
}

TEST_F(OfflineWindowTest, TheCollectButtonDoesNothingWithoutAVideo) {
  ASSERT_TRUE(AwayFor(7200));
  Host().Advance(3.5);
  ASSERT_TRUE(IsOpen());
  const int shows = engine::SimulatedAdNetwork::Current()->RewardedShowsRequested();
  Control("btn_collect")->Press();
  Host().Advance(1.0);
  EXPECT_EQ(engine::SimulatedAdNetwork::Current()->RewardedShowsRequested(), shows);
  EXPECT_TRUE(IsOpen());
  EXPECT_EQ(notices_, 0);
}

// Every other way the window goes away takes the amount once, like the close button, and one offer
// is never paid twice. The back key while the video plays belongs to the video.
TEST_F(OfflineWindowTest, TheBackButtonAndAGroupCloseTakeTheOfferOnceAndTheVideoKeepsTheBackKey) {
  VideosAvailable(true);
  const std::optional<double> due = AwayFor(7200);
  ASSERT_TRUE(due);
  ASSERT_TRUE(IsOpen());
  StopIncome();
  const double before = Gold();

  Control("btn_collect")->Press();
  Host().Frames(1);
  EXPECT_FALSE(WindowMgr::Instance().CloseTopWindow()) << "the key goes to the video";
  EXPECT_TRUE(IsOpen());
  EXPECT_EQ(Gold(), before);
  ASSERT_TRUE(engine::SimulatedAdNetwork::Current()->FinishShowingWatched());
  Host().Advance(0.5);
  EXPECT_EQ(Gold(), before + *due * 3) << "the watched video pays";
  EXPECT_EQ(notices_, 1);

  // With no video showing the back key takes the offer once.
  const double second = 500.0;
  window_->Offer(second);
  ASSERT_TRUE(IsOpen());
  ASSERT_TRUE(WindowMgr::Instance().CloseTopWindow());
  EXPECT_EQ(Gold(), before + *due * 3 + second);
  EXPECT_EQ(notices_, 2);

  // The guide's "close the other pop-ups" closes by group.
  WindowMgr::Instance().OpenWindow<OfflineWindow>();
  EXPECT_FALSE(window_->HasOffer());
  WindowMgr::Instance().CloseGroupWindow(0);
  EXPECT_EQ(Gold(), before + *due * 3 + second) << "nothing on offer, nothing paid";
}

TEST_F(OfflineWindowTest, ComingBackAgainPaysTheOfferOnScreenAndOffersTheNewAbsence) {
  VideosAvailable(true);
  const std::optional<double> first = AwayFor(3600);
  ASSERT_TRUE(first);
  ASSERT_TRUE(IsOpen());
  const double before = Gold();

  const std::optional<double> second = AwayFor(600);
  ASSERT_TRUE(second);
  EXPECT_EQ(Gold(), before + *first) << "the offer that was on screen is the player's";
  EXPECT_EQ(notices_, 1);
  EXPECT_TRUE(IsOpen());
  EXPECT_EQ(window_->offlineReward, *second);
  EXPECT_EQ(window_->txtGet->text, ToolMgr::GetCoinString(*second));
}

// An offer still waiting for its delay is the player's too: the next return adds to it rather than
// replacing it, and the window opens once, with both absences.
TEST_F(OfflineWindowTest, ComingBackAgainBeforeTheWindowOpenedAddsTheAbsencesWithOneOpening) {
  const std::optional<double> first = AwayFor(3600);
  ASSERT_TRUE(first);
  Host().Advance(1.0);
  const std::optional<double> second = AwayFor(600);
  ASSERT_TRUE(second);
  ASSERT_LT(*second, *first) << "the smaller offer must not replace the larger";

  Host().Advance(2.5);
  EXPECT_FALSE(IsOpen()) << "the delay starts again with the new offer";
  Host().Advance(0.6);
  EXPECT_TRUE(IsOpen());
  EXPECT_DOUBLE_EQ(window_->offlineReward, *first + *second);
  EXPECT_EQ(window_->txtGet->text, ToolMgr::GetCoinString(*first + *second));
  EXPECT_EQ(window_->txtAway->text, "1 h 10 min away \u2014 70 min counted");
  EXPECT_EQ(notices_, 0);
}

// The line under the amount: how long the player was away and how much of it the Offline upgrade
// lets count.
TEST_F(OfflineWindowTest, TheWindowTellsTheTimeAwayAndTheCapThatApplied) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{11520, "3 h 12 min away \u2014 60 min counted"},
               {2700, "45 min away \u2014 45 min counted"},
               {3600, "1 h 0 min away \u2014 60 min counted"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(AwayFor(c.seconds));
    Host().Advance(3.5);
    ASSERT_TRUE(IsOpen());
    ASSERT_NE(window_->txtAway.Get(), nullptr);
    EXPECT_TRUE(window_->txtAway->gameObject()->activeInHierarchy());
    EXPECT_EQ(window_->txtAway->text, c.text);
    Control("BtnClose")->Press();
    Host().Advance(1.0);
  }
  EXPECT_EQ(OfflineWindow::AwayText(90 * 60 + 59, 60 * 60), "1 h 30 min away \u2014 60 min counted");
}

// An offer on screen survives the game quitting before it was collected: the next start shows it
// again, with whatever the new absence adds, and it pays once.
TEST_F(OfflineWindowTest, AnOfferLeftAtQuitIsShownAgainAndPaysOnce) {
  const std::optional<double> due = AwayFor(7200);
  ASSERT_TRUE(due);
  Host().Advance(3.5);
  ASSERT_TRUE(IsOpen());
  StopIncome();

  Host().Restart();
  Host().Frames(5);
  window_ = OfflineWindow::Instance();
  PersonMgr::Instance().seams.openCollectWindow = [this] { ++notices_; };
  ASSERT_TRUE(window_->HasOffer()) << "the offer the player did not collect";
  EXPECT_DOUBLE_EQ(window_->offlineReward, *due) << "no income now, so the quick restart adds nothing";
  Host().Advance(3.5);
  ASSERT_TRUE(IsOpen());
  EXPECT_EQ(window_->txtGet->text, ToolMgr::GetCoinString(*due));
  EXPECT_EQ(window_->txtAway->text, "2 h 0 min away \u2014 60 min counted");
  const double before = Gold();
  Control("BtnClose")->Press();
  EXPECT_DOUBLE_EQ(Gold(), before + *due);
  EXPECT_EQ(notices_, 1);

  Host().Restart();
  Host().Frames(5);
  Host().Advance(3.5);
  EXPECT_FALSE(OfflineWindow::Instance()->HasOffer()) << "collected once, offered once";
  EXPECT_FALSE(IsOpen());
}

}  // namespace
