#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/DamageTracker.h"
#include "engine/render/DrawList.h"
#include "engine/render/QuadRaster.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace {

// A screen like the main one: a full backdrop, a veil, rows of panels, and a figure of a dozen
// parts that moves a little every frame.
engine::DrawList AnimatedScreen(int frame) {
  engine::DrawList list;
  list.background = {0.1f, 0.1f, 0.2f, 1};
  list.AddQuad(nullptr, {1080, 1920}, {0, 0}, {1080, 0}, {0, 1920}, {0.2f, 0.3f, 0.4f, 1});
  for (int row = 0; row < 12; ++row) {
    const float y = 100.0f + static_cast<float>(row) * 110.0f;
    list.AddQuad(nullptr, {1040, 100}, {20, y}, {1060, y}, {20, y + 100}, {0.9f, 0.9f, 0.85f, 0.95f});
  }
  const float bob = static_cast<float>(frame % 30);
  for (int part = 0; part < 12; ++part) {
    const float x = 420.0f + static_cast<float>(part % 4) * 40.0f;
    const float y = 1300.0f + static_cast<float>(part / 4) * 120.0f + bob;
    list.AddQuad(nullptr, {60, 120}, {x, y}, {x + 60, y + 10}, {x - 10, y + 120}, {0.8f, 0.5f, 0.4f, 1});
  }
  list.AddQuad(nullptr, {1080, 1920}, {0, 0}, {1080, 0}, {0, 1920}, {0, 0, 0, 0.4f});
  return list;
}

// What working out the changed areas costs on the main thread each animated frame.
void BM_DamageOfAnimatedFrame(benchmark::State& state) {
  engine::DamageTracker tracker;
  const engine::PixelBox output{0, 0, 540, 960};
  int frame = 0;
  for (auto _ : state) {
    const engine::DrawList list = AnimatedScreen(frame++);
    std::vector<engine::Footprint> footprints(list.Commands().size());
    for (std::size_t i = 0; i < footprints.size(); ++i) {
      footprints[i] = {list.CommandDigest(i), {0, static_cast<int>(i), 540, static_cast<int>(i) + 40}};
    }
    benchmark::DoNotOptimize(tracker.Update(std::move(footprints), 0, output));
  }
}
BENCHMARK(BM_DamageOfAnimatedFrame);

// A 256x256 sprite for the rasteriser: a round shape with a soft rim on clear texels, as sprites are.
std::vector<std::uint32_t> RoundSprite() {
  constexpr int kSize = 256;
  std::vector<std::uint32_t> texels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (static_cast<float>(x) - 127.5f) / 110.0f;
      const float dy = (static_cast<float>(y) - 127.5f) / 80.0f;
      const float rim = (1.0f - std::sqrt(dx * dx + dy * dy)) * 40.0f;
      const auto alpha = static_cast<std::uint32_t>(std::clamp(rim, 0.0f, 1.0f) * 255.0f);
      texels[static_cast<std::size_t>(y * kSize + x)] = alpha == 0 ? 0u : (alpha << 24) | 0x00C08040u;
    }
  return texels;
}

// That sprite drawn a little smaller than its raster, turned by `turn` radians, in a 300x300 box.
engine::AffineQuad RoundSpriteQuad(float turn) {
  const float c = std::cos(turn) * 115.3f;
  const float s = std::sin(turn) * 115.3f;
  const engine::Vec2 center{150.4f, 150.7f};
  const std::array<engine::QuadCorner, 4> corners{
      engine::QuadCorner{{center.x - c + s, center.y - s - c}, {0, 0}},
      engine::QuadCorner{{center.x + c + s, center.y + s - c}, {1, 0}},
      engine::QuadCorner{{center.x - c - s, center.y - s + c}, {0, 1}},
      engine::QuadCorner{{center.x + c - s, center.y + s + c}, {1, 1}}};
  return *engine::FindAffineQuad(corners, {0, 1, 2, 2, 1, 3});
}

// Our own quad rasteriser over the round sprite, drawn upright (Arg 0) or turned (Arg 1). Reports
// the time per pixel of the quad's box.
void BM_RasterQuad(benchmark::State& state) {
  const std::vector<std::uint32_t> texels = RoundSprite();
  const engine::TexelImage image{texels.data(), 256, 256, 256};
  const engine::AffineQuad quad = RoundSpriteQuad(state.range(0) == 1 ? 0.4f : 0.0f);
  const engine::PixelBox area{0, 0, 300, 300};
  std::vector<std::uint32_t> out(300 * 300);
  for (auto _ : state) {
    engine::RasterQuad(quad, 0xFFFFFFFFu, &image, area, out.data(), 300);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * area.Area());
}
BENCHMARK(BM_RasterQuad)->Arg(0)->Arg(1);

// The same sprite turned and blended straight over an opaque picture, as a window draws it: plain
// (Arg 0) or tinted and see-through (Arg 1, a glow behind a pop-up).
void BM_BlendQuad(benchmark::State& state) {
  const std::vector<std::uint32_t> texels = RoundSprite();
  const engine::TexelImage image{texels.data(), 256, 256, 256};
  const engine::AffineQuad quad = RoundSpriteQuad(0.4f);
  const engine::PixelBox area{0, 0, 300, 300};
  std::vector<std::uint32_t> target(300 * 300, 0xFF406080u);
  const std::uint32_t color = state.range(0) == 1 ? 0x66EBB0A6u : 0xFFFFFFFFu;
  for (auto _ : state) {
    engine::BlendQuad(quad, color, &image, area, target.data(), 300);
    benchmark::DoNotOptimize(target.data());
  }
  state.SetItemsProcessed(state.iterations() * area.Area());
}
BENCHMARK(BM_BlendQuad)->Arg(0)->Arg(1);

// One animated frame in a real window (needs a display, e.g. xvfb-run), in wall time since a
// software rasteriser works on threads of its own. Arg 1 lets the renderer redraw only what
// moved; 0 makes every frame a fresh one, as drawing whole frames did.
void BM_WindowAnimatedFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no display");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
  std::unique_ptr<engine::SdlRenderer> renderer =
      window ? engine::SdlRenderer::ForWindow(window, false) : nullptr;
  if (renderer) {
    const bool partial = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state) {
      if (!partial) renderer->OnOutputChanged();
      renderer->Draw(AnimatedScreen(frame++));
      renderer->Present();
    }
    state.SetLabel(renderer->BackendName() + (renderer->RedrawsChangedAreas() ? ", parts" : ", whole"));
  } else {
    state.SkipWithError("no renderer");
  }
  renderer.reset();
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_WindowAnimatedFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
