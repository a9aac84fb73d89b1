/*
 * Builds and updates the game objects that show a simulated advertisement: a full-screen page and
 * a banner strip. The show methods build their object on first use and then switch it on, and the
 * hide methods only switch it off. The network drives the countdown through SetSecondsLeft, and
 * the close button calls back into the network, which in turn hides the page. Without a system
 * canvas a first show does nothing, and the next one tries to build again.
 */
#include "engine/platform/SimulatedAdOverlay.h"

#include <cmath>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRoot.h"

namespace engine {
namespace {

constexpr Color kPageColor{0.07f, 0.08f, 0.11f, 1.0f};
constexpr Color kCloseColor{0.92f, 0.92f, 0.95f, 1.0f};
constexpr Color kBannerColor{0.98f, 0.80f, 0.22f, 1.0f};
constexpr Color kDarkText{0.08f, 0.08f, 0.1f, 1.0f};
constexpr float kBannerHeight = 160.0f;

void Stretch(Transform* t) {
  t->anchorMin = {0, 0};
  t->anchorMax = {1, 1};
  t->sizeDelta = {0, 0};
  t->anchoredPosition = {0, 0};
}

Text* AddLabel(Transform* parent, const char* name, const std::string& text, int size, Vec2 position,
               Color color = Color::White()) {
  GameObject* go = GameObject::Create(name, parent);
  Transform* t = go->transform();
  t->anchoredPosition = position;
  t->sizeDelta = {1000.0f, 140.0f};
  auto* label = go->AddComponent<Text>();
  label->text = text;
  label->fontSize = size;
  label->alignment = TextAnchor::MiddleCenter;
  label->color = color;
  label->raycastTarget = false;
  return label;
}

// Rounds up, so 4.2 seconds reads as 5 and 0.01 still reads as 1. The finished text appears only
// at zero, the value the network sets when the countdown is done.
std::string CountdownText(AdKind kind, double secondsLeft) {
  const int whole = static_cast<int>(std::ceil(secondsLeft));
  if (kind == AdKind::Rewarded) {
    if (whole <= 0) return "Reward earned: close to collect it";
    return "Reward in " + std::to_string(whole) + " s";
  }
  if (whole <= 0) return "The advertisement is over";
  return "Ends in " + std::to_string(whole) + " s";
}

}  // namespace

SimulatedAdOverlay::~SimulatedAdOverlay() {
  // Left to the scene when the run is ending anyway; otherwise they go with the overlay.
  if (!Scene::Active()) return;
  if (GameObject* screen = screen_.Get()) Destroy(screen);
  if (GameObject* banner = banner_.Get()) Destroy(banner);
}

bool SimulatedAdOverlay::BuildFullScreen() {
  if (screen_) return true;
  Canvas* canvas = UiRoot::GetCanvas(CanvasLayer::System);
  if (!canvas) return false;
  GameObject* page = GameObject::Create(kFullScreenName, canvas->transform());
  Stretch(page->transform());
  // The page takes every press, so nothing of the game below can be touched while it shows.
  page->AddComponent<Image>()->color = kPageColor;
  title_ = AddLabel(page->transform(), "Title", "ADVERTISEMENT", 80, {0.0f, 320.0f});
  AddLabel(page->transform(), "Message", "A short message from a sponsor", 48, {0.0f, 160.0f});
  countdown_ = AddLabel(page->transform(), "Countdown", "", 60, {0.0f, -120.0f});

  GameObject* close = GameObject::Create("Close", page->transform());
  Transform* ct = close->transform();
  // Anchor and pivot are both the top right corner, so the offset places the button's own corner
  // 40 units in from the right edge and 60 below the top.
  ct->anchorMin = {1, 1};
  ct->anchorMax = {1, 1};
  ct->pivot = {1, 1};
  ct->anchoredPosition = {-40.0f, -60.0f};
  ct->sizeDelta = {240.0f, 120.0f};
  close->AddComponent<Image>()->color = kCloseColor;
  auto* button = close->AddComponent<Button>();
  SimulatedAdNetwork* network = &network_;
  // The click leads back to HideFullScreen on the installed overlay while this handler is still
  // running. The page is hidden there, not destroyed, so the button outlives its own click.
  button->onClick.AddListener([network] { network->CloseShowing(); });
  close_ = button;
  Text* label = AddLabel(ct, "Text", "Close", 48, {0, 0}, kDarkText);
  // Replaces the fixed 1000 by 140 box from AddLabel, so the caption takes the size of the 240 by
  // 120 button.
  Stretch(label->transform());
  screen_ = page;
  return true;
}

bool SimulatedAdOverlay::BuildBanner() {
  if (banner_) return true;
  Canvas* canvas = UiRoot::GetCanvas(CanvasLayer::System);
  if (!canvas) return false;
  GameObject* strip = GameObject::Create(kBannerName, canvas->transform());
  Transform* t = strip->transform();
  // Anchored to both bottom corners, the strip follows the canvas width, with a sizeDelta of 0
  // adding nothing to it. The pivot on the bottom edge makes its height extend upward.
  t->anchorMin = {0, 0};
  t->anchorMax = {1, 0};
  t->pivot = {0.5f, 0.0f};
  t->anchoredPosition = {0, 0};
  t->sizeDelta = {0, kBannerHeight};
  strip->AddComponent<Image>()->color = kBannerColor;
  Text* label = AddLabel(t, "Text", "Advertisement", 44, {0, 0}, kDarkText);
  Stretch(label->transform());
  banner_ = strip;
  return true;
}

void SimulatedAdOverlay::ShowFullScreen(AdKind kind, double seconds) {
  if (!BuildFullScreen()) return;
  // Must be set before SetSecondsLeft, which chooses the wording from it: a rewarded video of 5
  // seconds opens with "Reward in 5 s", an interstitial of 3 with "Ends in 3 s".
  kind_ = kind;
  GameObject* page = screen_.Get();
  page->transform()->SetAsLastSibling();
  page->SetActive(true);
  if (Text* title = title_.Get()) title->text = kind == AdKind::Rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT";
  SetSecondsLeft(seconds);
}

void SimulatedAdOverlay::SetSecondsLeft(double seconds) {
  // Until the page has been built there is no label, and the call does nothing.
  if (Text* countdown = countdown_.Get()) countdown->text = CountdownText(kind_, seconds);
}

void SimulatedAdOverlay::HideFullScreen() {
  if (GameObject* page = screen_.Get()) page->SetActive(false);
}

void SimulatedAdOverlay::ShowBanner() {
  if (!BuildBanner()) return;
  banner_.Get()->SetActive(true);
  // A full-screen advertisement still covers the banner.
  if (GameObject* page = screen_.Get()) page->transform()->SetAsLastSibling();
}

void SimulatedAdOverlay::HideBanner() {
  if (GameObject* strip = banner_.Get()) strip->SetActive(false);
}

}  // namespace engine
