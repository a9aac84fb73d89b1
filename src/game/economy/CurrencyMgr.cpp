/*
 * Loads, changes and stores the two balances. Add and Minus calls check the amount, then hand the
 * new total to SetGold or SetDiamond, which assign the field, save its text and broadcast the
 * change. Init has to run before the balances are used, since until then both are 0 whatever is
 * stored.
 */
#include "game/economy/CurrencyMgr.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/CharConv.h"
#include "engine/core/Log.h"
#include "game/frame/Send.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/LocalSave.h"

namespace {

// A stored balance, or 0 when it is absent, unreadable or not a finite number.
double ReadBalance(const char* key) {
  // The default "0" lets a missing key parse as an ordinary zero, without the error logged for
  // damaged text.
  const std::string text = LocalSave::GetString(key, "0");
  const std::optional<double> value = LocalDataBuffer::ParseDouble(text);
  if (!value || !std::isfinite(*value)) {
    engine::Log::Error(std::string("the stored balance ") + key + " is not a number (\"" + text +
                       "\"); it reads as 0");
    return 0.0;
  }
  return *value;
}

bool IsFiniteBalance(double value, const char* what) {
  if (std::isfinite(value)) return true;
  engine::Log::Error(std::string(what) + " refused: the balance would become " +
                     LocalDataBuffer::FormatDouble(value));
  return false;
}

}  // namespace

std::string CurrencyMgr::FormatBalance(double value) {
  char buf[64];
  const auto result = engine::ToChars(buf, buf + sizeof buf, value);
  // The string is built from the range up to result.ptr, so no terminating zero is needed.
  return std::string(buf, result.ptr);
}

void CurrencyMgr::Init() {
  gold = ReadBalance(GOLD);
  diamond = ReadBalance(DiamondKey);
  Send::SendMsg(SendType::GoldChange, Payload{gold, gold});
}

void CurrencyMgr::SetGold(double value) {
  if (!IsFiniteBalance(value, "Gold change")) return;
  const double old = gold;
  gold = value;
  LocalSave::SetString(GOLD, FormatBalance(gold));
  // Sent after the field is assigned and saved, so a listener that calls Gold() gets the new
  // balance.
  Send::SendMsg(SendType::GoldChange, Payload{gold - old, gold});
}

void CurrencyMgr::SetDiamond(double value) {
  if (!IsFiniteBalance(value, "Diamond change")) return;
  const double old = diamond;
  diamond = value;
  LocalSave::SetString(DiamondKey, FormatBalance(diamond));
  Send::SendMsg(SendType::DiamondChange, Payload{diamond - old, diamond});
}

void CurrencyMgr::AddGold(double addGold) {
  // Checked here as well as in SetGold so that the log names the call that was refused.
  if (!IsFiniteBalance(gold + addGold, "AddGold")) return;
  SetGold(gold + addGold);
}

bool CurrencyMgr::MinusGold(double minusGold) {
  // Every comparison with NaN is false, so without this test a NaN price would be reported to the
  // player as not enough gold.
  if (std::isnan(minusGold)) {
    engine::Log::Error("MinusGold refused: the price is not a number");
    return false;
  }
  // A negative price passes this check and raises the balance: 10 gold minus -5 gives 15.
  if (!IsCanMinusGold(minusGold)) {
    Send::SendMsg(SendType::ShowTip, Payload{std::string(NotEnoughGold)});
    engine::Log::Error(NotEnoughGold);
    return false;
  }
  // A price of minus infinity would pass the check above.
  if (!IsFiniteBalance(gold - minusGold, "MinusGold")) return false;
  SetGold(gold - minusGold);
  return true;
}

void CurrencyMgr::AddDiamond(double addDiamond) {
  if (!IsFiniteBalance(diamond + addDiamond, "AddDiamond")) return;
  SetDiamond(diamond + addDiamond);
}

bool CurrencyMgr::MinusDiamond(double minusDiamond) {
  if (std::isnan(minusDiamond)) {
    engine::Log::Error("MinusDiamond refused: the price is not a number");
    return false;
  }
  if (!IsCanMinusDiamond(minusDiamond)) {
    engine::Log::Error(NotEnoughDiamond);
    return false;
  }
  // A price of minus infinity would pass the check above.
  if (!IsFiniteBalance(diamond - minusDiamond, "MinusDiamond")) return false;
  SetDiamond(diamond - minusDiamond);
  return true;
}
