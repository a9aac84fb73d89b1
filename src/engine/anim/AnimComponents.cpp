/*
 * Connects templates and animation clips to the engine's components. When a template is built, the
 * fields of an Animator or ParticleSystem are gathered into one JSON object and passed to the
 * readers of AnimationJson, with named controllers coming from the shared resource cache. When a
 * clip writes "sprite", "color" or "alpha", the functions registered here find the drawing
 * component on the target object and change it. RegisterAnimComponents sets up both halves, so it
 * has to run before templates use these types.
 */
#include "engine/anim/AnimComponents.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/anim/AnimationJson.h"
#include "engine/anim/AnimationProperties.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "engine/res/TemplateFields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

using nlohmann::json;

// The component's fields as one JSON object, every field counted as read: the readers in
// AnimationJson.cpp check the fields themselves and name what they do not know.
json FieldsAsJson(const TemplateFields& fields) {
  json out = json::object();
  for (const std::string& key : fields.Keys()) {
    if (key == "type") continue;
    // With exceptions off, text that does not parse becomes a discarded value instead of throwing.
    out[key] = json::parse(fields.GetJsonText(key), nullptr, false);
  }
  return out;
}

// Every figure of a kind names the same controller: it is parsed once a run and shared.
std::shared_ptr<const AnimatorController> LoadController(std::string_view name) {
  return Resources::LoadParsed<AnimatorController>(name, ParseAnimatorController);
}

// Three numbers set the colour and keep the current alpha, four set alpha as well, and fewer than
// three change nothing.
Color Rgba(const AnimatedValue& v, Color keep) {
  if (v.count >= 3) {
    keep.r = v.v[0];
    keep.g = v.v[1];
    keep.b = v.v[2];
  }
  if (v.count == 4) keep.a = v.v[3];
  return keep;
}

// A clip's sprite track names the sprite under "Atlas/".
const Sprite* SpriteNamed(std::string_view name) {
  if (name.empty()) return nullptr;
  // "FX/star" becomes "Atlas/FX/star", while a name that already has the prefix is used as it is.
  const std::string path = name.starts_with("Atlas/") ? std::string(name) : "Atlas/" + std::string(name);
  return Resources::LoadSprite(path);
}

// An Image takes precedence over a SpriteRenderer, and an object with neither is left alone. An
// empty name clears the sprite.
void ApplySprite(Transform& target, const AnimatedValue& v) {
  const Sprite* sprite = SpriteNamed(v.text);
  if (auto* image = target.gameObject()->GetComponent<Image>()) {
    image->sprite = sprite;
  } else if (auto* renderer = target.gameObject()->GetComponent<SpriteRenderer>()) {
    renderer->sprite = sprite;
  }
}

// The callback gets the current colour and returns the new one, which lets an applier change some
// channels and keep the rest.
template <typename Change>
void ChangeColor(Transform& target, Change&& change) {
  if (auto* graphic = target.gameObject()->GetComponent<Graphic>()) {
    graphic->color = change(graphic->color);
  } else if (auto* renderer = target.gameObject()->GetComponent<SpriteRenderer>()) {
    renderer->color = change(renderer->color);
  }
}

void RegisterAppliers() {
  AnimationProperties::Register("sprite", ApplySprite);
  AnimationProperties::Register("color", [](Transform& target, const AnimatedValue& v) {
    ChangeColor(target, [&v](Color c) { return Rgba(v, c); });
  });
  AnimationProperties::Register("alpha", [](Transform& target, const AnimatedValue& v) {
    ChangeColor(target, [&v](Color c) {
      c.a = v.v[0];
      return c;
    });
  });
}

}  // namespace

void RegisterAnimComponents() {
  RegisterAppliers();
  ComponentRegistry::Register<Animator>("Animator", [](Animator& animator, const TemplateFields& fields) {
    json j = FieldsAsJson(fields);
    ReadAnimator(j, fields.TemplatePath(), animator, LoadController);
  });
  ComponentRegistry::Register<ParticleSystem>("ParticleSystem",
                                              [](ParticleSystem& particles, const TemplateFields& fields) {
                                                json j = FieldsAsJson(fields);
                                                ReadParticleSystem(j, fields.TemplatePath(), particles);
                                              });
}

}  // namespace engine
