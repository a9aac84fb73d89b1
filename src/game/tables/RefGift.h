#pragma once

#include <string>

#include "game/tables/RewardType.h"
#include "game/tables/RefBase.h"
#include "game/tables/RefMap.h"

// One gift of the daily chain: its reward and the minutes to wait for it.
class RefGift : public RefBase {
 public:
  using KeyType = int;
  static inline RefMap<int, RefGift> cacheMap;

  int Id = 0;
  int Value = 0;
  ::RewardType RewardType = ::RewardType::AddEnergy;
  int Time = 0;
  std::string Unit;
  std::string ImgName;

  std::string GetFirstKeyName() const override { return "Id"; }
  void LoadByLine(const RowMap& _value, int _line) override;

  static const RefGift* GetRef(int id);
};
