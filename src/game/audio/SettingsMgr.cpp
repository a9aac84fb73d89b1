/*
 * Keeps the music and vibration switches in memory and in the local save. Init reads them,
 * subscribes to the change messages and then sends both values out, so other listeners such as
 * SoundMgr start from the stored state. Later changes arrive through the same handlers.
 */
#include "game/audio/SettingsMgr.h"

#include "engine/platform/Device.h"
#include "game/frame/Send.h"
#include "game/store/LocalSave.h"

void SettingsMgr::SetOpenMusic(bool value) {
  openMusic = value;
  LocalSave::SetBool(MUSIC_KEY, value);
}

void SettingsMgr::SetOpenVibration(bool value) {
  openVibration = value;
  LocalSave::SetBool(VIRATE_KEY, value);
}

void SettingsMgr::Init() {
  engine::Device::SetSleepTimeout(engine::Device::kNeverSleep);
  engine::Device::SetRunInBackground(true);
  // A key that was never stored reads as on.
  openMusic = LocalSave::GetBool(MUSIC_KEY, true);
  openVibration = LocalSave::GetBool(VIRATE_KEY, true);
  subscriptions.Add(SendType::VibrationStateChange,
                    BroadcastCallBack::Of<&SettingsMgr::OnVirateStateChange>(this));
  subscriptions.Add(SendType::MusicStateChange,
                    BroadcastCallBack::Of<&SettingsMgr::OnMusicStateChange>(this));
  // Registered first, so these two also write the switches (the defaults on a first run).
  Send::SendMsg(SendType::VibrationStateChange, Payload{openVibration});
  Send::SendMsg(SendType::MusicStateChange, Payload{openMusic});
}

void SettingsMgr::Clear() {
  subscriptions.Clear();
}

// A message without a value falls back to the current switch, which is then simply stored again.
void SettingsMgr::OnMusicStateChange(const Payload& _objs) {
  SetOpenMusic(PayloadAt<bool>(_objs, 0, openMusic));
}

void SettingsMgr::OnVirateStateChange(const Payload& _objs) {
  SetOpenVibration(PayloadAt<bool>(_objs, 0, openVibration));
}

void SettingsMgr::PlayVibrate(engine::HapticType pattern) {
  if (openVibration) engine::Haptics::Play(pattern);
}
