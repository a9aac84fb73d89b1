/*
 * Gives the economy tests a booted run, builders for table rows and short names for the managers.
 * The order matters: a test first puts its rows into the shared table caches, then calls
 * StartEconomy, and only then asks for people, exercises or groups. Values a manager loads at
 * start, such as stored levels, must also be written before that call.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/economy/CurrencyMgr.h"
#include "game/economy/PersonMgr.h"
#include "game/rewards/RewardMgr.h"
#include "game/tables/RefDay.h"
#include "game/tables/RefExerciseData.h"
#include "game/tables/RefPersonData.h"
#include "game/tables/RefUnits.h"
#include "support/GameRunFixture.h"

// A run whose start-up routine never gets a frame: the scene, the bus and the stores are live, the
// tables hold only what a test puts in them, and the economy is brought up by the test itself.
class EconomyFixture : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check
    // Boot would run on a half-prepared host.
    if (HasFatalFailure()) return;
    Host().Boot();
  }

  // Left as it is, a row costs 10, 15, 20 … and has no requirements, so its exercise is open from
  // the start.
  struct ExerciseRow {
    ExercisesType type = ExercisesType::WarmUp;
    double baseCost = 10.0;
    float coeff = 2.0f;
    int ips = 1;
    int levelCap = 100;
    GroupUpgradeType category = GroupUpgradeType::Stretching;
    std::vector<ExercisesType> requireItems;
    std::vector<int> requireLevels;
  };

  static void PutDays(const std::vector<int>& needs) {
    int id = 1;
    for (int need : needs) {
      auto row = std::make_unique<RefDay>();
      row->Id = id;
      row->Need = need;
      RefDay::cacheMap.Put(id++, std::move(row));
    }
  }

  static void PutPerson(int id, double price) {
    auto row = std::make_unique<RefPersonData>();
    row->Id = id;
    row->Price = price;
    row->PersonName = "Person " + std::to_string(id);
    row->PrefabName = "Person" + std::to_string(id);
    row->ImageName = "P" + std::to_string(id);
    RefPersonData::cacheMap.Put(id, std::move(row));
  }

  // Rows for all nine exercises of a person: `rows` replaces the default row of its type.
  static void PutExercises(int personId, const std::vector<ExerciseRow>& rows = {}) {
    for (int t = 0; t < EnumCount<ExercisesType>(); ++t) {
      ExerciseRow row;
      row.type = static_cast<ExercisesType>(t);
      for (const ExerciseRow& given : rows) {
        if (given.type == row.type) row = given;
      }
      auto record = std::make_unique<RefExerciseData>();
      // Leaves room for 100 types per person: person 1's rows start at 100 and cannot collide with
      // person 0's.
      record->Id = personId * 100 + t;
      record->Type = row.type;
      record->PersonIndex = personId;
      record->UpgradeName = EnumName(row.type);
      record->UpgradeType = row.category;
      record->BaseCost = row.baseCost;
      record->Coeff = row.coeff;
      record->Ips = row.ips;
      record->LevelCap = row.levelCap;
      record->RequireItems = row.requireItems;
      record->RequireLevels = row.requireLevels;
      // Read before the move, since the order in which the arguments of Put are evaluated is not
      // fixed and record could already be empty.
      const int key = record->Id;
      RefExerciseData::cacheMap.Put(key, std::move(record));
    }
  }

  static void PutUnits(const std::vector<std::string>& parts) {
    int id = 0;
    for (const std::string& part : parts) {
      auto row = std::make_unique<RefUnits>();
      // Counts from 0, so the first part given is the unit after one division by 1000.
      row->UnitsID = id;
      row->Part = part;
      RefUnits::cacheMap.Put(id++, std::move(row));
    }
  }

  // The managers of the economy in their start-up order.
  static void StartEconomy() {
    CurrencyMgr::Instance().Init();
    RewardMgr::Instance().Init();
    PersonMgr::Instance().Init();
  }

  static CurrencyMgr& Currency() { return CurrencyMgr::Instance(); }
  static PersonMgr& People() { return PersonMgr::Instance(); }
  // Dereferenced without a check: the person must have a row and StartEconomy must have run.
  static PersonData& Person(int id) { return *PersonMgr::Instance().GetPersonData(id); }
  static ExerciseData& Exercise(int personId, ExercisesType type) {
    return *PersonMgr::Instance().GetPersonData(personId)->GetExerciseData(type);
  }
  static GroupUpgradesData& Group(GroupUpgradeType type) {
    return *PersonMgr::Instance().GetGroupUpgradesData(type);
  }
};
