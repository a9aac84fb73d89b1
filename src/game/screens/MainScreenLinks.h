#pragma once

#include "game/tables/GuideId.h"
#include "game/tables/RewardType.h"

namespace engine {
class Button;
class Text;
class Transform;
}  // namespace engine

// What the main screen and its rows ask of windows that live elsewhere (the guide, the boost
// offer). Kept in one place so each call is one line to change when its window comes up.
namespace MainScreenLinks {

// Starts tutorial step `id` on `target` with the finger turned by `fingerRotation` degrees; false
// when the step does not start (already shown, or no guide window).
bool ShowGuide(GuideId id, engine::Button* target, float fingerRotation = 0.0f);

// The boost offer of one kind (the boost window's Open).
void OpenBoostOffer(RewardType type);

// Shows `gold` as money on `text`, counting towards it when the text is an animated number.
void CountTo(engine::Text* text, double gold);

// The rising "+gold" popup of one tap, under `parent` (the tap button).
void PlayEnergyEffect(engine::Transform* parent, double gold);

}  // namespace MainScreenLinks
