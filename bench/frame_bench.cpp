#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/app/GameHost.h"
#include "game/frame/Send.h"
#include "game/store/LocalDataBuffer.h"

namespace {

// How fast the booted game runs headless: fast simulation of hours of play depends on it.
void BM_HeadlessFrame(benchmark::State& state) {
  engine::Clock::SetVirtual(true);
  GameOptions options;
  options.logToStderr = false;
  GameHost host(options);
  host.Boot();
  host.Frames(3);
  for (auto _ : state) host.Frames(1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessFrame);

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

// Writes every frame (play time, balances) must stay in memory.
void BM_BufferWrite(benchmark::State& state) {
  engine::Clock::SetVirtual(true);
  GameOptions options;
  options.logToStderr = false;
  GameHost host(options);
  host.Boot();
  double v = 0;
  for (auto _ : state) LocalDataBuffer::SetDouble("GameTimeKey", v += 1.0);
}
BENCHMARK(BM_BufferWrite);

}  // namespace
