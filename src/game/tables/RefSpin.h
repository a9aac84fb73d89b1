#pragma once

#include <string>

#include "game/tables/RewardType.h"
#include "game/tables/RefBase.h"
#include "game/tables/RefMap.h"

// One slot of the prize wheel, keyed by the wheel's result index.
class RefSpin : public RefBase {
 public:
  using KeyType = int;
  static inline RefMap<int, RefSpin> cacheMap;

  int Id = 0;
  int Value = 0;
  ::RewardType RewardType = ::RewardType::AddEnergy;
  std::string Unit;
  std::string ImgName;

  std::string GetFirstKeyName() const override { return "Id"; }
  void LoadByLine(const RowMap& _value, int _line) override;

  static const RefSpin* GetRef(int id);
};
