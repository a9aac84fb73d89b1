/*
 * Tallies draws without touching pixels, and refuses every screenshot with a logged error.
 */
#include "engine/render/NullRenderer.h"

#include "engine/core/Log.h"

namespace engine {

void NullRenderer::Draw(const DrawList& list) {
  ++drawn_;
  // Overwritten, not summed: only the latest list counts.
  lastCommands_ = list.Commands().size();
}

bool NullRenderer::SaveScreenshot(const std::filesystem::path& path) {
  Log::Error("screenshot not taken, nothing is rendered headless: " + path.string());
  return false;
}

}  // namespace engine
