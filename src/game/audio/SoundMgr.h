#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/SingletonMonoBehavior.h"

// Plays the background music and one-shot sounds from the launch object. Sound effects follow the
// music switch: with music off the music keeps playing muted and no effect plays.
//
// The music loop starts when the game opens and holds still while the game is away (focus lost,
// quit), going on from where it was when the game is back. A new day rings its own sound.
class SoundMgr : public SingletonMonoBehavior<SoundMgr> {
 public:
  // The looping music source, on the child "musicBg".
  engine::AudioSource* bgSource = nullptr;
  // Every clip asked for; a clip that failed to load stays in as null and is not loaded again.
  std::map<std::string, std::shared_ptr<const engine::AudioClip>> clips;
  // The child "soundGo" that carries the one-shot sources.
  engine::GameObject* soundGo = nullptr;
  engine::AudioSource* soundSource = nullptr;
  // One-shot sources made so far, oldest first; never shrinks.
  std::vector<engine::AudioSource*> sourcesList;
  // The effect that sounded last and how many have sounded this run (what a tap was heard as).
  std::string lastAudio;
  int audioCount = 0;

  void Init();
  void OnMusicStateChange(const Payload& _objs);
  void OnOpenGame(const Payload& _objs);
  void OnLeaveGame(const Payload& _objs);
  void OnDayUp(const Payload& _objs);
  // Fades the music out over 1 s, switches to the clip, and fades it in over 2 s.
  void PlayBgMusic(const std::string& _name);
  void PlayAudio(const std::string& audioName);
  // PlayAudio on the run's sound manager; nothing when the run has none (tests of a lone screen).
  static void Play(const std::string& audioName);
  std::shared_ptr<const engine::AudioClip> GetClip(const std::string& clipName);
  // A one-shot source that is not playing, made when all are busy.
  engine::AudioSource* GetAudioSource();
  float GetMusicLength() const;
  void SetMusicVol(float vol, bool close);
  void SetSoundVo(float vol, bool close);

  void OnDestroy() override;

 private:
  MsgSubscriptions subscriptions;
};
