#pragma once

#include "engine/core/Routine.h"
#include "game/tables/BaseRefDataMgr.h"

// Loads the game's nine tables at start-up.
class RefDataMgr : public BaseRefDataMgr<RefDataMgr> {
 public:
  // units, language, exercisedata, persondata, day, gift, sign, spin, guide; all loaded on return.
  void InitBasic();
  // Runs the further loading routines one after another (there are none now).
  engine::Routine Init();

 private:
  friend class Singleton<RefDataMgr>;
  RefDataMgr() = default;
};
