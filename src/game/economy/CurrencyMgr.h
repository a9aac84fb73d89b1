#pragma once

#include <string>

#include "game/frame/Singleton.h"

// The player's balances. Gold is the one spendable currency (shown to the player as energy);
// Diamond is kept the same way but nothing earns or spends it. Both are written to the stored
// settings on every change, and each change is broadcast (GoldChange / DiamondChange with the
// change and the new balance, both doubles).
//
// A balance is always a finite number: a change that would make it NaN or infinite is refused and
// logged, and the balance stays as it was.
class CurrencyMgr : public Singleton<CurrencyMgr> {
 public:
  static constexpr const char* GOLD = "Gold";
  static constexpr const char* DiamondKey = "DiamondKey";
  static constexpr const char* NotEnoughGold = "Not Enough Gold";
  static constexpr const char* NotEnoughDiamond = "Not Enough Diamond";

  // Reads both balances and broadcasts GoldChange with (gold, gold).
  void Init();
  void Clear() {}

  double Gold() const { return gold; }
  void SetGold(double value);
  double Diamond() const { return diamond; }
  void SetDiamond(double value);

  // No check of the sign: a negative amount lowers the balance.
  void AddGold(double addGold);
  // Pays `minusGold` when the balance covers it (an amount equal to the balance leaves 0).
  // Otherwise broadcasts ShowTip with "Not Enough Gold", logs it and returns false.
  bool MinusGold(double minusGold);
  bool IsCanMinusGold(double minusGold) const { return minusGold <= gold; }

  void AddDiamond(double addDiamond);
  // As MinusGold, but a failure only logs "Not Enough Diamond".
  bool MinusDiamond(double minusDiamond);
  bool IsCanMinusDiamond(double minusDiamond) const { return minusDiamond <= diamond; }

  // Text of a stored balance: the shortest form that reads back as exactly the same double.
  static std::string FormatBalance(double value);

 private:
  friend class Singleton<CurrencyMgr>;
  CurrencyMgr() = default;

  double gold = 0.0;
  double diamond = 0.0;
};
