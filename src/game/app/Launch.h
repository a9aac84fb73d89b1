#pragma once

#include "engine/core/Routine.h"
#include "game/frame/SingletonMonoBehavior.h"

// The one component of the start scene: brings the game up in a fixed order, then ticks the
// managers every frame and turns focus changes and quitting into messages on the bus.
class Launch : public SingletonMonoBehavior<Launch> {
 public:
  bool isInit = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationQuit() override;

  engine::Routine InitClient();
  void InitLogic();
};
