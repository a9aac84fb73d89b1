#pragma once

// The game's sounds, by clip name under "Sound/" (synthesised by tools/make_sounds.cpp). Templates
// name the same clips in their buttons' "clickSound".
namespace SoundNames {

inline constexpr const char* kMusic = "bgm";
inline constexpr const char* kClick = "click";
inline constexpr const char* kTap = "tap";
inline constexpr const char* kBuy = "buy";
inline constexpr const char* kFail = "fail";
inline constexpr const char* kDayUp = "dayup";
inline constexpr const char* kCollect = "collect";
inline constexpr const char* kClaim = "claim";
inline constexpr const char* kCelebrate = "celebrate";

}  // namespace SoundNames
