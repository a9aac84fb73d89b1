#pragma once

#include "game/services/RequestType.h"

// The retry clock of one kind of advertisement load: every failure makes the next load of that kind
// wait longer (0, 1, 2, 4 … s), and every load of another kind makes it wait a little more.
class WaitRequest {
 public:
  static constexpr float DELAY_TIME = 0.2f;

  explicit WaitRequest(RequestType type) : m_requestType(type) {}

  RequestType CurType() const { return m_requestType; }
  // Once per frame.
  void CountDown(float deltaTime);
  void AddDelayTime() { waitTime += DELAY_TIME; }
  void AddFailTime();
  void RemoveFailTime();
  bool IsReadyRequest() const { return waitTime <= 0.0f; }

  float waitTime = 0.0f;
  int RequestCount = 0;

 private:
  RequestType m_requestType;
};
