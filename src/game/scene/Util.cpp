#include "game/scene/Util.h"

#include <cmath>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/tables/RefLanguage.h"

namespace {

constexpr float kSpriteFillSeconds = 0.4f;
constexpr float kAnimatorFade = 0.3f;

std::string ControlText(const engine::Text* txt) {
  return txt ? txt->name() + " (Text)" : std::string();
}

// The general format of a single-precision number: 7 significant digits, exponent form only for
// very large or very small values.
std::string GeneralFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
  return buffer;
}

}  // namespace

void Util::SetText(engine::Text* txt, std::string_view str) {
  if (!txt || str.empty()) {
    engine::Log::Error("Can not set text: " + ControlText(txt) + " string: " + std::string(str));
    return;
  }
  txt->text = RefLanguage::GetValue(str);
}

void Util::SetText(engine::Text* txt, float value) {
  if (txt) txt->text = GeneralFloat(value);
}

void Util::SetText(engine::Text* txt, engine::DateTime date) {
  if (!txt) return;
  txt->text =
      std::to_string(date.Year()) + "-" + std::to_string(date.Month()) + "-" + std::to_string(date.Day());
}

void Util::SetAlpha(engine::Graphic* graphic, float alpha) {
  graphic->color.a = alpha;
}

void Util::SetRGB(engine::Graphic* graphic, engine::Color color) {
  graphic->color = {color.r, color.g, color.b, graphic->color.a};
}

void Util::SetRGB(engine::Outline* outline, engine::Color color) {
  outline->effectColor = {color.r, color.g, color.b, outline->effectColor.a};
}

void Util::SetSpriteByFill(engine::Image* image, const engine::Sprite* sprite) {
  if (image->overrideSprite == sprite) return;
  image->fillAmount = 0.0f;
  image->overrideSprite = sprite;
  engine::Tweens::To([image] { return image->fillAmount; }, [image](float f) { image->fillAmount = f; }, 1.0f,
                     kSpriteFillSeconds)
      .SetTarget(image);
}

void Util::PlayAnimator(engine::Animator* animator, std::string_view stateName, bool log) {
  if (animator->gameObject()->activeInHierarchy()) {
    animator->CrossFade(stateName, kAnimatorFade, -1, 0.0f);
  } else if (log) {
    engine::Log::Error("Animator is not active!");
  }
}

void Util::AddListener(engine::EventTrigger* trigger, engine::EventTriggerType kind, PointerHandler handler,
                       engine::ListenerKey key) {
  for (auto& entry : trigger->triggers) {
    if (entry.eventID != kind) continue;
    entry.callback.AddListener(std::move(handler), key);
    return;
  }
  engine::EventTrigger::Entry entry;
  entry.eventID = kind;
  entry.callback.AddListener(std::move(handler), key);
  trigger->triggers.push_back(std::move(entry));
}

void Util::RemoveListener(engine::EventTrigger* trigger, engine::EventTriggerType kind,
                          engine::ListenerKey key) {
  for (auto& entry : trigger->triggers) {
    if (entry.eventID == kind) entry.callback.RemoveListener(key);
  }
}

engine::GameObject* Util::FindChild(const engine::GameObject* object, std::string_view path) {
  if (!object) return nullptr;
  engine::Transform* node = object->transform()->Find(path);
  return node ? node->gameObject() : nullptr;
}

void Util::Reset(engine::Transform* transform) {
  transform->localPosition = {0.0f, 0.0f, 0.0f};
  transform->localRotation = 0.0f;
  transform->localScale = {1.0f, 1.0f, 1.0f};
}

void Util::SetPosX(engine::Transform* transform, float x) {
  transform->localPosition.x = x;
}

void Util::SetPosY(engine::Transform* transform, float y) {
  transform->localPosition.y = y;
}

// Only the z angle exists in this engine's transforms, so x and y are kept by construction.
void Util::SetRotZ(engine::GameObject* object, float angle) {
  object->transform()->localRotation = angle;
}

void Util::SetScale(engine::Transform* transform, float scale) {
  transform->localScale = {scale, scale, scale};
}

std::int64_t Util::ToUnixTimestamp(engine::DateTime date) {
  return date.ToUnix();
}

engine::DateTime Util::ToLocalDateTime(std::int64_t seconds) {
  return engine::DateTime::FromUnix(seconds);
}
