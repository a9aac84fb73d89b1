#include "engine/render/WorldDrawer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/WorldDrawable.h"

namespace engine {

void WorldDrawer::Draw(const Scene& scene, DrawList& list, const Exclude& exclude) {
  Plan plan;
  Draw(scene, list, plan, exclude);
}

void WorldDrawer::Draw(const Scene& scene, DrawList& list, Plan& plan, const Exclude& exclude) {
  if (!PlanHolds(scene, plan)) MakePlan(scene, plan, exclude);
  const Camera* camera = MainCamera(scene, plan);
  if (!camera) return;
  list.background = camera->backgroundColor;
  plan.entries_.clear();
  std::size_t sequence = 0;
  for (const Plan::Drawable& d : plan.drawables_) {
    // Activity is read every frame: an object's enable hook may arrive after its structure settled.
    if (!d.component->isActiveAndEnabled()) continue;
    plan.entries_.push_back(
        {d.drawable, d.drawable->WorldSortingOrder(), d.component->transform()->position().z, sequence++});
  }
  DrawEntries(*camera, list, plan.entries_);
}

bool WorldDrawer::PlanHolds(const Scene& scene, const Plan& plan) {
  if (plan.scene_ != &scene || plan.version_ != scene.StructureVersion()) return false;
  // The same address and version could be another scene by now; what it observes would be gone.
  for (const Plan::Drawable& d : plan.drawables_) {
    if (Object::Resolve(d.id) != d.component) return false;
  }
  for (std::size_t i = 0; i < plan.cameras_.size(); ++i) {
    if (Object::Resolve(plan.cameraIds_[i]) != plan.cameras_[i]) return false;
  }
  return true;
}

void WorldDrawer::MakePlan(const Scene& scene, Plan& plan, const Exclude& exclude) {
  plan.drawables_.clear();
  plan.cameras_.clear();
  plan.cameraIds_.clear();
  plan.scene_ = &scene;
  plan.version_ = scene.StructureVersion();
  for (Component* c : scene.FindObjectsOfType<Component>()) {
    if (auto* camera = ComponentCast<Camera>(c)) {
      plan.cameras_.push_back(camera);
      plan.cameraIds_.push_back(camera->GetId());
    }
    const auto* drawable = ComponentCast<const WorldDrawable>(c);
    if (!drawable || (exclude && exclude(*c))) continue;
    plan.drawables_.push_back({drawable, c, c->GetId()});
  }
}

const Camera* WorldDrawer::MainCamera(const Scene& scene, const Plan& plan) {
  // Camera::Main looks in the active scene; the plan knows the cameras of this one.
  if (Scene::Active() != &scene) return Camera::Main();
  const Camera* best = nullptr;
  for (const Camera* camera : plan.cameras_) {
    if (!camera->isActiveAndEnabled()) continue;
    if (camera->name() == "Main Camera") return camera;
    if (!best || camera->depth < best->depth) best = camera;
  }
  return best;
}

void WorldDrawer::DrawEntries(const Camera& camera, DrawList& list, std::vector<Plan::Entry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const Plan::Entry& a, const Plan::Entry& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.sequence < b.sequence;
  });
  const Affine2 view = camera.WorldToScreen();
  // The world goes on past the reference area: a window of another shape shows more of it.
  list.SetOverscan(true);
  for (const Plan::Entry& e : entries) e.drawable->DrawWorld(list, view);
  list.SetOverscan(false);
}

}  // namespace engine
