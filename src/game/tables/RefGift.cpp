/*
 * Reads a row of the gift table into typed fields and finds gifts by Id; a miss is logged and
 * yields null.
 */
#include "game/tables/RefGift.h"

#include "engine/core/Log.h"

void RefGift::LoadByLine(const RowMap& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Id = GetInt("Id");
  Value = GetInt("Value");
  // The leading :: picks the enum, because inside the class the plain name is the field.
  RewardType = GetEnum<::RewardType>("RewardType");
  Time = GetInt("Time");
  Unit = GetString("Unit");
  ImgName = GetString("ImgName");
}

const RefGift* RefGift::GetRef(int id) {
  const RefGift* found = cacheMap.Find(id);
  if (!found) engine::Log::Error("error RefGift key:" + std::to_string(id));
  return found;
}
