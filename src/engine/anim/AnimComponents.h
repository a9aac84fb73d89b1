#pragma once

namespace engine {

// Lets templates name "Animator" and "ParticleSystem" (fields as AnimationJson.h reads them), and
// lets animation clips drive "sprite", "color" and "alpha" of interface graphics and scene
// sprites. A named controller ("controller": "Anim/Person") is a text resource holding the
// controller's JSON. Registering again is harmless.
void RegisterAnimComponents();

}  // namespace engine
