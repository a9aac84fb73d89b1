/*
 * Static entry points that forward to the single scene component running the routines; when
 * Instance() gives null, starting returns an empty handle and stopping does nothing.
 */
#include "game/frame/CoDelegator.h"

engine::RoutineHandle CoDelegator::StartCoroutine(engine::Routine routine) {
  CoDelegator* host = Instance();
  return host ? host->StartRoutine(std::move(routine)) : engine::RoutineHandle{};
}

void CoDelegator::StopCoroutine(engine::RoutineHandle handle) {
  if (CoDelegator* host = Instance()) host->StopRoutine(handle);
}

void CoDelegator::StopCoroutine(const std::string& name) {
  if (CoDelegator* host = Instance()) host->StopRoutine(name);
}

void CoDelegator::StopAllCoroutine() {
  if (CoDelegator* host = Instance()) host->StopAllRoutines();
}
