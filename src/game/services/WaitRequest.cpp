/*
 * Keeps a wait that failures lengthen and frame time runs down.
 */
#include "game/services/WaitRequest.h"

#include <cmath>

void WaitRequest::CountDown(float deltaTime) {
  if (waitTime > 0.0f) waitTime -= deltaTime;
}

void WaitRequest::AddFailTime() {
  // Waits add up: three failures with no countdown between them give 0 + 1 + 2 = 3 s.
  waitTime += RequestCount == 0 ? 0.0f : std::pow(2.0f, static_cast<float>(RequestCount - 1));
  RequestCount += 1;
}

void WaitRequest::RemoveFailTime() {
  waitTime = 0.0f;
  RequestCount = 0;
}
