#pragma once

#include <string>

#include "engine/platform/Haptics.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/Singleton.h"

// The player's music and vibration switches. Both are on until switched off and are stored the
// moment they change; the settings window announces a change on the bus and this manager keeps it.
// It also keeps the screen awake and the game running in the background.
class SettingsMgr : public Singleton<SettingsMgr> {
 public:
  const std::string MUSIC_KEY = "OpenMusic";
  bool openMusic = true;
  bool openVibration = true;
  const std::string VIRATE_KEY = "OpenVirate";

  bool OpenMusic() const { return openMusic; }
  void SetOpenMusic(bool value);
  bool OpenVibration() const { return openVibration; }
  void SetOpenVibration(bool value);

  void Init();
  void Clear();
  void OnMusicStateChange(const Payload& _objs);
  void OnVirateStateChange(const Payload& _objs);
  // Plays the haptic pattern while vibration is on (no plain-vibration fall-back).
  void PlayVibrate(engine::HapticType pattern);

 private:
  friend class Singleton<SettingsMgr>;
  SettingsMgr() = default;

  MsgSubscriptions subscriptions;
};
