#pragma once

#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class Toggle;
}  // namespace engine

// The music and vibration switches. A flip is announced on the bus (the settings manager keeps
// it); the switches then show what the settings manager holds.
class SettingWindow : public BaseWindowWrapper<SettingWindow> {
 public:
  engine::Button* btnClose = nullptr;
  engine::Toggle* togVibrate = nullptr;
  engine::Toggle* togMusic = nullptr;

  void InitCtrl() override;
  // The controls answer only while the window is open.
  void InitMsg() override;
  void ClearMsg() override;

  void OnBtnClose();
  void OnMusicToggle(bool isOn);
  void OnVibrateToggle(bool isOn);
  // Both switches from SettingsMgr, without announcing anything.
  void RefreshToggles();
};
