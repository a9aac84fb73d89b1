#pragma once

#include <string>

#include "game/tables/RefBase.h"
#include "game/tables/RefMap.h"

// One person: unlock price, shown name, figure template (pool folder "People") and portrait sprite
// (atlas "People"; the same name + "C" in atlas "Big" is the large picture).
class RefPersonData : public RefBase {
 public:
  using KeyType = int;
  static inline RefMap<int, RefPersonData> cacheMap;

  int Id = 0;
  double Price = 0.0;
  std::string PersonName;
  std::string PrefabName;
  std::string ImageName;

  std::string GetFirstKeyName() const override { return "Id"; }
  void LoadByLine(const RowMap& _value, int _line) override;

  static const RefPersonData* GetRef(int id);
};
