/*
 * Holds the screen sleep timeout and the background setting a game asks for, logs each change and
 * passes the sleep choice on to SDL's screen saver switch. The setters register a run reset first,
 * which puts the defaults back; the getters only read the shared state.
 */
#include "engine/platform/Device.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/RunReset.h"

namespace engine {
namespace {

struct DeviceState {
  int sleepTimeout = Device::kSystemSetting;
  bool runInBackground = false;
  bool resetRegistered = false;
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

void RegisterReset() {
  DeviceState& s = State();
  if (s.resetRegistered) return;
  s.resetRegistered = true;
  // Assigning a fresh state also clears resetRegistered, so the next setter call registers again.
  RunReset::Register([] { State() = DeviceState{}; });
}

}  // namespace

void Device::SetSleepTimeout(int timeout) {
  RegisterReset();
  State().sleepTimeout = timeout;
  if (timeout == kNeverSleep) {
    Log::Info("device: the screen never sleeps while the game runs");
  } else {
    Log::Info("device: screen sleep timeout " + std::to_string(timeout));
  }
  // Without SDL video, as in a headless run, the setting is still recorded and logged.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (timeout == kNeverSleep) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

int Device::SleepTimeout() {
  return State().sleepTimeout;
}

void Device::SetRunInBackground(bool run) {
  RegisterReset();
  State().runInBackground = run;
  Log::Info(run ? "device: the game keeps running in the background"
                : "device: the game may stop in the background");
}

bool Device::RunInBackground() {
  return State().runInBackground;
}

}  // namespace engine
