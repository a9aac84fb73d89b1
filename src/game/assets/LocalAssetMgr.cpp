/*
 * Turns a short asset name into a resource path, loads it at once through engine::Resources and
 * logs a miss. Each loader differs only in its folder and asset kind. Nothing is cached here:
 * ObjectPool and SoundMgr keep what they ask for.
 */
#include "game/assets/LocalAssetMgr.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/res/Resources.h"

// The text lives in a local of this call, so the pointer is valid only while the callback runs; a
// callback that needs the data later must copy it. A miss still invokes the callback, with null.
void LocalAssetMgr::Load_RefData(const std::string& name,
                                 const std::function<void(const engine::TextAsset*)>& callback) {
  const std::string path = std::string(basic_refdata) + name;
  const std::optional<engine::TextAsset> text = engine::Resources::LoadText(path);
  if (!text) engine::Log::Error("Failed Load_RefData from " + path);
  if (callback) callback(text ? &*text : nullptr);
}

// For example, "MainWindow" is looked up as "ui/Win_MainWindow".
const engine::Template* LocalAssetMgr::Load_UI(const std::string& name) {
  const std::string path = std::string(basic_ui) + "Win_" + name;
  const engine::Template* loaded = engine::Resources::LoadTemplate(path);
  if (!loaded) engine::Log::Error("Failed UIPrb_Local from " + path);
  return loaded;
}

const engine::Template* LocalAssetMgr::Load_UIPrefab(const std::string& name) {
  const std::string path = std::string(basic_ui) + "Prefab/" + name;
  const engine::Template* loaded = engine::Resources::LoadTemplate(path);
  if (!loaded) engine::Log::Error("Failed Load_UIPrefab from " + path);
  return loaded;
}

// The folder is "Prefab/" at the resource root, not the "ui/Prefab/" that Load_UIPrefab reads.
const engine::Template* LocalAssetMgr::Load_Prefab(const std::string& name) {
  const std::string path = "Prefab/" + name;
  const engine::Template* loaded = engine::Resources::LoadTemplate(path);
  if (!loaded) engine::Log::Error("Failed Load_UIPrefab from " + path);
  return loaded;
}

const engine::Sprite* LocalAssetMgr::Load_UISprite(const std::string& pack, const std::string& name) {
  const std::string path = "Atlas/" + pack + "/" + name;
  const engine::Sprite* loaded = engine::Resources::LoadSprite(path);
  if (!loaded) engine::Log::Error("Load_UISprite: sprite = " + path + ", failed!");
  return loaded;
}

// For example, SoundNames::kMusic, "bgm", becomes "Sound/bgm".
const engine::AudioClipAsset* LocalAssetMgr::Load_Music(const std::string& name) {
  const std::string path = std::string(basic_music) + name;
  const engine::AudioClipAsset* loaded = engine::Resources::LoadClip(path);
  if (!loaded) engine::Log::Error("Failed Load_Music from " + path);
  return loaded;
}
