#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/frame/ClassName.h"
#include "game/frame/Singleton.h"
#include "game/windows/BaseWindow.h"

// Loads every window the first time it is named and keeps it for the whole run, opens and closes
// windows and remembers which are open. A window of class X comes from the template "ui/Win_X" and
// answers to the name X.
class WindowMgr : public Singleton<WindowMgr> {
 public:
  // Every window asked for so far. A failed load stays in as null, so it is not tried again.
  std::map<std::string, engine::Ref<BaseWindow>> allList;
  // The open windows, in the order they were opened.
  std::vector<std::string> openList;
  std::vector<engine::Ref<BaseWindow>> OpenWindowList;

  template <typename T>
  void OpenWindow() {
    OpenWindow(ClassName<T>());
  }
  template <typename T>
  void CloseWindow() {
    CloseWindow(ClassName<T>());
  }
  void OpenWindow(const std::string& winName);
  void CloseWindow(const std::string& winName);
  // Closes every open window of that group (0: every ordinary pop-up).
  void CloseGroupWindow(int group);
  // The loaded window, loading it hidden first if needed; null when it cannot be loaded.
  BaseWindow* GetWindow(const std::string& name);
  BaseWindow* InstantiateWin(const std::string& winName);
  void WinSetParent(BaseWindow* window);
  // True while only permanent screens (negative group) are open.
  bool IsOnMainWindow() const;

  bool IsOpen(const std::string& winName) const;
  // The back key (Escape): closes the pop-up opened last, if any is open. Returns whether one
  // closed.
  bool CloseTopWindow();

  ~WindowMgr();

 private:
  friend class Singleton<WindowMgr>;
  WindowMgr();
  void ForgetOpen(const std::string& winName, const BaseWindow* window);
};
