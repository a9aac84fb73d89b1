/*
 * Draws touch ripples and flying coins or diamonds above the interface. A press goes from the
 * event system through OnPointerDown to ShowClickEffect, which borrows a ripple from the shared
 * pool and schedules its return. Bursts go through Fly, which takes landed objects from this
 * window's own free lists before creating new ones; each object's arrival callback puts it back.
 * RegisterComponents has to run before a template that names these components is read.
 */
#include "game/screens/EffectWindow.h"

#include <algorithm>
#include <optional>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Template.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiRect.h"
#include "game/assets/LocalAssetMgr.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/ToolMgr.h"
#include "game/scene/AnimText.h"
#include "game/scene/CashEffectProxy.h"
#include "game/scene/CoinAnimProxy.h"
#include "game/scene/DiamondEffectProxy.h"
#include "game/scene/EnergyEffect.h"
#include "game/scene/Util.h"
#include "game/windows/UIRootTwoD.h"

namespace {

// Identifies the press listener by window and method, so that adding and removing agree on it; a
// lambda could not be compared. The method named here serves as identity, while the listener
// itself calls OnPointerDown.
engine::ListenerKey PressKey(const EffectWindow* window) {
  return engine::ListenerKey::Of<&EffectWindow::ShowClickEffect>(window);
}

void ReadAnimText(AnimText& text, const engine::TemplateFields& f) {
  // An AnimText is a Text first: its text fields are read as any Text's.
  if (const engine::ComponentRegistry::Entry* plain = engine::ComponentRegistry::Find("Text");
      plain && plain->reader) {
    plain->reader(text, f);
  }
  // Each current value is passed as the fallback for its field, here and in the readers below.
  text.animTime = f.GetFloat("animTime", text.animTime);
  text.skipNumLimit = f.GetInt("skipNumLimit", text.skipNumLimit);
  text.isCash = f.GetBool("isCash", text.isCash);
}

void ReadCoinAnimProxy(CoinAnimProxy& proxy, const engine::TemplateFields& f) {
  proxy.exploreTime = f.GetFloat("exploreTime", proxy.exploreTime);
  proxy.flyTime = f.GetFloat("flyTime", proxy.flyTime);
  proxy.radius = f.GetFloat("radius", proxy.radius);
}

void ReadFlyProxy(CashEffectProxy& proxy, const engine::TemplateFields& f) {
  proxy.maxTime = f.GetFloat("maxTime", proxy.maxTime);
}

}  // namespace

void EffectWindow::RegisterComponents() {
  using engine::ComponentRegistry;
  // The AnimText reader borrows the Text reader, so the interface components come first.
  engine::RegisterUiComponents();
  RegisterWindowType();
  ComponentRegistry::Register<AnimText>("AnimText", ReadAnimText);
  ComponentRegistry::Register<EnergyEffect>("EnergyEffect");
  ComponentRegistry::Register<CashEffectProxy>("CashEffectProxy", ReadFlyProxy);
  // The shared reader takes the base type, so a lambda passes the diamond proxy on to it.
  ComponentRegistry::Register<DiamondEffectProxy>(
      "DiamondEffectProxy",
      [](DiamondEffectProxy& p, const engine::TemplateFields& f) { ReadFlyProxy(p, f); });
  ComponentRegistry::Register<CoinAnimProxy>("CoinAnimProxy", ReadCoinAnimProxy);
}

EffectWindow* EffectWindow::Show() {
  EffectWindow* window = Instance();
  if (!window) return nullptr;
  // Opens the window directly, not through the window manager, and leaves an open one as it is.
  if (!window->hasOpen) window->DoOpen();
  return window;
}

void EffectWindow::InitCtrl() {
  // A main camera with another name is not taken, and worldCam then stays empty.
  if (engine::Camera* camera = engine::Camera::Main(); camera && camera->name() == "Main Camera")
    worldCam = camera;
  cashObj = LocalAssetMgr::Instance().Load_Prefab("FX/Coin");
  diamondObj = LocalAssetMgr::Instance().Load_Prefab("FX/Diamond");
}

void EffectWindow::InitMsg() {
  if (engine::EventSystem* events = engine::EventSystem::Current()) {
    // Removing first keeps a single listener even if this runs twice; otherwise one press would
    // make two ripples.
    events->onPointerDown.RemoveListener(PressKey(this));
    events->onPointerDown.AddListener([this](engine::Vec2 point) { OnPointerDown(point); }, PressKey(this));
  }
}

void EffectWindow::ClearMsg() {
  if (engine::EventSystem* events = engine::EventSystem::Current())
    events->onPointerDown.RemoveListener(PressKey(this));
}

void EffectWindow::OnDestroy() {
  ClearMsg();
}

void EffectWindow::OnPointerDown(engine::Vec2 screenPoint) {
  // The listener stays registered while the window is disabled, so presses are filtered here.
  if (isActiveAndEnabled()) ShowClickEffect(screenPoint);
}

void EffectWindow::ShowClickEffect(engine::Vec2 screenPoint) {
  const engine::Transform* parent = transform()->parent();
  const engine::Vec2 uiPoint =
      ToolMgr::WorldPositionToUiPosition(parent ? *parent : *transform(), screenPoint);
  engine::GameObject* ripple = ObjectPool::Instance().Get(kClickEffectPath, kClickEffectName, transform());
  if (!ripple) return;
  engine::Transform* rect = ripple->transform();
  // A pooled ripple may still carry the placement of its last use, so it is reset before the new
  // position is set. As last sibling it is drawn over the window's other children.
  rect->localPosition = {};
  rect->localRotation = 0.0f;
  rect->localScale = {1.0f, 1.0f, 1.0f};
  rect->anchoredPosition = uiPoint;
  rect->SetAsLastSibling();
  if (auto* particles = ripple->GetComponentInChildren<engine::ParticleSystem>()) particles->Play(true);
  ToolMgr::RecycleObj(ripple, kClickEffectTime);
}

void EffectWindow::ShowCoin(engine::Vec3 start, const std::function<void()>&, int count) {
  ShowCashFly(start, count);
}

void EffectWindow::ShowDiamond(engine::Vec3 start, const std::function<void()>&, int count) {
  ShowDiamonndFly(start, count);
}

void EffectWindow::ShowCashFly(engine::Vec3 start, int count) {
  Fly<CashEffectProxy>(cashObj, cashList, start, count);
}

void EffectWindow::ShowDiamonndFly(engine::Vec3 start, int count) {
  Fly<DiamondEffectProxy>(diamondObj, diamondList, start, count);
}

engine::Vec3 EffectWindow::FlyTarget() const {
  const std::optional<engine::Vec2> pivot = engine::UiRect::WorldPivot(*transform());
  // Without a pivot the flights head for the origin.
  return pivot ? engine::Vec3{pivot->x, pivot->y, 0.0f} : engine::Vec3{};
}

// Launches one burst on the system canvas. All its objects share start and target and differ in
// their delay; without a canvas nothing flies.
template <typename Proxy>
void EffectWindow::Fly(const engine::Template* prefab, std::vector<engine::Ref<engine::GameObject>>& freeList,
                       engine::Vec3 start, int count) {
  UIRootTwoD* root = UIRootTwoD::Instance();
  engine::Transform* canvas = root && root->systemCanvas ? root->systemCanvas->transform() : nullptr;
  if (!canvas) return;
  // A count of 0 still sends one object, and 40 sends 15.
  count = std::clamp(count, 1, kMaxFlyCount);
  const engine::Vec3 target = FlyTarget();
  const engine::Ref<EffectWindow> self = this;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* flyer = nullptr;
    // Takes the object that landed first. Entries whose object has since been destroyed give null
    // and are dropped until a live one turns up or the list is empty.
    while (!flyer && !freeList.empty()) {
      flyer = freeList.front().Get();
      freeList.erase(freeList.begin());
    }
    if (!flyer) {
      if (!prefab) {
        engine::Log::Error("EffectWindow: no template to fly from");
        return;
      }
      flyer = prefab->Instantiate(canvas);
      if (!flyer) return;
    }
    Proxy* proxy = Util::AddMissingComponent<Proxy>(flyer);
    // The list is a member of this window and is captured by reference, so the self check must
    // pass before it is touched.
    proxy->onArrive = [self, &freeList](engine::GameObject* landed) {
      if (self) freeList.emplace_back(landed);
    };
    flyer->transform()->SetParent(canvas);
    flyer->transform()->SetAsLastSibling();
    flyer->transform()->localScale = {1.0f, 1.0f, 1.0f};
    // The first object leaves at once and the third after 0.2 seconds; in a full burst of 15 the
    // last waits 1.4 seconds.
    proxy->StartFly(start, target, static_cast<float>(i) * kFlyInterval);
  }
}
