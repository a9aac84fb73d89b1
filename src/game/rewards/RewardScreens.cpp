/*
 * The hook starts out callable: until a screen replaces it, it only logs.
 */
#include "game/rewards/RewardScreens.h"

#include "engine/core/Log.h"

RewardScreens::RewardScreens()
    : openCollectNotice([] { engine::Log::Info("no collect notice to show (CollectWindow)"); }) {}
