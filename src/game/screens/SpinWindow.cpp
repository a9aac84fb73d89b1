#include "game/screens/SpinWindow.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/TemplateFields.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/SendType.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardMgr.h"
#include "game/scene/Util.h"
#include "game/screens/ItemWindow.h"
#include "game/services/AdMediator.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/LocalDataBufferDriver.h"
#include "game/tables/RefLanguage.h"
#include "game/tables/RefSpin.h"
#include "game/windows/WindowMgr.h"

namespace {

// A curve field is a list of keys: { "time": t, "value": v, "inTangent": a, "outTangent": b }, the
// tangents optional. A curve that cannot describe a 0..1 progress keeps the built-in one.
void ReadCurve(const engine::TemplateFields& fields, const char* name, engine::AnimationCurve& curve) {
  if (!fields.Has(name)) return;
  std::vector<engine::CurveKey> keys;
  for (const engine::TemplateFields& key : fields.GetObjectList(name)) {
    keys.push_back(
        {key.GetFloat("time"), key.GetFloat("value"), key.GetFloat("inTangent"), key.GetFloat("outTangent")});
  }
  if (keys.size() < 2) {
    fields.LogError(std::string(name) + " needs at least two keys; the built-in ease is used");
    return;
  }
  curve = engine::AnimationCurve(std::move(keys), engine::CurveInterpolation::Smooth);
}

std::string SpinCountText(float value) {
  const std::string pattern = RefLanguage::GetValue("SPIN x{0}");
  const std::string count = std::to_string(static_cast<int>(value));
  return RefLanguage::GetValueParam(pattern.c_str(), {count}).value_or(pattern);
}

}  // namespace

void SpinWindow::RegisterComponents() {
  engine::ComponentRegistry::Register<SpinWindow>(
      "SpinWindow", [](SpinWindow& window, const engine::TemplateFields& fields) {
        ReadCurve(fields, "Curve", window.Curve);
        ReadCurve(fields, "ReduceCurve", window.ReduceCurve);
      });
  ItemWindow::RegisterWindowType();
}

float SpinWindow::EndAngleOf(int index) {
  return -kSegmentDegrees * static_cast<float>(index) - 360.0f * kFullTurns;
}

float SpinWindow::WheelAngle() const {
  if (!rectPointer) return 0.0f;
  float angle = std::fmod(rectPointer->localRotation, 360.0f);
  if (angle < 0.0f) angle += 360.0f;
  // -0.0 and a remainder that rounds up to 360 both read as 0.
  return angle >= 360.0f || angle == 0.0f ? 0.0f : angle;
}

// ---- creation -----------------------------------------------------------------------------------

void SpinWindow::InitCtrl() {
  FindControls();
  BindButtons();
  spinData = RewardMgr::Instance().GetRewardData(RewardType::Spin);
  ShowPrizesOnWheel();
}

void SpinWindow::FindControls() {
  btnClose = Util::GetChildControl<engine::Button>(this, "BtnClose");
  btnAd = Util::GetChildControl<engine::Button>(this, "btn_spinfree");
  imgAd = Util::GetChildControl<engine::Image>(this, "btn_spinfree");
  btnSpin = Util::GetChildControl<engine::Button>(this, "btn_spin");
  txtSpinCount = Util::GetChildControl<engine::Text>(this, "btn_spin/Text");
  rectPointer = Util::GetChildControl<engine::Transform>(this, "spin");
  if (!btnClose || !btnAd || !btnSpin || !txtSpinCount || !rectPointer) {
    engine::Log::Error(
        "SpinWindow: the template lacks BtnClose, btn_spinfree, btn_spin, btn_spin/Text or spin");
  }
}

void SpinWindow::BindButtons() {
  if (btnClose) btnClose->onClick.AddListener([this] { OnBtnClose(); });
  if (btnAd) btnAd->onClick.AddListener([this] { OnBtnAd(); });
  if (btnSpin) btnSpin->onClick.AddListener([this] { OnBtnSpin(); });
}

// The segments carry the prizes of the table, so the wheel always shows what it pays: slot k under
// the wheel ("spin/Slot{k}") gets record k's icon and amount.
void SpinWindow::ShowPrizesOnWheel() {
  for (int index = 0; index < RewardCount; ++index) {
    const std::string slot = "spin/Slot" + std::to_string(index);
    const RefSpin* prize = RefSpin::GetRef(index);
    if (!prize) continue;
    if (auto* icon = Util::GetChildControl<engine::Image>(this, slot + "/icn"))
      icon->sprite = ObjectPool::GetSprite("Common", prize->ImgName);
    if (auto* amount = Util::GetChildControl<engine::Text>(this, slot + "/txtValue")) {
      const std::string unit = prize->Unit.empty() ? "" : " " + RefLanguage::GetValue(prize->Unit);
      Util::SetText(amount, std::to_string(prize->Value) + unit);
    }
  }
}

// ---- open and close -----------------------------------------------------------------------------

void SpinWindow::OnPreOpen() {
  OnSpinCountChange(spinData ? spinData->RewardValue() : 0.0f);
  RefreshAdBtn(AdMediator::Instance().IsReadyReward());
  // A turn that is still running (the window was closed from outside meanwhile) keeps its claim on
  // the wheel: it ends on the prize window, and no second turn may start over it.
  isSpinning = spinSequence.IsActive();
  SetCloseShown(!isSpinning);
}

// A second InitMsg replaces what the first registered, so no callback is ever attached twice.
void SpinWindow::InitMsg() {
  subscriptions.Clear();
  subscriptions.Add(SendType::AdReadyChange, BroadcastCallBack::Of<&SpinWindow::OnAdReadyChange>(this));
  if (spinData)
    subscriptions.Add(
        spinData->RewardValueChange.Subscribe([this](float value) { OnSpinCountChange(value); }));
  subscriptions.Add(RewardMgr::Instance().FreeSpinLeftTimeChange.Subscribe(
      [this](double time) { OnSpinTimeChange(time); }));
}

void SpinWindow::ClearMsg() {
  subscriptions.Clear();
}

// A run can end with the window open; its handlers must not outlive it.
void SpinWindow::OnDestroy() {
  ClearMsg();
}

// ---- the turn -----------------------------------------------------------------------------------

void SpinWindow::OnBtnSpin() {
  StartSpin();
}

void SpinWindow::StartSpin() {
  if (isSpinning || !spinData || !spinData->IsReward()) return;
  isSpinning = true;
  resultIndex = engine::Random::Range(0, RewardCount);
  // The spin is spent here, so the prize it buys is the player's from here on, whatever happens to
  // the run before the prize window is claimed.
  spinData->UseReward(1);
  ItemWindow::StorePendingPrize(resultIndex);
  SetCloseShown(false);
  endAngle = EndAngleOf(resultIndex);
  PlaySpin(WheelAngle());
}

void SpinWindow::PlaySpin(float startAngle) {
  currentAngle = startAngle;
  const auto get = [this] { return currentAngle; };
  const auto set = [this](float angle) { currentAngle = angle; };
  engine::Tween windUp = engine::Tweens::To(get, set, startAngle - CacheAngle, CacheTime);
  windUp.SetEase(Curve);
  engine::Tween fast = engine::Tweens::To(get, set, endAngle + CacheAngle, (CacheAngle - endAngle) / Speed);
  fast.SetEase(engine::Ease::Linear);
  engine::Tween slowDown = engine::Tweens::To(get, set, endAngle, CacheTime);
  slowDown.SetEase(ReduceCurve);
  spinSequence = engine::Tweens::Sequence();
  spinSequence.Append(windUp).Append(fast).Append(slowDown).AppendInterval(kRestSeconds);
  // Tied to the wheel rather than the window, so closing the window does not cut the turn short.
  spinSequence.SetTarget(rectPointer).OnUpdate([this] { SetWheelRotation(currentAngle); }).OnComplete([this] {
    OnSpinComplete();
  });
}

void SpinWindow::OnSpinComplete() {
  // The prize window may open this window again on its way out; the turn has to be over by then.
  WindowMgr::Instance().CloseWindow<SpinWindow>();
  SetWheelRotation(endAngle);
  SetCloseShown(true);
  isSpinning = false;
  spinSequence = engine::Sequence{};
  const RefSpin* prize = RefSpin::GetRef(resultIndex);
  if (!prize) {
    // A wheel without that prize in its table: the spin is given back rather than lost.
    engine::Log::Error("SpinWindow: no prize " + std::to_string(resultIndex) + "; the spin is given back");
    GiveSpinBack();
    WindowMgr::Instance().OpenWindow<SpinWindow>();
    return;
  }
  if (ItemWindow* window = ItemWindow::Instance()) {
    window->Open(*prize);
  } else {
    engine::Log::Error("SpinWindow: no prize window; the spin is given back");
    GiveSpinBack();
  }
}

void SpinWindow::GiveSpinBack() {
  LocalDataBuffer::SetInt(ItemWindow::PendingPrizeKey, ItemWindow::kNoPrize);
  if (spinData) spinData->AddReward(1);
  LocalDataBufferDriver::SaveNow();
}

void SpinWindow::SetWheelRotation(float degrees) {
  if (rectPointer) rectPointer->localRotation = degrees;
}

void SpinWindow::SetCloseShown(bool shown) {
  if (btnClose) btnClose->gameObject()->SetActive(shown);
}

// ---- a spin for a video -------------------------------------------------------------------------

void SpinWindow::OnBtnAd() {
  if (!AdMediator::Instance().IsReadyReward()) return;
  const engine::Ref<SpinWindow> self(this);
  AdMediator::Instance().ShowReward(ADType::FreeSpin,
                                    [self] {
                                      if (SpinWindow* window = self.Get()) window->SuccessAd();
                                    },
                                    {});
}

void SpinWindow::SuccessAd() {
  if (spinData) spinData->AddReward(1);
}

void SpinWindow::OnBtnClose() {
  WindowMgr::Instance().CloseWindow<SpinWindow>();
}

// ---- display ------------------------------------------------------------------------------------

void SpinWindow::OnSpinCountChange(float value) {
  if (value > 0.0f) {
    Util::SetText(txtSpinCount, SpinCountText(value));
  } else {
    Util::SetText(txtSpinCount, ToolMgr::FormatTimeThree(RewardMgr::Instance().GetFreeSpinLeftTime()));
  }
}

void SpinWindow::OnSpinTimeChange(double time) {
  Util::SetText(txtSpinCount, ToolMgr::FormatTimeThree(time));
}

void SpinWindow::RefreshAdBtn(bool isReady) {
  if (imgAd) imgAd->sprite = ObjectPool::GetSprite("Common", isReady ? "btn_02" : "btn_02_grey");
}

void SpinWindow::OnAdReadyChange(const Payload& objs) {
  RefreshAdBtn(PayloadAt<bool>(objs, 0, false));
}
