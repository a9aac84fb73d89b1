/*
 * Copies a row of the day table into typed fields and finds days by Id, logging a miss and
 * returning null.
 */
#include "game/tables/RefDay.h"

#include "engine/core/Log.h"

void RefDay::LoadByLine(const RowMap& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Id = GetInt("Id");
  Count = GetInt("Count");
  Need = GetInt("Need");
}

const RefDay* RefDay::GetRef(int id) {
  const RefDay* found = cacheMap.Find(id);
  if (!found) engine::Log::Error("error RefDay key:" + std::to_string(id));
  return found;
}
