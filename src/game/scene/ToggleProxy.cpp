#include "game/scene/ToggleProxy.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiEvent.h"

void ToggleProxy::Awake() {
  imgBg = GetComponent<engine::Image>();
  rtFinger = transform()->Find("Finger");
  toggle = GetComponent<engine::Toggle>();
  if (!toggle) return;
  toggle->onValueChanged.AddListener([this](bool isOn) { OnValueChanged(isOn); },
                                     engine::ListenerKey::Of<&ToggleProxy::OnValueChanged>(this));
  ShowAt(toggle->isOn());
}

void ToggleProxy::OnEnable() {
  engine::Toggle* control = toggle.Get();
  if (!control) return;
  if (rtFinger) engine::Tweens::Kill(rtFinger);
  if (imgBg) engine::Tweens::Kill(imgBg);
  ShowAt(control->isOn());
}

void ToggleProxy::OnDestroy() {
  if (engine::Toggle* control = toggle.Get())
    control->onValueChanged.RemoveListener(engine::ListenerKey::Of<&ToggleProxy::OnValueChanged>(this));
}

void ToggleProxy::ShowAt(bool isOn) {
  if (rtFinger) rtFinger->anchoredPosition = isOn ? rightPos : leftPos;
  if (imgBg) imgBg->color = isOn ? onColor : offColor;
}

void ToggleProxy::OnValueChanged(bool isOn) {
  if (rtFinger) {
    engine::Tweens::Kill(rtFinger);
    engine::Tweens::AnchorPos(rtFinger, isOn ? rightPos : leftPos, duration);
  }
  if (imgBg) {
    engine::Image* bg = imgBg;
    engine::Tweens::Kill(bg);
    engine::Tweens::To([bg] { return bg->color; }, [bg](engine::Color c) { bg->color = c; },
                       isOn ? onColor : offColor, duration)
        .SetTarget(bg);
  }
}
