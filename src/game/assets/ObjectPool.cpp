/*
 * Reuses scene objects instead of creating them anew. Get first looks for a free instance under
 * the template's clone name and instantiates the template only when none is left; Recycle switches
 * an object off and files it under its name for the next Get. Sprites are cached separately in
 * static storage, which a run reset empties.
 */
#include "game/assets/ObjectPool.h"

#include <algorithm>

#include "engine/core/RunReset.h"
#include "engine/core/Transform.h"
#include "game/assets/LocalAssetMgr.h"

namespace {

const std::string kCloneSuffix = "(Clone)";

// The requested rotation is a world one, so the parent's share is taken off: 90 degrees under a
// parent turned by 30 gives a local rotation of 60.
void PlaceInWorld(engine::Transform* t, engine::Vec3 position, float rotation) {
  t->SetPosition(position);
  const engine::Transform* parent = t->parent();
  t->localRotation = rotation - (parent ? parent->rotation() : 0.0f);
}

}  // namespace

// Has to run before the Get overloads without a parent, since they place instances under this
// object. It persists, so a scene unload leaves it in place.
void ObjectPool::Init() {
  engine::GameObject* pool = engine::GameObject::Create("Pool");
  pool->dontDestroyOnLoad = true;
  poolTrans = pool->transform();
}

// Hands out the instance that has waited longest. Every entry looked at leaves the list, so an
// instance in use is not handed out a second time.
engine::GameObject* ObjectPool::TakeFree(const std::string& name) {
  auto found = poolDic.find(name);
  if (found == poolDic.end()) return nullptr;
  auto& free = found->second;
  while (!free.empty()) {
    engine::GameObject* o = free.front().Get();
    free.erase(free.begin());
    // An instance destroyed while it waited is simply gone.
    if (o && !o->IsDestroyQueued()) return o;
  }
  return nullptr;
}

const engine::Template* ObjectPool::FindTemplate(const std::string& path, const std::string& prefabName) {
  if (auto found = goDic.find(prefabName); found != goDic.end()) return found->second;
  const engine::Template* loaded =
      LocalAssetMgr::Instance().Load_Prefab(path.empty() ? prefabName : path + "/" + prefabName);
  // Only a successful load is remembered; a missing template is looked up, and logged, again on
  // the next request.
  if (loaded) goDic.emplace(prefabName, loaded);
  return loaded;
}

engine::GameObject* ObjectPool::Get(const std::string& path, const std::string& prefabName,
                                    engine::Vec3 position, float rotation, engine::Transform* parentTrans) {
  const std::string name = prefabName + kCloneSuffix;
  engine::GameObject* instance = TakeFree(name);
  if (instance) {
    // The parent is set before placing, because PlaceInWorld works out the local rotation from the
    // current parent.
    instance->transform()->SetParent(parentTrans, true);
    instance->SetName(name);
    PlaceInWorld(instance->transform(), position, rotation);
  } else {
    const engine::Template* prefab = FindTemplate(path, prefabName);
    if (!prefab) return nullptr;
    instance = prefab->Instantiate(position, rotation, parentTrans);
    if (!instance) return nullptr;
    // Recycle files by object name, so a new instance needs this exact name to be found by
    // TakeFree later.
    instance->SetName(name);
  }
  instance->SetActive(true);
  return instance;
}

engine::GameObject* ObjectPool::Get(const std::string& path, const std::string& prefabName,
                                    engine::Transform* parentTrans) {
  return Get(path, prefabName, engine::Vec3{}, 0.0f, parentTrans);
}

engine::GameObject* ObjectPool::Get(const std::string& path, const std::string& prefabName) {
  return Get(path, prefabName, engine::Vec3{}, 0.0f, poolTrans.Get());
}

engine::GameObject* ObjectPool::Get(const std::string& path, const std::string& prefabName,
                                    engine::Vec3 position, float rotation) {
  return Get(path, prefabName, position, rotation, poolTrans.Get());
}

engine::GameObject* ObjectPool::Recycle(engine::GameObject* o, bool isResetParent) {
  if (!o) return nullptr;
  auto& free = poolDic[o->name()];
  const engine::Ref<engine::GameObject> ref(o);
  // Recycling the same object twice must not list it twice, or two callers could be given the same
  // instance.
  if (std::find(free.begin(), free.end(), ref) == free.end()) free.push_back(ref);
  // Without the reset the object waits under its present parent and may be destroyed along with
  // it; TakeFree skips such entries.
  if (isResetParent) o->transform()->SetParent(poolTrans.Get(), true);
  o->SetActive(false);
  return o;
}

const engine::Sprite* ObjectPool::GetSprite(const std::string& path, const std::string& spriteName) {
  // The cache is static and would outlive the run, so a reset hook empties it. The hook also
  // lowers the flag, and the first call of the next run registers it again.
  if (!sptDicResetRegistered) {
    sptDicResetRegistered = true;
    engine::RunReset::Register([] {
      sptDic.clear();
      sptDicResetRegistered = false;
    });
  }
  const std::string key = path + spriteName;
  auto found = sptDic.find(key);
  if (found == sptDic.end())
    found = sptDic.emplace(key, LocalAssetMgr::Instance().Load_UISprite(path, spriteName)).first;
  return found->second;
}

// Forgets the free instances without destroying them. The sprite cache is left to the run reset.
void ObjectPool::Clear() {
  poolDic.clear();
  goDic.clear();
}
