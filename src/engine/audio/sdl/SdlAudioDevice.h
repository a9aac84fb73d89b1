#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

// Opens the sound output through SDL's own audio: WAV clips, decoded once into the output's format
// and mixed in SDL's audio callback. nullptr, with the reason in `why`, when there is no audio device
// or SDL's audio cannot start; the caller then plays silently.
std::unique_ptr<AudioDevice> OpenSdlAudioDevice(std::string& why);

}  // namespace engine
