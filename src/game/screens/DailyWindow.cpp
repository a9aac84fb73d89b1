#include "game/screens/DailyWindow.h"

#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/SendType.h"
#include "game/rewards/SignMgr.h"
#include "game/scene/Util.h"
#include "game/screens/DailyItem.h"
#include "game/services/AdMediator.h"

namespace {

void SetActive(engine::Component* control, bool active) {
  if (control) control->gameObject()->SetActive(active);
}

double SecondsToNextDay() {
  const engine::DateTime now = engine::Clock::Now();
  return static_cast<double>(now.Date().AddDays(1).SecondsSince(now));
}

}  // namespace

// ---- creation -----------------------------------------------------------------------------------

void DailyWindow::RegisterComponents() {
  RegisterWindowType();
  engine::ComponentRegistry::Register<DailyItem>("DailyItem");
}

void DailyWindow::InitCtrl() {
  FindControls();
  CreateItems();
  BindButtons();
}

void DailyWindow::FindControls() {
  btnAd = Util::GetChildControl<engine::Button>(this, "BtnClaimDouble");
  imgAd = Util::GetChildControl<engine::Image>(this, "BtnClaimDouble");
  btnClaim = Util::GetChildControl<engine::Button>(this, "BtnClaim");
  btnClose = Util::GetChildControl<engine::Button>(this, "BtnClose");
  txtTime = Util::GetChildControl<engine::Text>(this, "Tip/Time/TxtTime");
  goTip = Util::GetChildControl<engine::GameObject>(this, "Tip");
}

// Calendar days are numbered from 1; the rows are the children of "Reward" in order.
void DailyWindow::CreateItems() {
  giftItemList.clear();
  engine::GameObject* reward = Util::GetChildControl<engine::GameObject>(this, "Reward");
  if (!reward) return;
  engine::Transform* rows = reward->transform();
  for (int i = 0; i < rows->childCount(); ++i) {
    DailyItem* item = Util::AddMissingComponent<DailyItem>(rows->GetChild(i)->gameObject());
    item->Init(SignMgr::Instance().GetSignInfo(i + 1));
    giftItemList.push_back(item);
  }
}

void DailyWindow::BindButtons() {
  if (btnAd) btnAd->onClick.AddListener([this] { OnBtnAd(); });
  if (btnClaim) btnClaim->onClick.AddListener([this] { OnBtnClaim(); });
  if (btnClose) btnClose->onClick.AddListener([this] { OnBtnClose(); });
}

// ---- open and close -----------------------------------------------------------------------------

// The countdown is set before the window shows as well, so the opening animation never shows a
// stale time; it is set again once the animation is over.
void DailyWindow::OnPreOpen() {
  timer = 0.0f;
  RefreshDayStates();
  RefreshBtn();
  RefreshAdBtn(AdMediator::Instance().IsReadyReward());
  RefreshTime();
}

void DailyWindow::OnOpen() {
  RefreshTime();
}

void DailyWindow::InitMsg() {
  subscriptions.Add(SendType::SignStateChange, BroadcastCallBack::Of<&DailyWindow::OnSignStateChange>(this));
  subscriptions.Add(SendType::AdReadyChange, BroadcastCallBack::Of<&DailyWindow::OnAdReadyChange>(this));
}

void DailyWindow::ClearMsg() {
  subscriptions.Clear();
}

// A run can end with the window open; its handlers must not outlive it.
void DailyWindow::OnDestroy() {
  ClearMsg();
}

void DailyWindow::Update() {
  timer += engine::Time::DeltaTime();
  if (timer <= kTimeRefreshSeconds) return;
  timer = 0.0f;
  if (engine::Clock::Now().Date() != shownDate) RefreshDayStates();
  RefreshTime();
}

// The calendar's states are otherwise only refreshed when the game regains focus: a window opened
// on a new day, or left open over midnight, would still show yesterday's claim as the last one.
void DailyWindow::RefreshDayStates() {
  shownDate = engine::Clock::Now().Date();
  SignMgr::Instance().RefreshSignState();
  RefreshBtn();
}

// ---- display ------------------------------------------------------------------------------------

void DailyWindow::RefreshBtn() {
  const bool canSign = SignMgr::Instance().HasCanSign();
  SetActive(btnClaim, canSign);
  SetActive(btnAd, canSign);
  if (goTip) goTip->SetActive(!canSign);
}

void DailyWindow::RefreshAdBtn(bool isReady) {
  if (imgAd) imgAd->sprite = ObjectPool::GetSprite("Common", isReady ? "btn_02" : "btn_02_grey");
}

void DailyWindow::RefreshTime() {
  if (!goTip || !goTip->activeSelf()) return;
  Util::SetText(txtTime, ToolMgr::FormatTimeThree(SecondsToNextDay()));
}

// ---- buttons ------------------------------------------------------------------------------------

void DailyWindow::OnBtnClaim() {
  CloseWindow();
  SignMgr::Instance().TrySign(1);
}

void DailyWindow::OnBtnAd() {
  if (!AdMediator::Instance().IsReadyReward()) return;
  const engine::Ref<DailyWindow> self(this);
  AdMediator::Instance().ShowReward(ADType::Sign,
                                    [self] {
                                      if (DailyWindow* window = self.Get()) window->SuccessAd();
                                    },
                                    {});
}

void DailyWindow::SuccessAd() {
  CloseWindow();
  SignMgr::Instance().TrySign(2);
}

void DailyWindow::OnBtnClose() {
  CloseWindow();
}

// ---- messages -----------------------------------------------------------------------------------

// A tip that has just come up shows its countdown at once rather than on the next tick.
void DailyWindow::OnSignStateChange(const Payload&) {
  RefreshBtn();
  RefreshTime();
}

void DailyWindow::OnAdReadyChange(const Payload& objs) {
  RefreshAdBtn(PayloadAt<bool>(objs, 0, false));
}
