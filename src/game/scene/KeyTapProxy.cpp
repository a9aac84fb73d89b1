/*
 * Turns key events into presses of the button on the same object. The listener exists between
 * enable and disable; each key is matched against the configured list, then the button's state,
 * screen position and cover are checked before it is pressed.
 */
#include "game/scene/KeyTapProxy.h"

#include <algorithm>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/ui/Button.h"

namespace {

std::optional<engine::Key> KeyNamed(const std::string& name) {
  if (name == "space") return engine::Key::Space;
  if (name == "enter") return engine::Key::Enter;
  return std::nullopt;
}

// Identifies the handler by method and object, so the lambda added in OnEnable can be found again
// for removal.
engine::ListenerKey KeyListener(const KeyTapProxy* proxy) {
  return engine::ListenerKey::Of<&KeyTapProxy::OnKey>(proxy);
}

}  // namespace

void KeyTapProxy::SetKeys(const std::vector<std::string>& names) {
  keys.clear();
  for (const std::string& name : names) {
    if (std::optional<engine::Key> key = KeyNamed(name)) {
      keys.push_back(*key);
    } else {
      engine::Log::Error("KeyTapProxy: no key named \"" + name + "\"");
    }
  }
}

void KeyTapProxy::OnEnable() {
  engine::EventSystem* events = engine::EventSystem::Current();
  if (!events) return;
  // Removing first keeps a repeated enable from leaving two listeners, which would press the
  // button twice per key.
  events->onKey.RemoveListener(KeyListener(this));
  events->onKey.AddListener([this](engine::Key key) { OnKey(key); }, KeyListener(this));
}

void KeyTapProxy::OnDisable() {
  if (engine::EventSystem* events = engine::EventSystem::Current())
    events->onKey.RemoveListener(KeyListener(this));
}

void KeyTapProxy::OnKey(engine::Key key) {
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) return;
  engine::Button* button = GetComponent<engine::Button>();
  engine::EventSystem* events = engine::EventSystem::Current();
  if (!button || !button->IsInteractable() || !isActiveAndEnabled() || !events) return;
  // Without a screen rectangle there is no centre to test for cover, so the key is ignored.
  const std::optional<engine::Rect> rect = engine::EventSystem::ScreenRect(*gameObject());
  if (!rect) return;
  const engine::Vec2 centre{rect->x + rect->width / 2.0f, rect->y + rect->height / 2.0f};
  if (events->IsCovered(*gameObject(), centre)) return;
  button->Press();
}
