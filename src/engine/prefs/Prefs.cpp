#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {
namespace {

struct PrefsState {
  PrefsStore* installed = nullptr;
  // Warn once per stretch without a store, not on every read of a frame loop.
  bool warnedFallback = false;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

// Code that runs before boot or after shutdown still gets a working store; it just is not kept.
PrefsStore& Fallback() {
  static MemoryPrefs fallback;
  PrefsState& state = State();
  if (!state.warnedFallback) {
    state.warnedFallback = true;
    Log::Warning("Prefs: no store installed; using a temporary in-memory store that is never saved");
  }
  return fallback;
}

}  // namespace

PrefsStore& Prefs::Store() {
  PrefsStore* installed = State().installed;
  return installed ? *installed : Fallback();
}

bool Prefs::HasStore() {
  return State().installed != nullptr;
}

void Prefs::Use(PrefsStore* store) {
  PrefsState& state = State();
  state.installed = store;
  if (store) state.warnedFallback = false;
}

}  // namespace engine
