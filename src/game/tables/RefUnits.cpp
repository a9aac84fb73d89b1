/*
 * Reads a row of the units table and finds it by UnitsID, logging a miss and returning null.
 */
#include "game/tables/RefUnits.h"

#include "engine/core/Log.h"

void RefUnits::LoadByLine(const RowMap& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  UnitsID = GetInt("UnitsID");
  Part = GetString("Part");
}

const RefUnits* RefUnits::GetRef(int id) {
  const RefUnits* found = cacheMap.Find(id);
  if (!found) engine::Log::Error("error RefUnits key:" + std::to_string(id));
  return found;
}
