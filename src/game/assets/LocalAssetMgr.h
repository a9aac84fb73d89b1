#pragma once

#include <functional>
#include <string>

#include "engine/res/AudioClipAsset.h"
#include "engine/res/Sprite.h"
#include "engine/res/Template.h"
#include "engine/res/TextAsset.h"
#include "game/frame/Singleton.h"

// The one loader of the game's assets: it knows the folder of every kind. Loads are synchronous;
// a miss is logged with the full path and reaches the caller as null.
class LocalAssetMgr : public Singleton<LocalAssetMgr> {
 public:
  static constexpr const char* basic_ui = "ui/";
  static constexpr const char* basic_refdata = "refdata/";
  static constexpr const char* basic_music = "Sound/";

  // Calls `callback` with the table text "refdata/" + name, or with null, before returning.
  void Load_RefData(const std::string& name, const std::function<void(const engine::TextAsset*)>& callback);
  // "ui/Win_" + window class name.
  const engine::Template* Load_UI(const std::string& name);
  // "ui/Prefab/" + name.
  const engine::Template* Load_UIPrefab(const std::string& name);
  // "Prefab/" + name, where name may start with a folder.
  const engine::Template* Load_Prefab(const std::string& name);
  // "Atlas/<pack>/<name>".
  const engine::Sprite* Load_UISprite(const std::string& pack, const std::string& name);
  // "Sound/" + name.
  const engine::AudioClipAsset* Load_Music(const std::string& name);

 private:
  friend class Singleton<LocalAssetMgr>;
  LocalAssetMgr() = default;
};
