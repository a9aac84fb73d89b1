/*
 * Teaches the component registry how to fill a Camera and a SpriteRenderer from template fields.
 * Each reader passes the component's present value as the fallback, so a field the template leaves
 * out keeps its default.
 */
#include "engine/render/RenderComponents.h"

#include <string>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "engine/res/TemplateFields.h"

namespace engine {

void RegisterRenderComponents() {
  ComponentRegistry::Register<Camera>("Camera", [](Camera& c, const TemplateFields& f) {
    c.orthographic = f.GetBool("orthographic", c.orthographic);
    c.orthographicSize = f.GetFloat("orthographicSize", c.orthographicSize);
    c.fieldOfView = f.GetFloat("fieldOfView", c.fieldOfView);
    c.backgroundColor = f.GetColor("backgroundColor", c.backgroundColor);
    c.depth = f.GetInt("depth", c.depth);
  });
  ComponentRegistry::Register<SpriteRenderer>(
      "SpriteRenderer", [](SpriteRenderer& s, const TemplateFields& f) {
        // Without the field the sprite stays as it is, while an empty name clears it with no
        // error.
        if (f.Has("sprite")) {
          const std::string name = f.GetString("sprite");
          // Names are taken relative to the atlas folder, with or without its prefix: "hero" and
          // "Atlas/hero" both load "Atlas/hero".
          const std::string path = name.starts_with("Atlas/") ? name : "Atlas/" + name;
          s.sprite = name.empty() ? nullptr : Resources::LoadSprite(path);
          if (!name.empty() && !s.sprite) f.LogError("the sprite \"" + name + "\" does not exist");
        }
        s.color = f.GetColor("color", s.color);
        s.flipX = f.GetBool("flipX", s.flipX);
        s.flipY = f.GetBool("flipY", s.flipY);
        s.sortingOrder = f.GetInt("sortingOrder", s.sortingOrder);
        s.pixelsPerUnit = f.GetFloat("pixelsPerUnit", s.pixelsPerUnit);
      });
}

}  // namespace engine
