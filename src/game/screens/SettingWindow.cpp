/*
 * Shows two switches whose state belongs to the settings manager. InitCtrl finds the controls,
 * InitMsg attaches the handlers and ClearMsg takes them off again. A flip goes out as a message,
 * after which both switches are read back from the manager.
 */
#include "game/screens/SettingWindow.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SettingsMgr.h"
#include "game/frame/Send.h"
#include "game/scene/Util.h"

void SettingWindow::InitCtrl() {
  btnClose = Util::GetChildControl<engine::Button>(this, "Root/btnClose");
  togVibrate = Util::GetChildControl<engine::Toggle>(this, "Root/btnRoot/btnVibrate/imgChoose");
  togMusic = Util::GetChildControl<engine::Toggle>(this, "Root/btnRoot/btnMusic/imgChoose");
  if (!btnClose || !togVibrate || !togMusic) {
    engine::Log::Error("SettingWindow: the template lacks Root/btnClose or a switch under Root/btnRoot");
  }
  RefreshToggles();
}

void SettingWindow::RefreshToggles() {
  const SettingsMgr& settings = SettingsMgr::Instance();
  // Setting the value without notifying matters: the toggle handlers call this method, and a
  // notifying set could send a fresh message and call them again.
  if (togVibrate) togVibrate->SetIsOnWithoutNotify(settings.OpenVibration());
  if (togMusic) togMusic->SetIsOnWithoutNotify(settings.OpenMusic());
}

void SettingWindow::InitMsg() {
  if (btnClose) {
    // The key names this handler on this window, which lets ClearMsg remove exactly this listener
    // although a lambda cannot be compared.
    btnClose->onClick.AddListener([this] { OnBtnClose(); },
                                  engine::ListenerKey::Of<&SettingWindow::OnBtnClose>(this));
  }
  if (togMusic) {
    togMusic->onValueChanged.AddListener([this](bool on) { OnMusicToggle(on); },
                                         engine::ListenerKey::Of<&SettingWindow::OnMusicToggle>(this));
  }
  if (togVibrate) {
    togVibrate->onValueChanged.AddListener([this](bool on) { OnVibrateToggle(on); },
                                           engine::ListenerKey::Of<&SettingWindow::OnVibrateToggle>(this));
  }
}

void SettingWindow::ClearMsg() {
  // Each key must be built from the same method and object as in InitMsg, or the listener stays
  // attached.
  if (btnClose) btnClose->onClick.RemoveListener(engine::ListenerKey::Of<&SettingWindow::OnBtnClose>(this));
  if (togMusic) {
    togMusic->onValueChanged.RemoveListener(engine::ListenerKey::Of<&SettingWindow::OnMusicToggle>(this));
  }
  if (togVibrate) {
    togVibrate->onValueChanged.RemoveListener(engine::ListenerKey::Of<&SettingWindow::OnVibrateToggle>(this));
  }
}

void SettingWindow::OnBtnClose() {
  CloseWindow();
}

void SettingWindow::OnMusicToggle(bool isOn) {
  // Sent before the refresh, which would otherwise read the value from before the flip and turn
  // the switch back.
  Send::SendMsg(SendType::MusicStateChange, Payload{isOn});
  RefreshToggles();
}

void SettingWindow::OnVibrateToggle(bool isOn) {
  Send::SendMsg(SendType::VibrationStateChange, Payload{isOn});
  RefreshToggles();
}
