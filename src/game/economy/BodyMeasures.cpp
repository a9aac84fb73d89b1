/*
 * Turns a progress share into weight and measure texts by interpolating between GameConst's heavy
 * and slim ends.
 */
#include "game/economy/BodyMeasures.h"

#include <algorithm>
#include <cmath>

#include "game/economy/GameConst.h"
#include "game/economy/ToolMgr.h"

namespace {

float Clamp01(float progress) {
  // std::clamp would pass NaN through, and casting that to int in Whole is undefined.
  if (std::isnan(progress)) return 0.0f;
  return std::clamp(progress, 0.0f, 1.0f);
}

float Along(float from, float to, float progress) {
  return from + (to - from) * Clamp01(progress);
}

std::string Whole(float from, float to, float progress) {
  // The cast drops the fraction: B at 0.5 is 37 - 3.5 = 33.5, giving "33".
  return std::to_string(static_cast<int>(Along(from, to, progress)));
}

}  // namespace

float BodyMeasures::Weight(float progress) {
  return Along(GameConst::MaxWeight, GameConst::MinWeight, progress);
}

std::string BodyMeasures::WeightText(float progress) {
  return ToolMgr::ToFixed(static_cast<double>(Weight(progress)), 1) + "kg";
}

std::string BodyMeasures::VitalStatisticsText(float progress) {
  return "B" + Whole(GameConst::MaxB, GameConst::MinB, progress) + " W" +
         Whole(GameConst::MaxW, GameConst::MinW, progress) + " H" +
         Whole(GameConst::MaxH, GameConst::MinH, progress);
}
