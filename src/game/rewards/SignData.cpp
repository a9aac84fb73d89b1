/*
 * Derives one day's state from the calendar's signed count and the days since the last claim, and
 * announces it only when it differs.
 */
#include "game/rewards/SignData.h"

#include "game/frame/Send.h"
#include "game/rewards/SignMgr.h"
#include "game/tables/RefSign.h"

void SignData::Refresh() {
  const SignMgr& calendar = SignMgr::Instance();
  const int signedDays = calendar.SignDay();
  ::SignState state = ::SignState::SignLock;
  if (Data->Day <= signedDays) {
    state = ::SignState::Signed;
  } else if (Data->Day == signedDays + 1 && calendar.GetLastSignTimeInterval() > 0) {
    state = ::SignState::CanSign;
  }
  SetSignState(state);
}

void SignData::SetSignState(::SignState value) {
  if (value == signState) return;
  signState = value;
  SignStateChange.Invoke(value);
  Send::SendMsg(SendType::SignStateChange, Payload{this});
}
