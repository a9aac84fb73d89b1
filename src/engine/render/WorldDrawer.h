#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Camera;
class Component;
class DrawList;
class Scene;
class WorldDrawable;

// Draws the scene world through the main camera: its background, then every WorldDrawable not
// excluded (the interface excludes what lies under its canvases).
class WorldDrawer {
 public:
  using Exclude = std::function<bool(const Component&)>;

  // The cameras and the drawables that are not excluded, in creation order. Which they are
  // depends only on the shape of the hierarchy, so a caller that draws the same scene every frame
  // keeps one and it is worked out again only when the scene's structure version moved (or one of
  // them is gone).
  class Plan {
   private:
    friend class WorldDrawer;
    struct Drawable {
      const WorldDrawable* drawable;
      const Component* component;
      ObjectId id;
    };
    struct Entry {
      const WorldDrawable* drawable;
      int order;
      float z;
      std::size_t sequence;
    };
    std::vector<Drawable> drawables_;
    std::vector<Camera*> cameras_;
    std::vector<ObjectId> cameraIds_;
    std::vector<Entry> entries_;  // this frame's, kept for its storage
    const Scene* scene_ = nullptr;
    std::uint64_t version_ = 0;
  };

  static void Draw(const Scene& scene, DrawList& list, const Exclude& exclude = {});
  // The same as Draw, through a plan kept by the caller; `exclude` is asked only when the plan is
  // worked out again.
  static void Draw(const Scene& scene, DrawList& list, Plan& plan, const Exclude& exclude);

 private:
  static bool PlanHolds(const Scene& scene, const Plan& plan);
  static void MakePlan(const Scene& scene, Plan& plan, const Exclude& exclude);
  static const Camera* MainCamera(const Scene& scene, const Plan& plan);
  static void DrawEntries(const Camera& camera, DrawList& list, std::vector<Plan::Entry>& entries);
};

}  // namespace engine
