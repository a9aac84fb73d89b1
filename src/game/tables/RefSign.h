/*
 * Declares the sign-in reward record, which is keyed by its Day column and kept in a static map
 * shared by all callers.
 */
#pragma once

#include <string>

#include "game/tables/RewardType.h"
#include "game/tables/RefBase.h"
#include "game/tables/RefMap.h"

// The reward of one day (1 to 7) of the sign-in calendar.
class RefSign : public RefBase {
 public:
  using KeyType = int;
  static inline RefMap<int, RefSign> cacheMap;

  int Day = 0;
  int Value = 0;
  ::RewardType RewardType = ::RewardType::AddEnergy;
  std::string Unit;
  std::string ImgName;

  std::string GetFirstKeyName() const override { return "Day"; }
  void LoadByLine(const RowMap& _value, int _line) override;

  // Returns null and logs an error when the day has no row.
  static const RefSign* GetRef(int day);
};
