/*
 * Runs the life of a window: one-time creation, then repeated opening and closing with an optional
 * animation. DoOpen and DoClose guard themselves with hasOpen, call the hooks of the derived
 * window and start a tween chosen by WindowInfo. The tween's completion leads to FinishOpen or
 * OnClose; where no tween runs, the same hooks are called at once. Closing hides the window and
 * its mask, so both are reused on the next opening.
 */
#include "game/windows/BaseWindow.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/res/Template.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "game/assets/LocalAssetMgr.h"
#include "game/scene/Util.h"
#include "game/windows/WindowMgr.h"

namespace {

// Gives the class name without its namespace: "game::ShopWindow" becomes "ShopWindow". If
// demangling fails, the raw type name is used.
std::string DynamicClassName(const BaseWindow& window) {
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, so it has to be released with std::free.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(window).name(), nullptr, nullptr, &status), std::free);
  std::string full = status == 0 && demangled ? demangled.get() : typeid(window).name();
  const std::size_t colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace

WindowInfo* BaseWindow::windowInfo() {
  // The lookup is done once; later calls return the cached pointer, including a default component
  // added below.
  if (m_windowInfo) return m_windowInfo;
  m_windowInfo = GetComponent<WindowInfo>();
  if (!m_windowInfo) {
    engine::Log::Warning("window " + WindowName() + " has no WindowInfo; it opens with the defaults");
    m_windowInfo = gameObject()->AddComponent<WindowInfo>();
  }
  return m_windowInfo;
}

std::string BaseWindow::WindowName() const {
  return windowName_.empty() ? DynamicClassName(*this) : windowName_;
}

void BaseWindow::Awake() {
  Create();
}

void BaseWindow::Create() {
  if (created_) return;
  // Set before the steps run, so a call to Create from inside InitCtrl returns at once instead of
  // starting over.
  created_ = true;
  if (windowInfo()->closeOnEmpty && !emptyClose) AddEmptyClose();
  InitCtrl();
  // Comes after InitCtrl, so an InitCtrl override cannot count on canvasGroup being set.
  canvasGroup = Util::AddMissingComponent<engine::CanvasGroup>(gameObject());
}

engine::GameObject* BaseWindow::InstantiateUiPrefab(const char* name, engine::Transform* parent,
                                                    const char* instanceName) {
  const engine::Template* prefab = LocalAssetMgr::Instance().Load_UIPrefab(name);
  if (!prefab) return nullptr;
  engine::GameObject* instance = prefab->Instantiate(parent);
  if (!instance) return nullptr;
  instance->layer = gameObject()->layer;
  instance->SetName(instanceName);
  return instance;
}

void BaseWindow::AddEmptyClose() {
  engine::GameObject* button = InstantiateUiPrefab("WindowClose", transform(), "EmptyClose");
  if (!button) return;
  // The first sibling position keeps the button behind the window's own content.
  button->transform()->SetAsFirstSibling();
  emptyClose = button;
  engine::Button* control = button->GetComponentInChildren<engine::Button>(true);
  if (!control) {
    engine::Log::Error("WindowClose carries no button; " + WindowName() +
                       " cannot be closed by a tap outside");
    return;
  }
  control->onClick.RemoveAllListeners();
  // CloseWindow is virtual, so a tap outside also goes through a derived window's override.
  control->onClick.AddListener([this] { CloseWindow(); },
                               engine::ListenerKey::Of<&BaseWindow::CloseWindow>(this));
}

void BaseWindow::DoOpen() {
  if (hasOpen) return;
  // Does nothing if the window was already created; otherwise the hooks below would run without
  // their controls.
  Create();
  hasOpen = true;
  // Undoes what the last closing animation left behind, such as scale 0 or alpha 0, which would
  // keep the window invisible if the next opening animates something else.
  ResetForOpen();
  OnPreOpen();
  InitMsg();
  gameObject()->SetActive(true);
  PlayOpenAnim();
  AddMask();
}

void BaseWindow::ResetForOpen() {
  transform()->localPosition = windowInfo()->openPos;
  transform()->localScale = {1.0f, 1.0f, 1.0f};
  if (canvasGroup) canvasGroup->alpha = 1.0f;
}

void BaseWindow::StopTweens() {
  engine::Tweens::KillOnObject(gameObject(), false);
  tweener.Kill(false);
  tweener = engine::Tween{};
}

engine::Tween BaseWindow::TweenScale(float to, float seconds) {
  return engine::Tweens::Scale(transform(), to, seconds).SetUpdate(true);
}

engine::Tween BaseWindow::TweenAlpha(float to, float seconds) {
  engine::CanvasGroup* group = canvasGroup;
  // Without a group the caller gets an empty tween, which fails its IsActive check and so finishes
  // the opening or closing at once.
  if (!group) return {};
  engine::Tween fade = engine::Tweens::To([group] { return group->alpha; },
                                          [group](float a) { group->alpha = a; }, to, seconds);
  fade.SetTarget(group).SetUpdate(true);
  return fade;
}

void BaseWindow::PlayOpenAnim() {
  // Opening may interrupt a closing animation; stopping it first keeps two tweens from driving the
  // same property.
  StopTweens();
  WindowInfo* info = windowInfo();
  const float seconds = info->animTime;
  switch (info->animType) {
    case OpenAnimType::Position:
      // ResetForOpen has already put the window at openPos, so it is moved back to the starting
      // point before the tween.
      transform()->localPosition = info->defaultPos;
      tweener = engine::Tweens::LocalMove(transform(), info->openPos, seconds);
      tweener.SetEase(engine::Ease::Linear).SetUpdate(true);
      break;
    case OpenAnimType::Scale:
      transform()->localScale = {0.0f, 0.0f, 0.0f};
      tweener = TweenScale(1.0f, seconds);
      tweener.SetEase(engine::Ease::Linear);
      break;
    case OpenAnimType::Alpha:
      if (canvasGroup) canvasGroup->alpha = 0.0f;
      tweener = TweenAlpha(1.0f, seconds);
      tweener.SetEase(engine::Ease::Linear);
      break;
    case OpenAnimType::ScaleAndAlpha:
      transform()->localScale = {0.0f, 0.0f, 0.0f};
      if (canvasGroup) canvasGroup->alpha = 0.0f;
      tweener = TweenScale(1.0f, seconds);
      tweener.SetEase(engine::Ease::Linear);
      // Not stored: both tweens last the same number of seconds, and the completion of the scale
      // tween stands for the pair.
      TweenAlpha(1.0f, seconds);
      break;
    case OpenAnimType::Custom:
      OnOpen();
      engine::Log::Error("未实现");
      InitBtn();
      return;
    case OpenAnimType::None:
    default:
      OnOpen();
      InitBtn();
      return;
  }
  if (!tweener.IsActive()) {
    // No tween could be made (no application is stepping tweens): appear at once.
    FinishOpen();
    return;
  }
  // Buttons are bound when the tween completes, not while the window is still moving.
  tweener.OnComplete([this] { FinishOpen(); });
}

void BaseWindow::FinishOpen() {
  InitBtn();
  OnOpen();
}

void BaseWindow::AddMask() {
  if (!windowInfo()->mask) return;
  engine::Transform* canvas = transform()->parent();
  // The mask is made on the first opening that needs it and kept for later ones.
  if (!mask) {
    engine::GameObject* made = InstantiateUiPrefab("WindowMask", canvas, "Mask");
    if (!made) return;
    mask = made;
  }
  engine::Transform* maskTransform = mask->transform();
  // The mask is a sibling of the window, not a child, so it has to follow if the window now sits
  // under another parent.
  if (maskTransform->parent() != canvas) maskTransform->SetParent(canvas);
  // The mask takes the window's index and the window goes one above it: for a window at 3, the
  // mask is placed at 3 and the window at 4.
  maskTransform->SetSiblingIndex(transform()->GetSiblingIndex());
  transform()->SetSiblingIndex(maskTransform->GetSiblingIndex() + 1);
  mask->SetActive(true);
}

void BaseWindow::DoClose(bool needPlay) {
  if (!hasOpen) return;
  // Cleared before the hooks, so a DoClose called from within them returns at once.
  hasOpen = false;
  ClearMsg();
  OnPreClose();
  if (needPlay) {
    PlayCloseAnim();
  } else {
    OnClose();
  }
}

void BaseWindow::PlayCloseAnim() {
  StopTweens();
  WindowInfo* info = windowInfo();
  const float seconds = info->animTime;
  switch (info->closeAnimType) {
    case OpenAnimType::Position:
      // A position close starts from openPos even if the opening was cut short, while the scale
      // and alpha cases give just their target.
      transform()->localPosition = info->openPos;
      tweener = engine::Tweens::LocalMove(transform(), info->defaultPos, seconds);
      tweener.SetUpdate(true);
      break;
    case OpenAnimType::Scale:
      tweener = TweenScale(0.0f, seconds);
      break;
    case OpenAnimType::Alpha:
      tweener = TweenAlpha(0.0f, seconds);
      break;
    case OpenAnimType::ScaleAndAlpha:
      tweener = TweenScale(0.0f, seconds);
      TweenAlpha(0.0f, seconds);
      break;
    case OpenAnimType::Custom:
      OnClose();
      engine::Log::Error("未实现");
      return;
    case OpenAnimType::None:
    default:
      OnClose();
      return;
  }
  // With no running tween there is no completion to wait for, and the window would stay visible
  // without this call.
  if (!tweener.IsActive()) {
    OnClose();
    return;
  }
  tweener.OnComplete([this] { OnClose(); });
}

void BaseWindow::OnClose() {
  // The reference is empty for a window that never made a mask.
  if (engine::GameObject* m = mask.Get()) m->SetActive(false);
  gameObject()->SetActive(false);
}

void BaseWindow::CloseWindow() {
  // Closing is requested from the manager by name instead of calling DoClose here, so the name
  // must be the one the manager knows.
  WindowMgr::Instance().CloseWindow(WindowName());
}
