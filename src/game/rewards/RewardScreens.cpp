#include "game/rewards/RewardScreens.h"

#include "engine/core/Log.h"

namespace RewardScreens {

void OpenCollectNotice() {
  engine::Log::Info("CollectWindow open (collect notice)");
}

}  // namespace RewardScreens
