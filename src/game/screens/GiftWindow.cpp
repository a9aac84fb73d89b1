/*
 * Runs the gift window: it looks up its controls, makes a row for each child of "Reward", and
 * keeps the claim buttons, title and countdown in step with GiftMgr. Opening draws everything
 * once; after that, messages redraw the buttons and swap the current gift, while Update refreshes
 * the countdown. Handlers read their state again from GiftMgr, so currentData is just the last
 * gift taken from it. Both ways of claiming close the window first and then hand currentData to
 * GiftMgr, with 1 for a plain claim and 2 after a video.
 */
#include "game/screens/GiftWindow.h"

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
#include "game/rewards/GiftData.h"
#include "game/rewards/GiftMgr.h"
#include "game/scene/Util.h"
#include "game/screens/GiftItem.h"
#include "game/screens/MainWindow.h"
#include "game/services/AdMediator.h"

namespace {

// Switches the whole node of a control, not just the component; a control the template lacks is
// skipped.
void SetActive(engine::Component* control, bool active) {
  if (control) control->gameObject()->SetActive(active);
}

}  // namespace

// ---- creation -----------------------------------------------------------------------------------

void GiftWindow::RegisterComponents() {
  RegisterWindowType();
  engine::ComponentRegistry::Register<GiftItem>("GiftItem");
}

// The lookup comes first because BindButtons attaches listeners only to buttons already found.
void GiftWindow::InitCtrl() {
  FindControls();
  CreateItems();
  BindButtons();
}

void GiftWindow::FindControls() {
  btnAd = Util::GetChildControl<engine::Button>(this, "BtnClaimDouble");
  // Same node as btnAd: this is the button's own picture, which RefreshAdBtn swaps.
  imgAd = Util::GetChildControl<engine::Image>(this, "BtnClaimDouble");
  btnClaim = Util::GetChildControl<engine::Button>(this, "BtnClaim");
  btnClose = Util::GetChildControl<engine::Button>(this, "BtnClose");
  txtTime = Util::GetChildControl<engine::Text>(this, "Time/TxtTime");
  txtTittle = Util::GetChildControl<engine::Text>(this, "Title/Text");
  goTip = Util::GetChildControl<engine::GameObject>(this, "Tip");
  goTime = Util::GetChildControl<engine::GameObject>(this, "Time");
}

// Gift ids start at 0; the rows are the children of "Reward" in order.
void GiftWindow::CreateItems() {
  giftItemList.clear();
  engine::GameObject* reward = Util::GetChildControl<engine::GameObject>(this, "Reward");
  if (!reward) return;
  engine::Transform* rows = reward->transform();
  for (int i = 0; i < rows->childCount(); ++i) {
    GiftItem* item = Util::AddMissingComponent<GiftItem>(rows->GetChild(i)->gameObject());
    // The child index doubles as the gift id. Where GetGiftData gives null, Init logs it and fills
    // nothing in, yet the row still joins the list.
    item->Init(GiftMgr::Instance().GetGiftData(i));
    giftItemList.push_back(item);
  }
}

void GiftWindow::BindButtons() {
  if (btnAd) btnAd->onClick.AddListener([this] { OnBtnAd(); });
  if (btnClaim) btnClaim->onClick.AddListener([this] { OnBtnClaim(); });
  if (btnClose) btnClose->onClick.AddListener([this] { OnBtnClose(); });
}

// ---- open and close -----------------------------------------------------------------------------

void GiftWindow::OnPreOpen() {
  timer = 0.0f;
  RefreshBtn();
  // Must come before RefreshTime, which draws nothing while currentData is null.
  TakeCurrentGift();
  RefreshTime();
  RefreshAdBtn(AdMediator::Instance().IsReadyReward());
}

// A second InitMsg replaces what the first registered, so no callback is ever attached twice.
void GiftWindow::InitMsg() {
  subscriptions.Clear();
  subscriptions.Add(SendType::GiftStateChange, BroadcastCallBack::Of<&GiftWindow::OnGiftStateChange>(this));
  subscriptions.Add(SendType::AdReadyChange, BroadcastCallBack::Of<&GiftWindow::OnAdReadyChange>(this));
  subscriptions.Add(GiftMgr::Instance().CurrentIdChange.Subscribe([this](int id) { OnCurrentIdChange(id); }));
}

void GiftWindow::ClearMsg() {
  subscriptions.Clear();
}

// The first gift claim is what the group-upgrade step of the tutorial waits for.
void GiftWindow::OnClose() {
  BaseWindow::OnClose();
  if (MainWindow* main = MainWindow::Instance()) main->TryShowGroupUpgradeGuide();
}

// A run can end with the window open; its handlers must not outlive it.
void GiftWindow::OnDestroy() {
  ClearMsg();
}

void GiftWindow::Update() {
  if (!currentData) return;
  timer += engine::Time::DeltaTime();
  // The remainder is dropped, not carried over: with frames of 0.4 s the timer reads 0.4, 0.8,
  // 1.2, refreshes on the third frame and starts again from 0.
  if (timer <= kTimeRefreshSeconds) return;
  timer = 0.0f;
  RefreshTime();
}

// ---- display ------------------------------------------------------------------------------------

void GiftWindow::TakeCurrentGift() {
  currentData = GiftMgr::Instance().GetGiftData(GiftMgr::Instance().CurrentId());
  if (goTime) goTime->SetActive(currentData != nullptr);
}

// The tip and the two claim buttons exclude each other: either something can be collected or the
// tip is shown.
void GiftWindow::RefreshBtn() {
  const bool canCollect = GiftMgr::Instance().HasCollect();
  SetActive(btnClaim, canCollect);
  SetActive(btnAd, canCollect);
  if (goTip) goTip->SetActive(!canCollect);
  Util::SetText(txtTittle, canCollect ? "GIFT IS READY" : "PLAY FOR GIFTS");
}

void GiftWindow::RefreshAdBtn(bool isReady) {
  // Only the sprite changes; the button still takes taps, so OnBtnAd checks readiness itself.
  if (imgAd) imgAd->sprite = ObjectPool::GetSprite("Common", isReady ? "btn_02" : "btn_02_grey");
}

void GiftWindow::RefreshTime() {
  if (!currentData) return;
  Util::SetText(txtTime, ToolMgr::FormatTimeThree(currentData->GetLiftTime()));
}

// ---- buttons ------------------------------------------------------------------------------------

void GiftWindow::OnBtnClaim() {
  CloseWindow();
  GiftMgr::Instance().GetReward(currentData, 1);
}

void GiftWindow::OnBtnAd() {
  if (!AdMediator::Instance().IsReadyReward()) return;
  // The window may be destroyed while the video plays, so the callback holds a Ref and does
  // nothing if the window is gone.
  const engine::Ref<GiftWindow> self(this);
  AdMediator::Instance().ShowReward(ADType::Gift,
                                    [self] {
                                      if (GiftWindow* window = self.Get()) window->SuccessAd();
                                    },
                                    {});
}

void GiftWindow::SuccessAd() {
  CloseWindow();
  GiftMgr::Instance().GetReward(currentData, 2);
}

void GiftWindow::OnBtnClose() {
  CloseWindow();
}

// ---- messages -----------------------------------------------------------------------------------

void GiftWindow::OnGiftStateChange(const Payload&) {
  RefreshBtn();
}

void GiftWindow::OnAdReadyChange(const Payload& objs) {
  // A message without a value counts as not ready and greys the button.
  RefreshAdBtn(PayloadAt<bool>(objs, 0, false));
}

// The id passed in is ignored, as TakeCurrentGift asks GiftMgr. The timer keeps running, so the
// next periodic refresh may follow in under a second.
void GiftWindow::OnCurrentIdChange(int) {
  TakeCurrentGift();
  RefreshTime();
}
