#include "engine/platform/Screenshot.h"

#include "engine/render/DrawList.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/ui/ScreenComposer.h"

namespace engine {

bool Screenshot::Capture(Scene& scene, const std::filesystem::path& path, int width, int height) {
  auto renderer = SdlRenderer::Offscreen(width > 0 ? width : 1080, height > 0 ? height : 1920);
  if (!renderer) return false;
  DrawList list;
  ScreenComposer::Compose(scene, list);
  renderer->Draw(list);
  return renderer->SaveScreenshot(path);
}

}  // namespace engine
