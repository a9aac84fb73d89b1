/*
 * Gives each component class a process-wide number and passes on enable changes and routine calls
 * to the game object and its scene. A component may be without either, so every path here checks
 * the pointers first and then does nothing or returns an empty result. Routines are started and
 * stopped by the component's id.
 */
#include "engine/core/Component.h"

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

std::size_t ClassIndexOf(const std::type_info& type) {
  // Classes only ever join: a number once given stays that class's for the whole process.
  static std::unordered_map<std::type_index, std::size_t> indices;
  // The size is read before the insertion, so the first class gets 0, the next 1, and a known
  // class keeps its number.
  return indices.try_emplace(std::type_index(type), indices.size()).first->second;
}

}  // namespace

std::size_t Component::ResolveClassIndex() const {
  classIndex_ = ClassIndexOf(typeid(*this));
  return classIndex_;
}

Component::~Component() = default;

Transform* Component::transform() const {
  return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
  static const std::string kNone;
  return gameObject_ ? gameObject_->name() : kNone;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject_ && gameObject_->scene()) gameObject_->scene()->NoteStructureChange();
  // On an inactive object only the flag changes; no hook runs.
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  if (enabled) {
    gameObject_->DeliverActivation(this);
  } else if (enableCalled_) {
    // Cleared before the hook, so isActiveAndEnabled() is already false inside OnDisable and a
    // nested disable cannot deliver it twice.
    enableCalled_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // A component queued for destruction starts nothing and returns an empty handle.
  if (!gameObject_ || !gameObject_->scene() || destroyQueued_) return {};
  return gameObject_->scene()->Routines().Start(GetId(), std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  if (gameObject_ && gameObject_->scene()) gameObject_->scene()->Routines().Stop(handle);
}

void Component::StopRoutine(const std::string& name) {
  if (gameObject_ && gameObject_->scene()) gameObject_->scene()->Routines().StopNamed(GetId(), name);
}

void Component::StopAllRoutines() {
  if (gameObject_ && gameObject_->scene()) gameObject_->scene()->Routines().StopAllOf(GetId());
}

}  // namespace engine
