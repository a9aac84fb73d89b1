#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/res/Sprite.h"
#include "engine/res/Template.h"
#include "game/frame/Singleton.h"

// Hands out instances of scene templates and takes them back for reuse. An instance is always
// named after its template followed by "(Clone)", and that name is its place among the free ones.
// Templates and sprites are loaded once per name and kept for the run.
class ObjectPool : public Singleton<ObjectPool> {
 public:
  // Creates the scene object "Pool" that free instances wait under.
  void Init();

  // An instance of the template `prefabName` from the folder "Prefab/<path>", active, at a scene
  // position and rotation (degrees about z) under `parentTrans`. Null when the template is missing.
  engine::GameObject* Get(const std::string& path, const std::string& prefabName, engine::Vec3 position,
                          float rotation, engine::Transform* parentTrans);
  engine::GameObject* Get(const std::string& path, const std::string& prefabName,
                          engine::Transform* parentTrans);
  engine::GameObject* Get(const std::string& path, const std::string& prefabName);
  engine::GameObject* Get(const std::string& path, const std::string& prefabName, engine::Vec3 position,
                          float rotation);

  // Deactivates `o` and files it as free under its current name. Returns `o`.
  engine::GameObject* Recycle(engine::GameObject* o, bool isResetParent);

  // The sprite "Atlas/<path>/<spriteName>", loaded once; a sprite that failed stays null without
  // another log.
  static const engine::Sprite* GetSprite(const std::string& path, const std::string& spriteName);

  engine::Transform* GetTrans() const { return poolTrans.Get(); }
  void Clear();

 private:
  friend class Singleton<ObjectPool>;
  ObjectPool() = default;

  engine::GameObject* TakeFree(const std::string& name);
  const engine::Template* FindTemplate(const std::string& path, const std::string& prefabName);

  static inline std::map<std::string, const engine::Sprite*> sptDic;
  static inline bool sptDicResetRegistered = false;
  std::map<std::string, const engine::Template*> goDic;
  std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> poolDic;
  engine::Ref<engine::Transform> poolTrans;
};
