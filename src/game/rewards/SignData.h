#pragma once

#include "game/frame/CallbackList.h"
#include "game/rewards/SignState.h"

class RefSign;

// One day of the sign-in calendar and its state in the current cycle.
class SignData {
 public:
  explicit SignData(const RefSign& data) : Data(&data) {}

  // The day's table record; it lives as long as the tables.
  const RefSign* Data;

  ::SignState SignState() const { return signState; }
  // Works the state out again from the calendar; a change is told to SignStateChange and on the bus.
  void Refresh();

  CallbackListOf<::SignState> SignStateChange;

 private:
  void SetSignState(::SignState value);

  // A new entry counts as claimable until its first refresh.
  ::SignState signState = ::SignState::CanSign;
};
