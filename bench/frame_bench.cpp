#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "LateSave.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/res/Resources.h"
#include "engine/ui/ScreenComposer.h"
#include "game/app/GameHost.h"
#include "game/economy/CurrencyMgr.h"
#include "game/frame/Send.h"
#include "game/store/LocalDataBuffer.h"

namespace {

enum class Save { Fresh, Late };

// The shipped resources, named by the build; PULSEGYM_BENCH_RESOURCE_ROOT points at another copy.
std::filesystem::path BenchResources() {
  if (const char* given = std::getenv("PULSEGYM_BENCH_RESOURCE_ROOT"); given && *given) return given;
  return PULSEGYM_RESOURCE_ROOT;
}

// The game booted headless on a save in memory and started up: a first start, or the late save
// (four people, most levels bought), made through the game's own managers and booted again.
std::unique_ptr<GameHost> BootGame(Save save, benchmark::State& state) {
  engine::Resources::SetRoot(BenchResources());
  engine::Clock::SetVirtual(true);
  GameOptions options;
  options.logToStderr = false;
  auto host = std::make_unique<GameHost>(options);
  host->Boot();
  host->Frames(3);
  if (save == Save::Late) {
    const LateSave::Summary summary = LateSave::Make(*host);
    if (!summary.error.empty() || summary.peopleUnlocked != 4) {
      state.SkipWithError(("no late save: " + summary.Describe()).c_str());
    }
    host->Restart();
    host->Frames(3);
  }
  return host;
}

// How fast the booted game runs headless: fast simulation of hours of play depends on it.
void BM_HeadlessFrame(benchmark::State& state, Save save) {
  std::unique_ptr<GameHost> host = BootGame(save, state);
  for (auto _ : state) host->Frames(1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_HeadlessFrame, fresh, Save::Fresh);
BENCHMARK_CAPTURE(BM_HeadlessFrame, late, Save::Late);

// One GoldChange through the booted game with every subscriber it has (each exercise re-plans, the
// rows, the header and the main screen refresh). It goes out on every payout, tap and purchase.
void BM_GoldChangeCascade(benchmark::State& state, Save save) {
  std::unique_ptr<GameHost> host = BootGame(save, state);
  const Payload payload{0.0, CurrencyMgr::Instance().Gold()};
  for (auto _ : state) Send::SendMsg(SendType::GoldChange, payload);
  state.counters["handlers"] = static_cast<double>(Send::Instance().HandlerCount(SendType::GoldChange));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_GoldChangeCascade, fresh, Save::Fresh);
BENCHMARK_CAPTURE(BM_GoldChangeCascade, late, Save::Late);

struct Handler {
  int calls = 0;
  void OnGold(const Payload&) { ++calls; }
};

// GoldChange reaches one handler per exercise of every person plus the screens, at least once a second.
void BM_SendToManyHandlers(benchmark::State& state) {
  std::vector<Handler> handlers(static_cast<std::size_t>(state.range(0)));
  for (auto& h : handlers)
    Send::RegisterMsg(SendType::GoldChange, BroadcastCallBack::Of<&Handler::OnGold>(&h));
  const Payload payload{1.0, 100.0};
  for (auto _ : state) Send::SendMsg(SendType::GoldChange, payload);
  for (auto& h : handlers)
    Send::UnregisterMsg(SendType::GoldChange, BroadcastCallBack::Of<&Handler::OnGold>(&h));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SendToManyHandlers)->Arg(40)->Arg(200);

// One window frame's draw list of the main screen (the person training) and its digest, as the
// window builds it every frame; the game moves on a frame between lists, outside the timing.
void BM_ComposeMainScreen(benchmark::State& state, Save save) {
  std::unique_ptr<GameHost> host = BootGame(save, state);
  host->Frames(120);
  engine::ScreenComposer composer;
  engine::DrawList list;
  std::uint64_t digest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    host->Frames(1);
    state.ResumeTiming();
    composer.ComposeFrame(host->App().GetScene(), list);
    digest ^= list.Digest();
  }
  benchmark::DoNotOptimize(digest);
  state.counters["commands"] = static_cast<double>(list.Commands().size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_ComposeMainScreen, fresh, Save::Fresh);
BENCHMARK_CAPTURE(BM_ComposeMainScreen, late, Save::Late);

// Writes every frame (play time, balances) must stay in memory.
void BM_BufferWrite(benchmark::State& state) {
  std::unique_ptr<GameHost> host = BootGame(Save::Fresh, state);
  double v = 0;
  for (auto _ : state) LocalDataBuffer::SetDouble("GameTimeKey", v += 1.0);
}
BENCHMARK(BM_BufferWrite);

}  // namespace
