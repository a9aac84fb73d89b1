#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {
class Animator;
class Graphic;
class Image;
class Outline;
class Sprite;
class Text;
}  // namespace engine

// Small scene helpers the screens and managers share. They keep no state; only SetText and
// PlayAnimator report a failure, every other helper leaves that to its caller.
class Util {
 public:
  // The component of type T on `object`, added when it has none (never a second one).
  template <typename T>
  static T* AddMissingComponent(engine::GameObject* object) {
    if (!object) return nullptr;
    if (T* existing = object->GetComponent<T>()) return existing;
    return object->AddComponent<T>();
  }
  template <typename T>
  static T* AddMissingComponent(const engine::Component* component) {
    if (!component) return nullptr;
    return AddMissingComponent<T>(component->gameObject());
  }

  // The T on the node at `path` below `object`: "/"-separated child names, each matched among the
  // direct children of the level before. Null when the path does not resolve or the node has no T.
  template <typename T>
  static T* GetChildControl(const engine::GameObject* object, std::string_view path) {
    engine::GameObject* node = FindChild(object, path);
    if (!node) return nullptr;
    if constexpr (std::is_same_v<T, engine::GameObject>) {
      return node;
    } else {
      return node->GetComponent<T>();
    }
  }
  template <typename T>
  static T* GetChildControl(const engine::Component* component, std::string_view path) {
    return component ? GetChildControl<T>(component->gameObject(), path) : nullptr;
  }

  // Shows the localised `str`; an absent control or an empty string sets nothing and is logged.
  static void SetText(engine::Text* txt, std::string_view str);
  // At most 7 significant digits, no fixed decimals ("1.5", "1234567", "1.234568E+07").
  static void SetText(engine::Text* txt, float value);
  // "year-month-day" without zero-filling ("2026-3-7").
  static void SetText(engine::Text* txt, engine::DateTime date);

  // Transforms.
  static void Reset(engine::Transform* transform);
  static void SetPosX(engine::Transform* transform, float x);
  static void SetPosY(engine::Transform* transform, float y);
  static void SetRotZ(engine::GameObject* object, float angle);
  static void SetScale(engine::Transform* transform, float scale);

  // Colours: keep the rest of the control's colour.
  static void SetAlpha(engine::Graphic* graphic, float alpha);
  static void SetRGB(engine::Graphic* graphic, engine::Color color);
  static void SetRGB(engine::Outline* outline, engine::Color color);
  // Shows `sprite` as the image's override sprite by filling it in from 0 over 0.4 s; nothing when
  // it is already the override sprite.
  static void SetSpriteByFill(engine::Image* image, const engine::Sprite* sprite);
  // Cross-fades to `stateName` when the animator's object is shown; otherwise logs if asked to.
  static void PlayAnimator(engine::Animator* animator, std::string_view stateName, bool log);

  // Pointer-event trigger entries. The key names the handler so it can be taken off again.
  using PointerHandler = std::function<void(engine::PointerEventData&)>;
  // Adds to the first entry of that kind, or appends a new entry when there is none.
  static void AddListener(engine::EventTrigger* trigger, engine::EventTriggerType kind,
                          PointerHandler handler, engine::ListenerKey key);
  // Removes the handler from every entry of that kind.
  static void RemoveListener(engine::EventTrigger* trigger, engine::EventTriggerType kind,
                             engine::ListenerKey key);

  // Whole seconds since 1970-01-01 00:00 UTC of a local date-time, and back.
  static std::int64_t ToUnixTimestamp(engine::DateTime date);
  static engine::DateTime ToLocalDateTime(std::int64_t seconds);

 private:
  static engine::GameObject* FindChild(const engine::GameObject* object, std::string_view path);
};
