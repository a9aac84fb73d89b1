/*
 * Holds one offer of gold at a time and carries it from the return to the payout. An amount
 * arrives from PersonMgr's hook or from TryOpen, is merged with any offer not yet shown, stored,
 * and then shown at once or after a timer. The close button, a dismissal and a finished video all
 * end in the same payout step, and hasOffer_ decides which of them pays: the first one clears it,
 * and later ones find nothing. The text and button picture are filled in just before opening, so
 * the offer must be set by then.
 */
#include "game/screens/OfflineWindow.h"

#include <any>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/OfflineEarnings.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/SendType.h"
#include "game/frame/TimerUpdate.h"
#include "game/scene/Util.h"
#include "game/services/AdMediator.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/TimeMgr.h"
#include "game/tables/RefLanguage.h"
#include "game/windows/WindowMgr.h"

namespace {

// The collect button is paid by a video, so it shows whether one can be watched right now.
const char* AdButtonSprite(bool adReady) {
  return adReady ? "btn_02" : "btn_02_grey";
}

// Logs a missing control by its path and returns null, so the users of these controls test the
// pointer first.
template <typename T>
T* FindControl(const OfflineWindow* window, std::string_view path) {
  T* control = Util::GetChildControl<T>(window, path);
  if (!control) engine::Log::Error("OfflineWindow has no control at \"" + std::string(path) + "\"");
  return control;
}

}  // namespace

void OfflineWindow::ServeOfflineOffer() {
  // The window is looked up when the hook runs, not when it is installed, so no pointer to it is
  // kept here.
  PersonMgr::Instance().seams.openOfflineWindow = [](double reward) {
    OfflineWindow* window = Instance();
    if (!window) {
      engine::Log::Error("no offline window to offer " + LocalDataBuffer::FormatDouble(reward) + " gold");
      return;
    }
    window->Offer(reward);
  };
}

OfflineWindow::~OfflineWindow() {
  CancelPendingOpen();
}

// Counts whole minutes, rounded down: 11520 s away with 3600 s counted gives 192 minutes, shown as
// "3 h 12 min", and "60 min". Negative, infinite or NaN times count as 0, since converting such a
// double to an integer may be undefined.
std::string OfflineWindow::AwayText(double awaySeconds, double countedSeconds) {
  const auto minutes = [](double seconds) {
    return seconds > 0.0 && std::isfinite(seconds) ? static_cast<long long>(seconds / 60.0) : 0LL;
  };
  const long long away = minutes(awaySeconds);
  const std::string awayText = away >= 60
                                   ? std::to_string(away / 60) + " h " + std::to_string(away % 60) + " min"
                                   : std::to_string(away) + " min";
  const std::string pattern = RefLanguage::GetValue("{0} away \u2014 {1} counted");
  return RefLanguage::GetValueParam(pattern.c_str(),
                                    {awayText, std::to_string(minutes(countedSeconds)) + " min"})
      .value_or(pattern);
}

// ---- offering -----------------------------------------------------------------------------------

bool OfflineWindow::TryOpen() {
  const std::optional<double> reward = OfflineEarnings::GetOfflineReward();
  if (!reward) return false;
  Offer(*reward);
  return true;
}

OfflineEarnings::StoredOffer OfflineWindow::OfferWith(double reward) const {
  OfflineEarnings::StoredOffer offer;
  // An offer on screen is left out because closing the window pays it separately. The held offer
  // comes before the stored one, and never both, since Offer stores what it holds and the sum
  // would count it twice.
  if (!hasOpen) {
    if (hasOffer_) {
      offer = offer_;
    } else if (std::optional<OfflineEarnings::StoredOffer> stored = OfflineEarnings::GetStoredOffer()) {
      offer = *stored;
    }
  }
  // Amounts and times add up: 100 gold for 600 s still waiting plus 50 gold for 300 s makes 150
  // gold for 900 s. With a reward of 0 the earlier offer keeps its own madeAt.
  if (reward > 0.0) {
    offer.amount += reward;
    if (std::optional<OfflineEarnings::Absence> absence = OfflineEarnings::LastAbsence()) {
      offer.awaySeconds += absence->awaySeconds;
      offer.countedSeconds += absence->countedSeconds;
    }
    const TimeMgr* clock = TimeMgr::Instance();
    offer.madeAt = clock ? clock->OpenGameTime() : engine::Clock::Now();
  }
  return offer;
}

void OfflineWindow::Offer(double reward) {
  // A return with nothing new leaves an offer the window already holds as it is.
  if (!(reward > 0.0) && hasOffer_) return;
  // Must come before the group is closed: closing can pay the shown offer and clear the state that
  // OfferWith reads.
  const OfflineEarnings::StoredOffer offer = OfferWith(reward);
  // An offer still on screen from the last return is the player's: closing it here takes it once.
  WindowMgr::Instance().CloseGroupWindow(0);
  // The waiting offer is already merged into the new one, so its timer must not open the window as
  // well.
  CancelPendingOpen();
  if (!(offer.amount > 0.0)) return;
  offer_ = offer;
  offlineReward = offer.amount;
  hasOffer_ = true;
  OfflineEarnings::StoreOffer(offer);
  engine::Log::Info("offline earnings of " + LocalDataBuffer::FormatDouble(offer.amount) + " gold offered");
  if (AdMediator::Instance().IsReadyReward()) {
    WindowMgr::Instance().OpenWindow<OfflineWindow>();
  } else {
    ScheduleOpen();
  }
}

// Expects no timer to be waiting, which Offer ensures by cancelling first. The callback goes
// through a Ref because the window may be destroyed during the delay.
void OfflineWindow::ScheduleOpen() {
  engine::Ref<OfflineWindow> self(this);
  openTimer_ = Timer::Create(OfflineEarnings::kOpenDelaySeconds, [self] {
    OfflineWindow* window = self.Get();
    if (!window) return;
    // Dropped once it fires, so IsOpenPending turns false and a later cancel has no spent timer to
    // remove.
    window->openTimer_.reset();
    if (window->hasOffer_) WindowMgr::Instance().OpenWindow<OfflineWindow>();
  });
  TimerUpdate::AddTimer(openTimer_);
}

void OfflineWindow::CancelPendingOpen() {
  if (!openTimer_) return;
  TimerUpdate::RemoveTimer(openTimer_);
  openTimer_.reset();
}

// ---- buttons ------------------------------------------------------------------------------------

void OfflineWindow::OnBtnClose() {
  if (!hasOffer_) return;  // a second tap while the window shrinks away
  CloseWithoutPaying();
  Collect(1);
}

// Readiness is asked again at the tap, as the picture may be out of date. The offer stays
// untouched until SuccessAd, so a video that does not get there leaves it to be taken once by
// closing.
void OfflineWindow::OnBtnCollect() {
  AdMediator& ads = AdMediator::Instance();
  if (!ads.IsReadyReward()) return;
  engine::Ref<OfflineWindow> self(this);
  ads.ShowReward(
      ADType::OffLine,
      [self] {
        if (OfflineWindow* window = self.Get()) window->SuccessAd();
      },
      nullptr);
}

void OfflineWindow::SuccessAd() {
  if (!hasOffer_) {
    engine::Log::Info("the offline video ended after its offer was taken; nothing more is paid");
    return;
  }
  CloseWithoutPaying();
  Collect(3);
}

void OfflineWindow::Collect(int times) {
  // One offer pays once: a video that ends after the window was already closed (and paid) by
  // another way pays nothing more.
  if (!hasOffer_) {
    engine::Log::Warning("offline earnings x " + std::to_string(times) + " asked for with nothing on offer");
    return;
  }
  // Cleared before paying, so anything the payout triggers finds no offer left. The amount is
  // still there in offlineReward, which is separate from offer_.
  hasOffer_ = false;
  offer_ = {};
  OfflineEarnings::Collect(offlineReward, times);
}

void OfflineWindow::CloseWindow() {
  // An offer still in its delay is not taken by a group close. Offer relies on this: it has
  // already merged that amount, and paying it here would count it twice.
  if (!hasOpen) return;
  if (hasOffer_) {
    OnBtnClose();
  } else {
    CloseWithoutPaying();
  }
}

void OfflineWindow::CloseWithoutPaying() {
  WindowMgr::Instance().CloseWindow<OfflineWindow>();
}

// ---- creation, open and close -------------------------------------------------------------------

void OfflineWindow::InitCtrl() {
  btnCollect = FindControl<engine::Button>(this, "btn_collect");
  // Button and image sit on the same object, hence the same path.
  imgAd = FindControl<engine::Image>(this, "btn_collect");
  btnClose = FindControl<engine::Button>(this, "BtnClose");
  txtGet = FindControl<engine::Text>(this, "energy");
  txtAway = FindControl<engine::Text>(this, "AwayTime");
  if (engine::Button* button = btnCollect.Get()) button->onClick.AddListener([this] { OnBtnCollect(); });
  if (engine::Button* button = btnClose.Get()) button->onClick.AddListener([this] { OnBtnClose(); });
}

void OfflineWindow::OnPreOpen() {
  Util::SetText(txtGet.Get(), ToolMgr::GetCoinString(offlineReward));
  if (engine::Text* away = txtAway.Get()) {
    // An offer made without a measured absence (opened by name) has no time to tell.
    const bool known = hasOffer_ && offer_.awaySeconds > 0.0;
    away->gameObject()->SetActive(known);
    if (known) Util::SetText(away, AwayText(offer_.awaySeconds, offer_.countedSeconds));
  }
  // Sets the starting picture; later changes arrive through OnAdReadyChange.
  RefreshAdButton(AdMediator::Instance().IsReadyReward());
}

void OfflineWindow::InitMsg() {
  subscriptions.Add(SendType::AdReadyChange, BroadcastCallBack::Of<&OfflineWindow::OnAdReadyChange>(this));
}

void OfflineWindow::ClearMsg() {
  subscriptions.Clear();
}

void OfflineWindow::OnAdReadyChange(const Payload& objs) {
  // any_cast throws on an empty or differently typed value, so the payload is checked first.
  if (objs.empty() || objs[0].type() != typeid(bool)) {
    engine::Log::Error("AdReadyChange without its bool; the offline window keeps its collect button");
    return;
  }
  RefreshAdButton(std::any_cast<bool>(objs[0]));
}

// Changes the picture only; the grey button still takes taps, and OnBtnCollect turns them away.
void OfflineWindow::RefreshAdButton(bool adReady) {
  if (engine::Image* image = imgAd.Get())
    image->sprite = ObjectPool::GetSprite("Common", AdButtonSprite(adReady));
}
