#pragma once

namespace engine {

// Registers Camera and SpriteRenderer with the template registry. Call once at start-up.
void RegisterRenderComponents();

}  // namespace engine
