#pragma once

#include <string>

// The weight and the three body measures a person shows at a share of its levels bought: they fall
// in a straight line from the heavy values at 0 to the slim ones at 1 (the ranges of GameConst).
class BodyMeasures {
 public:
  // `progress` is held to 0..1; the line is worked out in single precision.
  static float Weight(float progress);
  // "{0:F1}kg", for example "75.0kg".
  static std::string WeightText(float progress);
  // "B{0} W{1} H{2}", each measure cut to a whole number, for example "B33 W30 H38".
  static std::string VitalStatisticsText(float progress);
};
