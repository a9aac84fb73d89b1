#include "engine/core/RunReset.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

// A reset that registers itself again every time would otherwise hang the teardown.
constexpr int kMaxResetRounds = 16;

std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

void RunReset::Register(std::function<void()> reset) {
  Resets().push_back(std::move(reset));
}

void RunReset::ResetAll() {
  // A reset may register again (a singleton touched while another is being cleared): loop until quiet.
  for (int round = 0; !Resets().empty(); ++round) {
    if (round == kMaxResetRounds) {
      Log::Warning("run reset: resets kept registering new resets; dropping " +
                   std::to_string(Resets().size()));
      Resets().clear();
      return;
    }
    std::vector<std::function<void()>> pending;
    pending.swap(Resets());
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) (*it)();
  }
}

}  // namespace engine
