#pragma once

#include <string>

#include "engine/core/Routine.h"
#include "game/frame/SingletonMonoBehavior.h"

// The scene component every routine of the game runs on.
class CoDelegator : public SingletonMonoBehavior<CoDelegator> {
 public:
  static engine::RoutineHandle StartCoroutine(engine::Routine routine);
  static void StopCoroutine(engine::RoutineHandle handle);
  static void StopCoroutine(const std::string& name);
  static void StopAllCoroutine();
};
