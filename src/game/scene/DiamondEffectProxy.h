#pragma once

#include "game/scene/CashEffectProxy.h"

// A diamond's flight: the same path and timing as a coin's, kept apart so each kind has its own
// objects to reuse.
class DiamondEffectProxy : public CashEffectProxy {};
