#pragma once

#include "game/frame/BroadcastCallBack.h"
#include "game/frame/SingletonMonoBehavior.h"

// Writes the buffered store out every 30 seconds of play and whenever the game pauses, loses focus,
// shuts down or this component goes away.
class LocalDataBufferDriver : public SingletonMonoBehavior<LocalDataBufferDriver> {
 public:
  float autoSaveTime = 30.0f;
  float timer = 0.0f;

  void Init();
  void OnQuit(const Payload& objs);

  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnDestroy() override;
};
