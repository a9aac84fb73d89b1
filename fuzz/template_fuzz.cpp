// Template text of any shape, read and built with every engine component type known: a template is
// refused with a log line or built, never an abort or a stack overflow.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderComponents.h"
#include "engine/res/Resources.h"
#include "engine/res/Template.h"
#include "engine/ui/UiComponents.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderr(false);
  engine::RegisterUiComponents();
  engine::RegisterRenderComponents();
  engine::RegisterAnimComponents();
  engine::RegisterAudioComponents();
  // Sprites, clips and animation controllers named by a template are looked up among the shipped ones.
  engine::Resources::SetRoot(PULSEGYM_RESOURCES);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<engine::Template> t = engine::Template::Parse(AsText(data, size), "ui/Win_Fuzz");
  if (t) {
    engine::Scene scene;
    engine::GameObject* root = t->Instantiate();
    FUZZ_CHECK(root != nullptr, "a template read is a template built");
    engine::DestroyImmediate(root);
  }
  engine::Resources::ClearCache();
  engine::Log::ClearLines();
  return 0;
}
