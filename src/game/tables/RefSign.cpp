/*
 * Reads a row of the sign-in table into typed fields and finds rewards by Day, which is the key
 * here instead of an Id.
 */
#include "game/tables/RefSign.h"

#include "engine/core/Log.h"

void RefSign::LoadByLine(const RowMap& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Day = GetInt("Day");
  Value = GetInt("Value");
  RewardType = GetEnum<::RewardType>("RewardType");
  Unit = GetString("Unit");
  ImgName = GetString("ImgName");
}

const RefSign* RefSign::GetRef(int day) {
  const RefSign* found = cacheMap.Find(day);
  if (!found) engine::Log::Error("error RefSign key:" + std::to_string(day));
  return found;
}
