/*
 * Runs one boost offer from opening to payout. Open reads the stored count for the kind, fills the
 * texts and picks the ad type, then shows the window; while it is up, a timer keeps the watch
 * button's look in step with the ad mediator. A tap leads to SuccessAd either directly, for a free
 * offer, or through the video's callback. The count held in adCount decides between the two, so
 * Open has to set it before the buttons are used.
 */
#include "game/screens/RewardWindow.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardMgr.h"
#include "game/rewards/StoredKey.h"
#include "game/scene/Util.h"
#include "game/services/AdMediator.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefLanguage.h"
#include "game/windows/WindowMgr.h"

namespace {

// The amount is the income rate times the 300 seconds of the offer: a rate of 20 gives 6000, which
// is then written in the coin format.
std::string EnergyDescription() {
  const std::string gold = ToolMgr::GetCoinString(PersonMgr::Instance().Ips() * RewardWindow::kEnergySeconds);
  const std::string pattern = RefLanguage::GetValue("Get {0} for watching ads");
  // If the parameter cannot be filled in, the unfilled pattern is shown instead of an empty line.
  return RefLanguage::GetValueParam(pattern.c_str(), {gold}).value_or(pattern);
}

}  // namespace

int RewardWindow::AdCount(RewardType type) {
  // Each kind has its own key, built from its enum name. A kind that was never stored reads as 0,
  // which is what makes its first offer free.
  return LocalDataBuffer::GetInt(FillKey(AdCountKey, EnumName(type)), 0);
}

void RewardWindow::SetAdCount(RewardType type, int value) {
  LocalDataBuffer::SetInt(FillKey(AdCountKey, EnumName(type)), value);
}

// ---- creation -----------------------------------------------------------------------------------

void RewardWindow::InitCtrl() {
  FindControls();
  if (btnAd) btnAd->onClick.AddListener([this] { OnBtnAd(); });
  if (btnClose) btnClose->onClick.AddListener([this] { OnBtnClose(); });
}

void RewardWindow::FindControls() {
  btnAd = Util::GetChildControl<engine::Button>(this, "btn_watch");
  imgBtn = Util::GetChildControl<engine::Image>(this, "btn_watch");
  goFree = Util::GetChildControl<engine::GameObject>(this, "btn_watch/Free");
  btnClose = Util::GetChildControl<engine::Button>(this, "BtnClose");
  imgIcon = Util::GetChildControl<engine::Image>(this, "icn");
  txtTittle = Util::GetChildControl<engine::Text>(this, "Title/Text");
  txtDes = Util::GetChildControl<engine::Text>(this, "txtDes");
  if (!btnAd || !goFree || !btnClose || !imgIcon || !txtTittle || !txtDes) {
    engine::Log::Error(
        "RewardWindow: the template lacks btn_watch, btn_watch/Free, BtnClose, icn, Title/Text or txtDes");
  }
}

// ---- open ---------------------------------------------------------------------------------------

void RewardWindow::Open(RewardType type) {
  rewardType = type;
  adCount = AdCount(type);
  // At count 0 the close button is hidden and the free mark shown; from count 1 on it is the other
  // way round. Both are set on each opening because the same window serves all three kinds.
  if (btnClose) btnClose->gameObject()->SetActive(adCount > 0);
  if (goFree) goFree->SetActive(adCount == 0);
  FillOffer();
  // Shown right away, not only at the next once-a-second refresh.
  timer = 0.0f;
  // Needs the adCount set above, since a free offer is drawn as available whatever the ads' state.
  RefreshBtn();
  WindowMgr::Instance().OpenWindow<RewardWindow>();
}

// Besides the visible parts this sets adType, which OnBtnAd later hands to the mediator, so the
// video asked for matches the offer on screen.
bool RewardWindow::FillOffer() {
  const char* icon = nullptr;
  const char* title = nullptr;
  std::string description;
  switch (rewardType) {
    case RewardType::AddEnergy:
      icon = "Bonus_2B";
      title = "ENERGY";
      description = EnergyDescription();
      adType = ADType::AddEnergy;
      break;
    case RewardType::AutoClick:
      icon = "Bonus_1B";
      title = "AUTO CLICK";
      description = "Energy button is automatically pressed for 1 min";
      adType = ADType::AutoClick;
      break;
    case RewardType::DoubleEnergy:
      icon = "Bonus_3B";
      title = "ENERGY X2";
      description = "Double energy increase for\n 2 min";
      adType = ADType::DoubleEnergy;
      break;
    default:
      engine::Log::Error("not add " + EnumName(rewardType));
      // Returns before any control is touched, so the icon and title pointers are never used while
      // null.
      return false;
  }
  if (imgIcon) imgIcon->sprite = ObjectPool::GetSprite("Common", icon);
  Util::SetText(txtTittle, title);
  Util::SetText(txtDes, description);
  return true;
}

// ---- every frame --------------------------------------------------------------------------------

void RewardWindow::Update() {
  timer += engine::Time::DeltaTime();
  // Time is summed over frames and restarted from zero, so a refresh comes on the first frame past
  // one second and not on every frame.
  if (timer <= kRefreshSeconds) return;
  timer = 0.0f;
  RefreshBtn();
}

void RewardWindow::RefreshBtn() {
  // The free case is tested first, so the mediator is not asked when no video is needed.
  const bool available = adCount == 0 || AdMediator::Instance().IsReadyReward();
  if (imgBtn) imgBtn->sprite = ObjectPool::GetSprite("Common", available ? "btn_02" : "btn_02_grey");
}

// ---- buttons ------------------------------------------------------------------------------------

void RewardWindow::OnBtnAd() {
  // Taps count only while the window is marked open; together with the raised adCount this keeps a
  // free gift from being taken twice.
  if (!hasOpen) return;
  if (adCount == 0) {
    SuccessAd();
    return;
  }
  if (!AdMediator::Instance().IsReadyReward()) return;
  // The callback may run after this window is gone, so it holds a Ref and checks it instead of
  // capturing this.
  const engine::Ref<RewardWindow> self(this);
  AdMediator::Instance().ShowReward(adType,
                                    [self] {
                                      if (RewardWindow* window = self.Get()) window->SuccessAd();
                                    },
                                    {});
}

void RewardWindow::SuccessAd() {
  // The field follows the store, so a second tap while the window closes is no longer free.
  adCount += 1;
  // Counted before the grant, and for the free gift as well: a first offer moves the stored value
  // from 0 to 1, and the next opening asks for a video.
  SetAdCount(rewardType, adCount);
  RewardMgr& rewards = RewardMgr::Instance();
  // The unit of the amount depends on the kind: seconds of income for energy (300), minutes for
  // auto click (1) and double energy (2).
  switch (rewardType) {
    case RewardType::AddEnergy:
      if (RewardData* data = rewards.GetRewardData(RewardType::AddEnergy)) data->AddReward(kEnergySeconds);
      break;
    case RewardType::AutoClick:
      if (RewardData* data = rewards.GetRewardData(RewardType::AutoClick)) data->AddReward(kAutoClickMinutes);
      break;
    case RewardType::DoubleEnergy:
      if (RewardData* data = rewards.GetRewardData(RewardType::DoubleEnergy))
        data->AddReward(kDoubleEnergyMinutes);
      break;
    default:
      engine::Log::Error("not add " + EnumName(rewardType));
      break;
  }
  WindowMgr::Instance().CloseWindow<RewardWindow>();
}

void RewardWindow::OnBtnClose() {
  WindowMgr::Instance().CloseWindow<RewardWindow>();
}
