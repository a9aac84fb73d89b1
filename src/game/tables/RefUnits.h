#pragma once

#include <string>

#include "game/tables/RefBase.h"
#include "game/tables/RefMap.h"

// Suffix of big amounts: record n names 1000 to the power n + 1 ("K" for thousands).
class RefUnits : public RefBase {
 public:
  using KeyType = int;
  static inline RefMap<int, RefUnits> cacheMap;

  int UnitsID = 0;
  std::string Part;

  std::string GetFirstKeyName() const override { return "UnitsID"; }
  void LoadByLine(const RowMap& _value, int _line) override;

  static const RefUnits* GetRef(int id);
};
