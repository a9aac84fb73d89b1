/*
 * Polls the preferences store every frame and shows or hides a warning strip to match. The strip
 * is built on the first failure and afterwards only switched on and off through strip_, the one
 * piece of state kept here.
 */
#include "game/screens/SaveNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRoot.h"

namespace {

constexpr engine::Color kStripColor{0.70f, 0.11f, 0.13f, 0.94f};
constexpr engine::Color kEdgeColor{1.0f, 0.82f, 0.25f, 1.0f};
constexpr float kStripHeight = 180.0f;
constexpr float kEdgeHeight = 8.0f;
// Below the balance header, so the numbers the player watches stay visible.
constexpr float kTopOffset = 250.0f;

// Adds one centred text line as wide as the parent less 60 units; y is the offset from the
// parent's vertical middle, positive upwards. It ignores raycasts, so presses reach what lies
// beneath.
engine::Text* AddLine(engine::Transform* parent, const char* name, const char* text, int size, float y,
                      engine::FontStyle style) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  engine::Transform* t = go->transform();
  t->anchorMin = {0, 0.5f};
  t->anchorMax = {1, 0.5f};
  t->anchoredPosition = {0, y};
  t->sizeDelta = {-60.0f, 70.0f};
  auto* label = go->AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = size;
  label->fontStyle = style;
  label->alignment = engine::TextAnchor::MiddleCenter;
  label->raycastTarget = false;
  return label;
}

}  // namespace

void SaveNotice::Update() {
  // HasStore is asked first, so Store is not called before there is one; without a store the strip
  // stays hidden.
  const bool failing = engine::Prefs::HasStore() && engine::Prefs::Store().SaveFailing();
  if (failing) {
    Show();
  } else if (engine::GameObject* strip = strip_.Get()) {
    strip->SetActive(false);
  }
}

bool SaveNotice::IsShown() const {
  const engine::GameObject* strip = strip_.Get();
  return strip && strip->activeSelf();
}

void SaveNotice::Show() {
  // Reached on every failing frame, so an existing strip is reused instead of stacking a new one
  // each time.
  if (engine::GameObject* strip = strip_.Get()) {
    strip->SetActive(true);
    return;
  }
  engine::Canvas* canvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::System);
  // strip_ stays empty here, so the next failing frame tries again.
  if (!canvas) return;
  engine::GameObject* strip = engine::GameObject::Create(kObjectName, canvas->transform());
  engine::Transform* t = strip->transform();
  t->anchorMin = {0, 1};
  t->anchorMax = {1, 1};
  // With the pivot on its top edge the strip hangs down from the offset: it covers 250 to 430
  // units below the top of the canvas.
  t->pivot = {0.5f, 1.0f};
  t->anchoredPosition = {0, -kTopOffset};
  t->sizeDelta = {0, kStripHeight};
  auto* background = strip->AddComponent<engine::Image>();
  background->color = kStripColor;
  background->raycastTarget = false;

  engine::GameObject* edge = engine::GameObject::Create("Edge", t);
  engine::Transform* et = edge->transform();
  et->anchorMin = {0, 0};
  et->anchorMax = {1, 0};
  et->pivot = {0.5f, 0.0f};
  et->sizeDelta = {0, kEdgeHeight};
  auto* line = edge->AddComponent<engine::Image>();
  line->color = kEdgeColor;
  line->raycastTarget = false;

  // The strip's middle is 90 units down, which puts the title's anchor point 60 and the detail's
  // 128 below its top edge.
  AddLine(t, "Title", kTitle, 42, 30.0f, engine::FontStyle::Bold);
  AddLine(t, "Detail", kDetail, 32, -38.0f, engine::FontStyle::Normal);
  strip_ = strip;
}
