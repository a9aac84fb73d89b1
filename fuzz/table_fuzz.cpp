// Table text of any shape, loaded as every table of the game: nothing aborts, and every price a
// loaded row gives is a readable number of 0 or more.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/core/RunReset.h"
#include "game/tables/D2TableMgr.h"
#include "game/tables/RefDay.h"
#include "game/tables/RefExerciseData.h"
#include "game/tables/RefGift.h"
#include "game/tables/RefGuide.h"
#include "game/tables/RefPersonData.h"
#include "game/tables/RefSign.h"
#include "game/tables/RefSpin.h"
#include "game/tables/RefUnits.h"

namespace {

// Each row type brings its own static cacheMap and its name through TableName, so one text can be
// pushed through every row layout.
template <typename TValue>
void LoadAs(const std::string& text) {
  D2TableMgr::LoadByTable(TValue::cacheMap, D2TableMgr::LoadTableByText(TableName<TValue>(), text, 2, 3));
}

// Reads the maps that LoadAs filled, so it has to run after the loads. With no rows loaded both
// loops do nothing.
void CheckPrices() {
  for (const RefExerciseData& e : RefExerciseData::cacheMap.Values()) {
    FUZZ_CHECK(std::isfinite(e.BaseCost) && e.BaseCost >= 0.0, "an exercise's first price is readable");
    FUZZ_CHECK(std::isfinite(e.Coeff) && e.Coeff > 0.0f, "an exercise's price divisor is above 0");
    // Coeff is the divisor in the price below, where 0 would give infinity, or NaN for a BaseCost
    // of 0.
    for (int level : {0, 1, e.LevelCap}) {
      // BaseCost 100 and Coeff 4 at level 10 give 100 + 25 * 10 = 350. The price is linear in the
      // level, so level 0 and the cap bound what lies between; a negative cap counts as level 0.
      const double price = e.BaseCost + e.BaseCost / static_cast<double>(e.Coeff) * std::max(level, 0);
      FUZZ_CHECK(std::isfinite(price) && price >= 0.0, "an exercise's price is readable up to its cap");
    }
  }
  for (const RefPersonData& p : RefPersonData::cacheMap.Values()) {
    FUZZ_CHECK(std::isfinite(p.Price) && p.Price >= 0.0, "a person's price is readable");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(AsText(data, size));
  LoadAs<RefUnits>(text);
  LoadAs<RefExerciseData>(text);
  LoadAs<RefPersonData>(text);
  LoadAs<RefDay>(text);
  LoadAs<RefGift>(text);
  LoadAs<RefSign>(text);
  LoadAs<RefSpin>(text);
  LoadAs<RefGuide>(text);
  CheckPrices();
  engine::RunReset::ResetAll();
  engine::Log::ClearLines();
  return 0;
}
