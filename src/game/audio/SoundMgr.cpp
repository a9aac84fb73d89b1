/*
 * Plays one looping music source and a growing set of one-shot sources. Bus messages start, pause
 * and mute the music, while effects come in through Play or the event system's click hook. Both
 * kinds take their clips from one cache, filled on first use. Init must run before the messages
 * can have any effect.
 */
#include "game/audio/SoundMgr.h"

#include "engine/core/Application.h"
#include "engine/res/AudioClipAsset.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "game/assets/LocalAssetMgr.h"
#include "game/audio/SettingsMgr.h"
#include "game/audio/SoundNames.h"
#include "game/frame/SendType.h"

namespace {

constexpr float kMusicFadeOut = 1.0f;
constexpr float kMusicFadeIn = 2.0f;

// Returns the source and also hands back its new child object through `child`.
engine::AudioSource* AddSourceChild(engine::Transform* parent, const char* name, engine::GameObject** child) {
  *child = engine::GameObject::Create(name, parent);
  auto* source = (*child)->AddComponent<engine::AudioSource>();
  source->loop = true;
  return source;
}

void PlayClickSound(const std::string& name) {
  SoundMgr::Play(name);
}

}  // namespace

void SoundMgr::Init() {
  // A repeated Init keeps the sources it already has.
  if (!bgSource) {
    engine::GameObject* musicBg = nullptr;
    bgSource = AddSourceChild(transform(), "musicBg", &musicBg);
    soundSource = AddSourceChild(transform(), "soundGo", &soundGo);
  }
  subscriptions.Add(SendType::MusicStateChange, BroadcastCallBack::Of<&SoundMgr::OnMusicStateChange>(this));
  subscriptions.Add(SendType::OpenGame, BroadcastCallBack::Of<&SoundMgr::OnOpenGame>(this));
  subscriptions.Add(SendType::LeaveGame, BroadcastCallBack::Of<&SoundMgr::OnLeaveGame>(this));
  subscriptions.Add(SendType::DayUp, BroadcastCallBack::Of<&SoundMgr::OnDayUp>(this));
  // A button that names a click sound in its template plays it through here.
  if (engine::Application* app = engine::Application::Current()) {
    engine::EventSystem::Install(*app).clickSoundPlayer = PlayClickSound;
  }
}

// The subscriptions are bound to this object and the click hook leads back to it, so both are
// released with it.
void SoundMgr::OnDestroy() {
  subscriptions.Clear();
  if (engine::EventSystem* events = engine::EventSystem::Current()) events->clickSoundPlayer = nullptr;
}

// Muting keeps the loop's position, unlike stopping it. A message without a value changes nothing:
// for a muted source the fallback is false, which mutes it again.
void SoundMgr::OnMusicStateChange(const Payload& _objs) {
  if (!bgSource) return;
  bgSource->SetMute(!PayloadAt<bool>(_objs, 0, !bgSource->mute()));
}

// During the first fade-out the source has no clip yet. The tween check keeps a focus return
// within that second from starting the fade over.
void SoundMgr::OnOpenGame(const Payload&) {
  if (!bgSource) return;
  bgSource->UnPause();
  // The first opening of a run starts the loop; later ones (focus back) only let it go on.
  if (!bgSource->clip() && !engine::Tweens::IsTweening(bgSource)) PlayBgMusic(SoundNames::kMusic);
}

void SoundMgr::OnLeaveGame(const Payload&) {
  if (bgSource) bgSource->Pause();
}

void SoundMgr::OnDayUp(const Payload&) {
  PlayAudio(SoundNames::kDayUp);
}

std::shared_ptr<const engine::AudioClip> SoundMgr::GetClip(const std::string& clipName) {
  if (auto cached = clips.find(clipName); cached != clips.end()) return cached->second;
  std::shared_ptr<const engine::AudioClip> clip;
  if (const engine::AudioClipAsset* asset = LocalAssetMgr::Instance().Load_Music(clipName)) {
    clip = engine::AudioClip::Load(asset->file);
  }
  // A failed load is stored as null too, so a missing sound is looked up and logged once rather
  // than on every play.
  clips.emplace(clipName, clip);
  return clip;
}

void SoundMgr::PlayBgMusic(const std::string& _name) {
  std::shared_ptr<const engine::AudioClip> clip = GetClip(_name);
  // With no clip to switch to, the music now playing is left alone.
  if (!clip || !bgSource) return;
  engine::AudioSource* source = bgSource;
  auto volume = [source] { return source->volume(); };
  auto setVolume = [source](float v) { source->SetVolume(v); };
  engine::Tween fadeOut = engine::Tweens::To(volume, setVolume, 0.0f, kMusicFadeOut);
  fadeOut.SetEase(engine::Ease::Linear);
  engine::Tween fadeIn = engine::Tweens::To(volume, setVolume, 1.0f, kMusicFadeIn);
  fadeIn.SetEase(engine::Ease::Linear);
  // A second request takes over from a fade still running instead of fighting it.
  engine::Tweens::Kill(source);
  engine::Tweens::Sequence()
      .Append(fadeOut)
      .AppendCallback([source, clip] {
        // The swap happens at volume 0, between the fades. For a request at 0 s the new clip
        // starts at 1 s and reaches full volume at 3 s.
        source->SetClip(clip);
        source->Play();
      })
      .Append(fadeIn)
      .SetTarget(source);
}

void SoundMgr::PlayAudio(const std::string& audioName) {
  // Effects are checked against the switch at the moment of playing, so turning music off does not
  // cut an effect already sounding.
  if (!SettingsMgr::Instance().openMusic) return;
  engine::AudioSource* source = GetAudioSource();
  // Only a clip that loaded counts as heard.
  if (std::shared_ptr<const engine::AudioClip> clip = GetClip(audioName)) {
    source->PlayOneShot(clip);
    lastAudio = audioName;
    ++audioCount;
  }
}

void SoundMgr::Play(const std::string& audioName) {
  if (HasInstance()) Instance()->PlayAudio(audioName);
}

// Lets effects overlap: three sounds started together use three sources, and a later one takes the
// first that has gone quiet.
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

// Gives 0 until the first fade-out has ended and a clip is set.
float SoundMgr::GetMusicLength() const {
  return bgSource && bgSource->clip() ? bgSource->clip()->length() : 0.0f;
}

// `close` silences the music whatever `vol` says. A fade still running goes on setting the volume
// and overrides this value.
void SoundMgr::SetMusicVol(float vol, bool close) {
  if (bgSource) bgSource->SetVolume(close ? 0.0f : vol);
}

void SoundMgr::SetSoundVo(float vol, bool close) {
  if (soundSource) soundSource->SetVolume(close ? 0.0f : vol);
}
