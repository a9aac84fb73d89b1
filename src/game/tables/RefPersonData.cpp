/*
 * Reads a row of the person table into typed fields and finds persons by Id; a miss is logged and
 * yields null.
 */
#include "game/tables/RefPersonData.h"

#include "engine/core/Log.h"

void RefPersonData::LoadByLine(const RowMap& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Id = GetInt("Id");
  Price = GetPrice("Price");
  // The columns are called Name, Prefab and Image, unlike the fields they fill.
  PersonName = GetString("Name");
  PrefabName = GetString("Prefab");
  ImageName = GetString("Image");
}

const RefPersonData* RefPersonData::GetRef(int id) {
  const RefPersonData* found = cacheMap.Find(id);
  if (!found) engine::Log::Error("error RefPersonData key:" + std::to_string(id));
  return found;
}
