#pragma once

#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/SingletonMonoBehavior.h"

// Writes the buffered store out every 30 seconds of play and whenever the game pauses, loses focus,
// shuts down or this component goes away; and, within a second, after progress a player would miss:
// a purchase, an unlock, a claim, a new day, a tutorial step, any change of a balance. Those saves come
// at most once a second (frame time, whatever the time scale), so a kill at any moment costs at most
// the last second of play. A save that fails is tried again every second until one works.
class LocalDataBufferDriver : public SingletonMonoBehavior<LocalDataBufferDriver> {
 public:
  // The least time between two saves that progress asks for.
  static constexpr double kProgressSaveGap = 1.0;

  float autoSaveTime = 30.0f;
  float timer = 0.0f;

  void Init();
  void OnQuit(const Payload& objs);
  // Every bus message that reports progress.
  void OnProgress(const Payload& objs);
  // For progress that no bus message reports: saves within a second.
  static void RequestSave();
  // For what must be on disk before the frame goes on (a reward the moment it shows): saves now, and
  // a save that fails is tried again like any other.
  static void SaveNow();
  bool SavePending() const { return savePending_; }

  void Update() override;
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnDestroy() override;

 private:
  void Save();

  bool savePending_ = false;
  // Frame time since the last save, unscaled: a paused game (time scale 0) still saves its claims.
  double sinceSave_ = kProgressSaveGap;
  MsgSubscriptions subscriptions;
};
