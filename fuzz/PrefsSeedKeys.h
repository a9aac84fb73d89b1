#pragma once

#include <array>

// The keys the seed save holds; the target checks that each reads back the same after a save.
inline constexpr std::array<const char*, 4> kSeedKeys = {"Gold", "ExerciseLevel_TypeWarmUp_Id0",
                                                         "FirstLoginTimeKey", "SoundKey"};
