#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiRect.h"

namespace engine {

// Something an interface node draws. It also takes pointer hits over its rect when raycastTarget
// is set: the topmost such graphic under the pointer is what a press lands on.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // Adds this graphic's draw commands. `alpha` is the product of the canvas groups above it.
  virtual void Populate(DrawList& list, const UiNodeRect& node, float alpha) const = 0;

  // Set by a selectable that uses this graphic for its pressed / disabled look; multiplies `color`.
  void SetStateTint(Color tint) { stateTint_ = tint; }
  Color StateTint() const { return stateTint_; }

 protected:
  Color DrawColor(float alpha) const {
    return {color.r * stateTint_.r, color.g * stateTint_.g, color.b * stateTint_.b,
            color.a * stateTint_.a * alpha};
  }

 private:
  Color stateTint_ = Color::White();
};

// A component under a canvas that draws without being a graphic (a particle emitter in the
// interface, for example). It is drawn in hierarchy order like a graphic but never takes hits.
class UiDrawable {
 public:
  virtual ~UiDrawable() = default;
  virtual void PopulateUi(DrawList& list, const UiNodeRect& node, float alpha) const = 0;
};

}  // namespace engine
