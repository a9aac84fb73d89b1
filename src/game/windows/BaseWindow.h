#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "game/windows/WindowInfo.h"

// Base of every screen. A window is made hidden once, opened and closed any number of times, and
// never destroyed. Hook order on the first open: (creation) InitCtrl, then OnPreOpen, InitMsg,
// activation, opening animation, mask, and once the animation is over InitBtn and OnOpen.
// On every close: ClearMsg, OnPreClose, closing animation, OnClose.
class BaseWindow : public engine::Component {
 public:
  // The close-on-empty button behind the content and the dimming mask behind the window, each made
  // at most once.
  engine::Ref<engine::GameObject> emptyClose;
  engine::Ref<engine::GameObject> mask;
  // Set at the start of opening, cleared at the start of closing.
  bool hasOpen = false;
  // The current opening or closing tween.
  engine::Tween tweener;
  engine::CanvasGroup* canvasGroup = nullptr;

  // The WindowInfo of this window; a template without one gets a default one (logged).
  WindowInfo* windowInfo();
  // The name the window manager knows this window by: the name it was loaded under, else the class.
  std::string WindowName() const;
  void SetWindowName(std::string name) { windowName_ = std::move(name); }

  void DoOpen();
  void DoClose(bool needPlay);

  // The creation steps (close-on-empty button, InitCtrl, opacity group). Runs once, however often
  // it is asked for: the window manager asks right after making the window, Awake asks too.
  void Create();
  void Awake() override;

  virtual void InitCtrl() {}
  virtual void OnPreOpen() {}
  virtual void OnOpen() {}
  virtual void OnPreClose() {}
  // Hides the window and its mask. An override must call this too.
  virtual void OnClose();
  virtual void InitMsg() {}
  virtual void ClearMsg() {}
  virtual void InitBtn() {}
  virtual void CloseWindow();

 private:
  void ResetForOpen();
  void StopTweens();
  void PlayOpenAnim();
  void PlayCloseAnim();
  void FinishOpen();
  void AddMask();
  void AddEmptyClose();
  engine::GameObject* InstantiateUiPrefab(const char* name, engine::Transform* parent,
                                          const char* instanceName);
  engine::Tween TweenScale(float to, float seconds);
  engine::Tween TweenAlpha(float to, float seconds);

  WindowInfo* m_windowInfo = nullptr;
  std::string windowName_;
  bool created_ = false;
};
