#pragma once

namespace engine {

// Lets templates name "AudioSource": "clip" (a clip under "Sound/", e.g. "click"), "loop",
// "volume", "mute", "playOnAwake". Registering again is harmless.
void RegisterAudioComponents();

}  // namespace engine
