#include "engine/render/WorldDrawer.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/WorldDrawable.h"

namespace engine {
namespace {

struct Entry {
  const WorldDrawable* drawable;
  int order;
  float z;
  std::size_t sequence;
};

}  // namespace

void WorldDrawer::Draw(const Scene& scene, DrawList& list, const Exclude& exclude) {
  const Camera* camera = Camera::Main();
  if (!camera) return;
  list.background = camera->backgroundColor;
  std::vector<Entry> entries;
  std::size_t sequence = 0;
  for (Component* c : scene.FindObjectsOfType<Component>()) {
    const auto* drawable = dynamic_cast<const WorldDrawable*>(c);
    if (!drawable || !c->isActiveAndEnabled()) continue;
    if (exclude && exclude(*c)) continue;
    entries.push_back({drawable, drawable->WorldSortingOrder(), c->transform()->position().z, sequence++});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.sequence < b.sequence;
  });
  const Affine2 view = camera->WorldToScreen();
  // The world goes on past the reference area: a window of another shape shows more of it.
  list.SetOverscan(true);
  for (const Entry& e : entries) e.drawable->DrawWorld(list, view);
  list.SetOverscan(false);
}

}  // namespace engine
