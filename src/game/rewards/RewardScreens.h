#pragma once

// What the reward features show on screens that are built elsewhere. Each call logs one line and
// goes on until its window exists; the screen work then replaces the body, not the callers.
namespace RewardScreens {

// The short celebration after a lump of gold was paid (CollectWindow).
void OpenCollectNotice();

}  // namespace RewardScreens
