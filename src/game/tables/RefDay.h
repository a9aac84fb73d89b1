#pragma once

#include "game/tables/RefBase.h"
#include "game/tables/RefMap.h"

// One day of a person's programme: the day is passed once the person's total of levels reaches Need.
class RefDay : public RefBase {
 public:
  using KeyType = int;
  static inline RefMap<int, RefDay> cacheMap;

  int Id = 0;
  int Count = 0;
  int Need = 0;

  std::string GetFirstKeyName() const override { return "Id"; }
  void LoadByLine(const RowMap& _value, int _line) override;

  static const RefDay* GetRef(int id);
};
