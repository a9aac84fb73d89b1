#include "game/audio/SoundMgr.h"

#include "engine/core/Application.h"
#include "engine/res/AudioClipAsset.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "game/assets/LocalAssetMgr.h"
#include "game/audio/SettingsMgr.h"
#include "game/frame/Send.h"

namespace {

constexpr float kMusicFadeOut = 1.0f;
constexpr float kMusicFadeIn = 2.0f;

engine::AudioSource* AddSourceChild(engine::Transform* parent, const char* name, engine::GameObject** child) {
  *child = engine::GameObject::Create(name, parent);
  auto* source = (*child)->AddComponent<engine::AudioSource>();
  source->loop = true;
  return source;
}

void PlayClickSound(const std::string& name) {
  if (SoundMgr* sound = SoundMgr::Instance()) sound->PlayAudio(name);
}

}  // namespace

void SoundMgr::Init() {
  if (!bgSource) {
    engine::GameObject* musicBg = nullptr;
    bgSource = AddSourceChild(transform(), "musicBg", &musicBg);
    soundSource = AddSourceChild(transform(), "soundGo", &soundGo);
  }
  Send::RegisterMsg(SendType::MusicStateChange, BroadcastCallBack::Of<&SoundMgr::OnMusicStateChange>(this));
  // A button that names a click sound in its template plays it through here.
  if (engine::Application* app = engine::Application::Current()) {
    engine::EventSystem::Install(*app).clickSoundPlayer = PlayClickSound;
  }
}

void SoundMgr::OnDestroy() {
  if (Send::HasInstance()) {
    Send::UnregisterMsg(SendType::MusicStateChange,
                        BroadcastCallBack::Of<&SoundMgr::OnMusicStateChange>(this));
  }
  if (engine::EventSystem* events = engine::EventSystem::Current()) events->clickSoundPlayer = nullptr;
}

void SoundMgr::OnMusicStateChange(const Payload& _objs) {
  if (!bgSource) return;
  bgSource->SetMute(!PayloadAt<bool>(_objs, 0, !bgSource->mute()));
}

std::shared_ptr<const engine::AudioClip> SoundMgr::GetClip(const std::string& clipName) {
  if (auto cached = clips.find(clipName); cached != clips.end()) return cached->second;
  std::shared_ptr<const engine::AudioClip> clip;
  if (const engine::AudioClipAsset* asset = LocalAssetMgr::Instance().Load_Music(clipName)) {
    clip = engine::AudioClip::Load(asset->file);
  }
  clips.emplace(clipName, clip);
  return clip;
}

void SoundMgr::PlayBgMusic(const std::string& _name) {
  std::shared_ptr<const engine::AudioClip> clip = GetClip(_name);
  if (!clip || !bgSource) return;
  engine::AudioSource* source = bgSource;
  auto volume = [source] { return source->volume(); };
  auto setVolume = [source](float v) { source->SetVolume(v); };
  engine::Tween fadeOut = engine::Tweens::To(volume, setVolume, 0.0f, kMusicFadeOut);
  fadeOut.SetEase(engine::Ease::Linear);
  engine::Tween fadeIn = engine::Tweens::To(volume, setVolume, 1.0f, kMusicFadeIn);
  fadeIn.SetEase(engine::Ease::Linear);
  engine::Tweens::Sequence()
      .Append(fadeOut)
      .AppendCallback([source, clip] {
        source->SetClip(clip);
        source->Play();
      })
      .Append(fadeIn)
      .SetTarget(source);
}

void SoundMgr::PlayAudio(const std::string& audioName) {
  if (!SettingsMgr::Instance().openMusic) return;
  engine::AudioSource* source = GetAudioSource();
  if (std::shared_ptr<const engine::AudioClip> clip = GetClip(audioName)) source->PlayOneShot(clip);
}

engine::AudioSource* SoundMgr::GetAudioSource() {
  for (engine::AudioSource* source : sourcesList) {
    if (!source->isPlaying()) return source;
  }
  if (!soundGo) soundGo = engine::GameObject::Create("soundGo", transform());
  auto* source = soundGo->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  sourcesList.push_back(source);
  return source;
}

float SoundMgr::GetMusicLength() const {
  return bgSource && bgSource->clip() ? bgSource->clip()->length() : 0.0f;
}

void SoundMgr::SetMusicVol(float vol, bool close) {
  if (bgSource) bgSource->SetVolume(close ? 0.0f : vol);
}

void SoundMgr::SetSoundVo(float vol, bool close) {
  if (soundSource) soundSource->SetVolume(close ? 0.0f : vol);
}
