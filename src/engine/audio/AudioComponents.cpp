/*
 * Lets the component registry fill an AudioSource from template fields. Apart from the clip, each
 * field passes the source's present value as its fallback.
 */
#include "engine/audio/AudioComponents.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "engine/res/TemplateFields.h"

namespace engine {
namespace {

void ReadAudioSource(AudioSource& source, const TemplateFields& f) {
  if (f.Has("clip")) {
    const std::string name = f.GetString("clip");
    // Both "click" and "Sound/click" give "Sound/click", so the folder is not prefixed twice.
    const std::string path = name.starts_with("Sound/") ? name : "Sound/" + name;
    const AudioClipAsset* asset = name.empty() ? nullptr : Resources::LoadClip(path);
    std::shared_ptr<AudioClip> clip = asset ? AudioClip::Load(asset->file) : nullptr;
    // An empty name clears the clip without an error. A name with no asset, or whose file does not
    // load, is logged and also leaves the source without a clip.
    if (!clip && !name.empty()) f.LogError("the clip \"" + name + "\" does not exist");
    source.SetClip(std::move(clip));
  }
  source.loop = f.GetBool("loop", source.loop);
  source.SetVolume(f.GetFloat("volume", source.volume()));
  source.SetMute(f.GetBool("mute", source.mute()));
  source.playOnAwake = f.GetBool("playOnAwake", source.playOnAwake);
}

}  // namespace

void RegisterAudioComponents() {
  ComponentRegistry::Register<AudioSource>("AudioSource", ReadAudioSource);
}

}  // namespace engine
