/*
 * Gives windows their place in the interface by holding one canvas per layer and parenting each
 * window under the canvas of its type. Instance() reuses the remembered root, then one found in
 * the scene, and creates one only as a last step. BindCanvases fills just the empty fields, so
 * Instance, Awake and SortWindow can each call it in whatever order they happen to run.
 */
#include "game/windows/UIRootTwoD.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRoot.h"
#include "game/scene/IpadFit.h"
#include "game/scene/Util.h"

UIRootTwoD* UIRootTwoD::Instance() {
  if (UIRootTwoD* root = instance_.Get()) return root;
  engine::Scene* scene = engine::Scene::Active();
  if (!scene) return nullptr;
  if (UIRootTwoD* placed = scene->FindObjectOfType<UIRootTwoD>()) {
    instance_ = placed;
    return placed;
  }
  engine::GameObject* host = engine::GameObject::Create(kObjectName);
  auto* root = host->AddComponent<UIRootTwoD>();
  instance_ = root;
  // Its Awake may wait for a template being built; the layers are needed now.
  root->BindCanvases();
  return root;
}

void UIRootTwoD::Awake() {
  // A second root destroys its whole game object, not just this component, and leaves instance_ on
  // the first. A root that Instance() already recorded passes, since the pointers match.
  if (instance_ && instance_.Get() != this) {
    engine::Log::Warning(" UIRoot2D Already Awaked !!! ");
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  gameObject()->dontDestroyOnLoad = true;
  BindCanvases();
}

void UIRootTwoD::BindCanvases() {
  if (!normalCanvas) normalCanvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::Normal);
  if (!modalCanvas) modalCanvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::Modal);
  if (!tipCanvas) tipCanvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::Tips);
  if (!systemCanvas) systemCanvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::System);
  // Each layer is a root of the interface: on a tablet-shaped screen it scales with the height.
  for (engine::Canvas* canvas : {normalCanvas, modalCanvas, tipCanvas, systemCanvas}) {
    if (canvas) Util::AddMissingComponent<IpadFit>(canvas->gameObject());
  }
}

engine::Canvas* UIRootTwoD::CanvasOf(WindowType winType) const {
  switch (winType) {
    case WindowType::Normal:
      return normalCanvas;
    case WindowType::Modal:
      return modalCanvas;
    case WindowType::Tips:
      return tipCanvas;
    case WindowType::System:
      return systemCanvas;
  }
  // Reached only by a value cast from outside the enum; SortWindow then leaves the window where it
  // is.
  return nullptr;
}

void UIRootTwoD::SortWindow(engine::Transform* winTransform, WindowType winType) {
  // Bound here as well because a root that Instance() found in the scene may not have run its
  // Awake yet.
  BindCanvases();
  engine::Canvas* canvas = CanvasOf(winType);
  if (!winTransform || !canvas) return;
  winTransform->SetParent(canvas->transform(), false);
}
