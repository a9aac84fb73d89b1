#include "engine/core/RunReset.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

void RunReset::Register(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void RunReset::ResetAll() {
  // A reset may register again (a singleton touched while another is being cleared): loop until quiet.
  while (!Resets().empty()) {
    std::vector<std::function<void()>> pending;
    pending.swap(Resets());
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) (*it)();
  }
}

}  // namespace engine
