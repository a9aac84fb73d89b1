#pragma once

#include "engine/core/DateTime.h"
#include "game/frame/CallbackList.h"
#include "game/rewards/GiftState.h"

class RefGift;

// One gift of the daily chain: its turn, its countdown on the wall clock and its claim.
class GiftData {
 public:
  static constexpr const char* StateKey = "State_Id{0}";
  static constexpr const char* StateTimeKey = "StateTimeKey_Id{0}";

  explicit GiftData(const RefGift& data);

  // The gift's table record; it lives as long as the tables.
  const RefGift& Data() const { return *data; }
  int Id() const;

  CallbackListOf<GiftState> StateChange;

  GiftState State() const { return state; }
  void SetState(GiftState value);
  engine::DateTime StateChangeTime() const { return stateChangeTime; }
  void SetStateChangeTime(engine::DateTime value);

  // Entering ReducingTime also starts the countdown from now.
  void ChangeState(GiftState toState);
  void Tick();
  // Seconds left of the countdown, never below 0.
  double GetLiftTime() const;
  bool TryGetReward(int times);
  void Reset();

 private:
  double WaitSeconds() const;
  double SecondsCounted() const;
  void BringStartBackToNow();

  const RefGift* data;
  GiftState state = GiftState::Ready;
  engine::DateTime stateChangeTime;
};
