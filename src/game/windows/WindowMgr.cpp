/*
 * Turns window names into live windows and keeps track of the open ones. Opening goes through
 * GetWindow, which on first use has InstantiateWin build the window hidden and parent it to its
 * layer, and then through DoOpen. Open windows are recorded twice, by name in openList and by
 * reference in OpenWindowList, and the two must be changed together. The back key and the
 * main-screen check read OpenWindowList, while IsOpen and group closing read openList.
 */
#include "game/windows/WindowMgr.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/MediationSdk.h"
#include "engine/res/Template.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"
#include "game/assets/LocalAssetMgr.h"
#include "game/services/AdManager.h"
#include "game/windows/UIRootTwoD.h"
#include "game/windows/WindowComponents.h"

namespace {
// The listener is a lambda, so this key is what identifies it; adding and removing must build it
// from the same method and manager.
const engine::ListenerKey BackKey(const WindowMgr* mgr) {
  return engine::ListenerKey::Of<&WindowMgr::CloseTopWindow>(mgr);
}
}  // namespace

WindowMgr::WindowMgr() {
  // Window templates name the framework's components, so they must be known before the first load.
  RegisterWindowFrameworkComponents();
  if (engine::Application* app = engine::Application::Current()) {
    engine::EventSystem::Install(*app).onBack.AddListener([this] { CloseTopWindow(); }, BackKey(this));
  }
}

WindowMgr::~WindowMgr() {
  // The listener captures this, so it must not outlive the manager; the event system may already
  // be gone by now.
  if (engine::EventSystem* events = engine::EventSystem::Current())
    events->onBack.RemoveListener(BackKey(this));
}

void WindowMgr::OpenWindow(const std::string& winName) {
  BaseWindow* window = GetWindow(winName);
  if (!window) {
    engine::Log::Error("open window fail window is null " + winName);
    return;
  }
  // Keeps a window from being entered in the lists twice.
  if (window->hasOpen) return;
  // Listed before DoOpen, so code that DoOpen runs already sees IsOpen return true; the entry in
  // OpenWindowList follows afterwards.
  openList.push_back(winName);
  window->transform()->SetAsLastSibling();
  window->DoOpen();
  OpenWindowList.emplace_back(window);
}

void WindowMgr::CloseWindow(const std::string& winName) {
  BaseWindow* window = GetWindow(winName);
  if (!window) {
    engine::Log::Error("open window fail window is null " + winName);
    return;
  }
  if (!window->hasOpen) return;
  std::erase(openList, winName);
  window->DoClose(true);
  std::erase(OpenWindowList, engine::Ref<BaseWindow>(window));
}

void WindowMgr::ForgetOpen(const std::string& winName, const BaseWindow* window) {
  std::erase(openList, winName);
  std::erase_if(OpenWindowList, [window](const engine::Ref<BaseWindow>& w) { return w.Get() == window; });
}

void WindowMgr::CloseGroupWindow(int group) {
  // Works on a copy because ForgetOpen erases from openList during the loop.
  const std::vector<std::string> names = openList;
  for (const std::string& name : names) {
    BaseWindow* window = GetWindow(name);
    if (!window || window->windowInfo()->group != group) continue;
    window->CloseWindow();
    ForgetOpen(name, window);
  }
}

BaseWindow* WindowMgr::GetWindow(const std::string& name) {
  if (auto found = allList.find(name); found != allList.end()) return found->second.Get();
  BaseWindow* window = InstantiateWin(name);
  // The entry is added only after InstantiateWin returns, so the name is not yet in allList while
  // the window's Create runs.
  allList.emplace(name, window);
  return window;
}

BaseWindow* WindowMgr::InstantiateWin(const std::string& winName) {
  const engine::Template* prefab = LocalAssetMgr::Instance().Load_UI(winName);
  if (!prefab) {
    engine::Log::Error("无法获得窗口" + winName + "资源！");
    return nullptr;
  }
  engine::GameObject* instance = prefab->Instantiate();
  if (!instance) return nullptr;
  instance->SetName("Win_" + winName);
  // Hidden before Create and parenting, so nothing shows until the window is opened.
  instance->SetActive(false);
  BaseWindow* window = instance->GetComponent<BaseWindow>();
  if (!window) {
    engine::Log::Error("预制上没有挂对应的脚本:" + winName);
    // Nothing can ever show this instance; the failure is remembered by name instead.
    engine::Destroy(instance);
    return nullptr;
  }
  // The name is set before Create, so it is available there; parenting comes last and takes the
  // layer from windowInfo.
  window->SetWindowName(winName);
  window->Create();
  WinSetParent(window);
  return window;
}

void WindowMgr::WinSetParent(BaseWindow* window) {
  if (!window) return;
  UIRootTwoD* root = UIRootTwoD::Instance();
  // Without a scene there is no root, and the window keeps the parent it has.
  if (!root) return;
  root->SortWindow(window->transform(), window->windowInfo()->windowType);
}

// Entries whose window is gone are skipped, and an empty list counts as being on the main window.
// Groups -1 and -1 give true; adding a pop-up of group 0 gives false.
bool WindowMgr::IsOnMainWindow() const {
  return std::none_of(OpenWindowList.begin(), OpenWindowList.end(), [](const engine::Ref<BaseWindow>& w) {
    BaseWindow* window = w.Get();
    return window && window->windowInfo()->group >= 0;
  });
}

bool WindowMgr::IsOpen(const std::string& winName) const {
  return std::find(openList.begin(), openList.end(), winName) != openList.end();
}

bool WindowMgr::CloseTopWindow() {
  // A full-screen advertisement lies above every window, so the key is its own; and a reward just
  // earned must reach the window it was watched for before that window may go.
  if (engine::MediationSdk::HasCurrent() && engine::MediationSdk::Current().HandleBack()) return false;
  if (AdManager::HasInstance() && AdManager::Instance().IsRewardOnItsWay()) {
    engine::Log::Info("the back key waits for the reward of the video just watched");
    return false;
  }
  // Walks from the newest window back, passing over permanent screens: with groups -1, 0, -1 open
  // in that order, the middle one closes. Returning right after CloseWindow matters, since closing
  // may change the list and invalidate the iterator.
  for (auto it = OpenWindowList.rbegin(); it != OpenWindowList.rend(); ++it) {
    BaseWindow* window = it->Get();
    if (!window || window->windowInfo()->group < 0) continue;
    window->CloseWindow();
    return true;
  }
  return false;
}
