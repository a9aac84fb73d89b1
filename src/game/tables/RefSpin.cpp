/*
 * Reads a row of the spin table and finds it by Id. A found pointer lasts until the map is cleared
 * or the row's key is put again.
 */
#include "game/tables/RefSpin.h"

#include "engine/core/Log.h"

void RefSpin::LoadByLine(const RowMap& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Id = GetInt("Id");
  Value = GetInt("Value");
  RewardType = GetEnum<::RewardType>("RewardType");
  Unit = GetString("Unit");
  ImgName = GetString("ImgName");
}

const RefSpin* RefSpin::GetRef(int id) {
  const RefSpin* found = cacheMap.Find(id);
  if (!found) engine::Log::Error("error RefSpin key:" + std::to_string(id));
  return found;
}
