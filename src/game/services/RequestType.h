#pragma once

// The kinds of advertisement load the ad wrapper paces.
enum class RequestType {
  Inter = 0,
  Reward = 1,
  Banner = 2,
};
