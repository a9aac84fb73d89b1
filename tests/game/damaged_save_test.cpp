/*
 * Writes bad values into the preference store before the game boots, then boots, plays, quits and
 * boots again to see that it still reaches its main screen with finite balances. In the first
 * suite each case is a function that picks a value from the way a key is read, and that value is
 * stored under every key at once. The second suite damages single keys or moves the clock, and
 * checks the exact state the game recovers to. In both, the store and the clock must be set before
 * the boot, because the tests judge what the game makes of them as it starts.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/app/Launch.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/OfflineEarnings.h"
#include "game/economy/PersonMgr.h"
#include "game/rewards/GiftMgr.h"
#include "game/rewards/RewardMgr.h"
#include "game/rewards/SignMgr.h"
#include "game/runner/ScriptPointer.h"
#include "game/services/RateMgr.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/TimeMgr.h"
#include "game/tables/RefGift.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

// A save damaged on disk, edited by hand or written by an older build must never crash the game,
// leave it with a balance that is not a number, or keep it from reaching the main screen.
namespace {

using engine::Prefs;
using Value = engine::MemoryPrefs::Value;

// How the game reads a key, which decides what a hostile value for it looks like.
enum class Read { Int, Bool, Float, Double, Text };

struct StoredKey {
  std::string key;
  Read read;
};

// Turns the literals into std::string, so the callers can join them to a key prefix with +.
std::vector<std::string> Names(std::initializer_list<const char*> names) {
  return {names.begin(), names.end()};
}

// Every key the game reads, the keyed ones for the first four people, gifts and exercises.
std::vector<StoredKey> KnownKeys() {
  std::vector<StoredKey> keys = {
      {"Gold", Read::Text},
      {"DiamondKey", Read::Text},
      {"OpenGameTimeKey", Read::Text},
      {"LeaveGameTimeKey", Read::Text},
      {"FirstLoginTimeKey", Read::Text},
      {"ActiveTimeKey", Read::Int},
      {"GameTimeKey", Read::Double},
      {"FirstTimeKey", Read::Text},
      {"LastRateTimeKey", Read::Text},
      {"RateCountKey", Read::Int},
      {"HasRating", Read::Bool},
      {"REMOVE_NO_KEY", Read::Bool},
      {"OpenMusic", Read::Bool},
      {"OpenVirate", Read::Bool},
      {"CurrentGuideIdKey", Read::Int},
      {"CurrentGiftIdKey", Read::Int},
      {"RefreshGiftTimeKey", Read::Text},
      {"FreeSpinStateKey", Read::Int},
      {"FreeSpinTimeKey", Read::Text},
      {"signDayKey", Read::Int},
      {"lastSignDateKey", Read::Text},
      {"UpgradeCountKey", Read::Int},
      {"SpinPrizePendingKey", Read::Int},
      {"OfflineOfferKey", Read::Double},
      {"OfflineOfferAwayKey", Read::Double},
      {"OfflineOfferCountedKey", Read::Double},
      {"OfflineOfferTimeKey", Read::Text},
      {"WindowSize", Read::Text},
  };
  const auto guides = Names({"Energy", "WarmUp", "UpgradeCount", "Gift", "UpgradeToGroup", "GroupUpgrade",
                             "UpgradeToCommon", "AutoClick", "AddEnergy", "DoubleEnergy", "Spin", "Daily"});
  for (const std::string& g : guides) {
    keys.push_back({"GuideStateKey_id" + g, Read::Int});
    keys.push_back({"TimeKey_id" + g, Read::Double});
  }
  for (const std::string& r : Names({"AddEnergy", "Spin", "AutoClick", "DoubleEnergy"})) {
    keys.push_back({"RewardTimeKey_type" + r, Read::Float});
    keys.push_back({"AdCountKey_Type" + r, Read::Int});
  }
  for (const std::string& g :
       Names({"Tap", "Offline", "Bonus", "Stretching", "Aerobic", "Anaerobic", "Shaping"})) {
    keys.push_back({"LevelKey_type" + g, Read::Int});
  }
  const auto exercises = Names(
      {"WarmUp", "Stepper", "Dumbbell", "ThinWaist", "WallPulley", "Treadmill", "JumpRope", "Squat", "Yoga"});
  for (int id = 0; id <= 3; ++id) {
    const std::string n = std::to_string(id);
    keys.push_back({"PersonLockKey_Id" + n, Read::Bool});
    keys.push_back({"DayKey_id" + n, Read::Int});
    keys.push_back({"ProgresssKey_id" + n, Read::Float});
    keys.push_back({"NextDayLeftKey_id" + n, Read::Int});
    keys.push_back({"LastWeight_Id" + n, Read::Float});
    keys.push_back({"State_Id" + n, Read::Int});
    keys.push_back({"StateTimeKey_Id" + n, Read::Text});
    keys.push_back({"DayRewardPendingKey_Id" + n, Read::Int});
    // Builds names such as ExerciseLevel_TypeYoga_Id3. Four people with nine exercises and two
    // keys each make 72 keys.
    for (const std::string& e : exercises) {
      keys.push_back({"ExerciseLevel_Type" + e + "_Id" + n, Read::Int});
      keys.push_back({"ExerciseUnlock_Type" + e + "_Id" + n, Read::Bool});
    }
  }
  return keys;
}

// What one class of hostile value stores for a key read as `read`; nothing leaves the key alone.
using Hostile = std::function<std::optional<Value>(Read)>;

struct HostileCase {
  const char* name;
  Hostile value;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.name;
}

// Bool keys are given the same hostile ints as Int keys, so a flag may be handed INT_MAX or -1
// instead of 0 or 1.
bool IsNumberRead(Read read) {
  return read == Read::Int || read == Read::Bool;
}

// One number in the kind each key is read with: an int, a float, or its text.
Hostile Number(int asInt, float asFloat, const char* asText) {
  // Double keys fall through to the text form together with Text keys. For the case named huge,
  // RateCountKey gets INT_MAX, a Float key gets FLT_MAX, and both Gold and GameTimeKey get the
  // string "1e308". The lambda keeps only the pointer to the text, so callers must pass a literal
  // or something that lives as long.
  return [=](Read read) -> std::optional<Value> {
    if (IsNumberRead(read)) return Value{asInt};
    if (read == Read::Float) return Value{asFloat};
    return Value{std::string(asText)};
  };
}

// Ignores how the key is read, so numeric keys receive a string as well.
Hostile Text(const char* text) {
  return [=](Read) -> std::optional<Value> { return Value{std::string(text)}; };
}

Hostile DateText(const char* text) {
  return [=](Read read) -> std::optional<Value> {
    // Only Text keys are changed, but those include Gold and DiamondKey, so the balances receive a
    // date too.
    if (read != Read::Text) return std::nullopt;
    return Value{std::string(text)};
  };
}

std::string PrintCase(const ::testing::TestParamInfo<HostileCase>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    // GoogleTest accepts only letters, digits and underscores in a parameter name. The cast is
    // needed because isalnum is undefined for a negative char.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

const float kFloatInf = std::numeric_limits<float>::infinity();
const float kFloatNan = std::numeric_limits<float>::quiet_NaN();

// The names become test names, so they must stay unique. An int cannot hold NaN, so the nan cases
// give Int and Bool keys 0. The text 1e308 still fits a double but overflows once doubled, while
// 1e999 is already too large to be read as a finite one.
const HostileCase kHostileCases[] = {
    {"wrong_type",
     [](Read read) -> std::optional<Value> {
       // Each kind gets a value of another type that would look reasonable if converted: numbers
       // arrive as text, and Double and Text keys arrive as the int 7.
       if (IsNumberRead(read)) return Value{std::string("12")};
       if (read == Read::Float) return Value{std::string("0.5")};
       return Value{7};
     }},
    {"float_where_int",
     [](Read read) -> std::optional<Value> {
       // Float keys get an int, and all other keys, Text ones included, get the float 2.5.
       if (read == Read::Float) return Value{3};
       return Value{2.5f};
     }},
    {"empty", Text("")},
    {"garbage", Text("garbage")},
    {"int_max", Number(INT_MAX, static_cast<float>(INT_MAX), "2147483647")},
    {"int_min", Number(INT_MIN, static_cast<float>(INT_MIN), "-2147483648")},
    {"minus_one", Number(-1, -1.0f, "-1")},
    {"huge", Number(INT_MAX, FLT_MAX, "1e308")},
    {"huge_negative", Number(INT_MIN, -FLT_MAX, "-1e308")},
    {"beyond_double", Number(INT_MAX, kFloatInf, "1e999")},
    {"nan", Number(0, kFloatNan, "nan")},
    {"nan_as_saved", Number(0, kFloatNan, "NaN")},
    {"inf", Number(INT_MAX, kFloatInf, "inf")},
    {"inf_as_saved", Number(INT_MAX, kFloatInf, "Infinity")},
    {"minus_inf_as_saved", Number(INT_MIN, -kFloatInf, "-Infinity")},
    {"far_future_dates", DateText("9999-12-31 23:59:59")},
    {"ancient_dates", DateText("0001-01-01 00:00:00")},
};

class DamagedSaveFixture : public GameRunFixture {
 protected:
  // Runs frames until Launch reports that it is initialised, 600 at most, and stops early if the
  // game quits. It returns without complaint either way, so callers follow it with checks of their
  // own. HasInstance is tested first so that Instance is not asked for too early.
  void BootToMainScreen() {
    Host().Boot();
    for (int i = 0; i < 600 && Host().IsRunning() && !(Launch::HasInstance() && Launch::Instance()->isInit);
         ++i)
      Host().Frames(1);
    Host().Frames(3);
  }

  // About half a minute on the main screen's usual paths. A tap a popup swallows is fine.
  void Play() {
    ScriptPointer finger(Host());
    const char* taps[] = {
        "GuideWindow/BtnRoot/btn_energy",
        "GuideWindow/BtnRoot/BtnUpgrade",
        "MainWindow/Energy/btn_energy",
        "MainWindow/Energy/btn_energy",
        "MainWindow/Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount",
        "MainWindow/Bottom/Upgrade/CommonUpgrade/Viewport/Content/#0/BtnUpgrade",
        "MainWindow/Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount",
        "MainWindow/Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount",
        "MainWindow/Bottom/Upgrade/CommonUpgrade/Viewport/Content/#1/BtnUpgrade",
        "MainWindow/Bottom/Bottom/Scroll View/Viewport/Content/#1",
        "MainWindow/Bottom/Upgrade/Unlock/btn_unlock",
        "MainWindow/Bottom/Bottom/Scroll View/Viewport/Content/#0",
        "MainWindow/Bottom/Bottom/btn_upgrade",
        "MainWindow/Bottom/Upgrade/GroupUpgrade/Viewport/Content/#0/BtnUpgrade",
        "MainWindow/Bottom/Bottom/btn_upgrade",
    };
    for (const char* target : taps) {
      // A game that has quit cannot be tapped; returning here leaves it to the health check that
      // follows to report the failure.
      if (!Host().IsRunning()) return;
      finger.Tap(target);
      // Fifteen taps with two seconds after each make the half minute.
      Host().Advance(2.0);
    }
  }

  // Joins the names in list order with commas, and gives an empty string when there is no window
  // manager yet.
  std::string OpenWindows() const {
    std::string joined;
    if (!WindowMgr::HasInstance()) return joined;
    for (const std::string& name : WindowMgr::Instance().openList)
      joined += (joined.empty() ? "" : ",") + name;
    return joined;
  }

  // ASSERT guards what the next lines need, such as a manager that must exist before it is asked
  // for a value. It returns from the function at once, which is why this helper must return void.
  void ExpectHealthyRun(const std::string& when) {
    ASSERT_TRUE(Host().IsRunning()) << when;
    ASSERT_TRUE(CurrencyMgr::HasInstance()) << when;
    EXPECT_TRUE(std::isfinite(CurrencyMgr::Instance().Gold())) << when;
    EXPECT_TRUE(std::isfinite(CurrencyMgr::Instance().Diamond())) << when;
    ASSERT_TRUE(PersonMgr::HasInstance()) << when;
    EXPECT_TRUE(std::isfinite(PersonMgr::Instance().Ips())) << when;
    // Also fails for NaN, since every ordered comparison with NaN is false.
    EXPECT_GE(PersonMgr::Instance().Ips(), 0.0) << when;
    // Finding the text at position 0 means the list starts with these two windows in this order;
    // popups opened after them are allowed.
    EXPECT_EQ(OpenWindows().rfind("DataWindow,MainWindow", 0), 0u) << when << ": open " << OpenWindows();
  }
};

class DamagedSaveTest : public DamagedSaveFixture, public ::testing::WithParamInterface<HostileCase> {
 protected:
  // Every key the game reads: the known ones, plus whatever a clean session writes (read the way
  // it was stored), so a key added later is attacked too.
  std::vector<StoredKey> AllKeys() {
    // Starts from the known keys, plays one undamaged session, and adds each stored key that is
    // not yet listed.
    std::vector<StoredKey> keys = KnownKeys();
    std::map<std::string, Read> seen;
    for (const StoredKey& k : keys) seen[k.key] = k.read;
    {
      // The fixture is restarted before and after the clean session, so that session shares no run
      // with the one under test. Each TearDown here is followed by a SetUp, which leaves the
      // fixture set up for the test and for the TearDown that GoogleTest calls at the end.
      GameRunFixture::TearDown();
      GameRunFixture::SetUp();
      BootToMainScreen();
      Play();
      Host().Quit();
      // Read after Quit so that keys written on the way out are found too. The reference points
      // into the store, so the keys are copied out before the TearDown below.
      const auto& values = static_cast<engine::MemoryPrefs&>(Host().Store()).Values();
      for (const auto& [key, value] : values) {
        // Known keys keep the kind listed for them, because the stored form is coarser: it cannot
        // tell a Bool from an Int or a Double from a Text.
        if (seen.count(key)) continue;
        const auto kind = engine::MemoryPrefs::KindOf(value);
        const Read read = kind == engine::PrefsStore::Kind::Int     ? Read::Int
                          : kind == engine::PrefsStore::Kind::Float ? Read::Float
                                                                    : Read::Text;
        keys.push_back({key, read});
        seen[key] = read;
      }
      GameRunFixture::TearDown();
      GameRunFixture::SetUp();
    }
    return keys;
  }

  // Stores each value under its own type, even where that is not the type the game expects. get_if
  // gives null for a type the variant does not hold, so only the matching setter runs.
  void Prefill(const std::vector<StoredKey>& keys, const Hostile& hostile) {
    for (const StoredKey& k : keys) {
      const std::optional<Value> value = hostile(k.read);
      if (!value) continue;
      if (const int* i = std::get_if<int>(&*value)) Prefs::SetInt(k.key, *i);
      if (const float* f = std::get_if<float>(&*value)) Prefs::SetFloat(k.key, *f);
      if (const std::string* s = std::get_if<std::string>(&*value)) Prefs::SetString(k.key, *s);
    }
  }

  // A missing key gives nothing; otherwise the result is what the game's own parser makes of the
  // saved text.
  static std::optional<double> SavedBalance(const char* key) {
    if (!Prefs::HasKey(key)) return std::nullopt;
    return LocalDataBuffer::ParseDouble(Prefs::GetString(key, ""));
  }
};

TEST_P(DamagedSaveTest, BootsPlaysAndRestartsWithFiniteBalances) {
  // Must come before Prefill, because collecting the keys restarts the fixture, and the damaged
  // values have to go into the store that the test then boots from.
  const std::vector<StoredKey> keys = AllKeys();
  Prefill(keys, GetParam().value);

  BootToMainScreen();
  ExpectHealthyRun("first boot");
  Play();
  ExpectHealthyRun("after playing");
  // Taken while the game still runs, to be compared first with the saved text and then with the
  // next session.
  const double gold = CurrencyMgr::Instance().Gold();
  const double diamond = CurrencyMgr::Instance().Diamond();
  Host().Quit();
  // A balance the run changed is written back readable; one it never touched may keep its
  // damaged text, which every run reads as 0 again.
  if (gold != 0.0) {
    const std::optional<double> saved = SavedBalance("Gold");
    ASSERT_TRUE(saved.has_value()) << "the gold is unreadable after the save";
    // Exact equality demands that the saved text holds enough digits to give back the same double.
    EXPECT_EQ(*saved, gold);
  }

  BootToMainScreen();
  ExpectHealthyRun("after the restart");
  // Gold may have grown by the time it is read again but must not shrink, while the diamonds have
  // to match exactly.
  EXPECT_GE(CurrencyMgr::Instance().Gold(), gold) << "the balance of the last run is kept";
  EXPECT_EQ(CurrencyMgr::Instance().Diamond(), diamond);
  Host().Advance(5.0);
  ExpectHealthyRun("after the restart and a few seconds");
  Host().Quit();
}

// Makes one test for each hostile value, with a name ending in the case's name, such as int_max.
INSTANTIATE_TEST_SUITE_P(EveryKey, DamagedSaveTest, ::testing::ValuesIn(kHostileCases), PrintCase);

// Stored counts and times that are out of range, or lie after now, read as something the game can go
// on from.
class DamagedTimeTest : public DamagedSaveFixture {
 protected:
  static engine::DateTime At(int year, int month, int day, int hour) {
    return engine::DateTime::FromParts(year, month, day, hour, 0, 0);
  }
};

TEST_F(DamagedTimeTest, ActiveDaysOutOfRangeStayInRangeOnTheNextDay) {
  struct Case {
    int stored;
    int afterANewDay;
  };
  // A new day normally adds one. INT_MAX has to stay put, since one more would overflow, and a
  // count below 1 ends at 2, as if it had been 1 before the new day was added.
  const Case cases[] = {{INT_MAX, INT_MAX}, {0, 2}, {-7, 2}, {INT_MIN, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case starts from an empty store, so nothing saved by the case before it can decide the
    // result.
    Prefs::DeleteAll();
    Prefs::SetInt("ActiveTimeKey", c.stored);
    Prefs::SetString("OpenGameTimeKey", "2026-12-22 10:00:00");  // yesterday
    // Created before the boot so that warnings logged while the save is being loaded are counted.
    engine::LogCapture log;
    BootToMainScreen();
    ExpectHealthyRun("a new day");
    EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), c.afterANewDay);
    Host().Quit();
    // The count in memory was checked above; this one shows that the corrected value is also what
    // gets saved.
    EXPECT_EQ(Prefs::GetInt("ActiveTimeKey"), c.afterANewDay);
    EXPECT_EQ(log.Count("stored active days"), c.stored < 1 ? 1u : 0u) << "a count below 1 is reported";
  }
}

TEST_F(DamagedTimeTest, PlaySecondsThatAreNoCountStartFromZero) {
  for (const char* stored : {"NaN", "Infinity", "-Infinity", "-30"}) {
    SCOPED_TRACE(stored);
    Prefs::DeleteAll();
    Prefs::SetString("GameTimeKey", stored);
    engine::LogCapture log;
    BootToMainScreen();
    Host().Advance(3.0);
    const double seconds = TimeMgr::Instance()->GameTotalTime();
    // Three seconds are played, with one second of slack either way. The bounds catch a bad start
    // that slipped through: -30 would give about -27, infinity breaks the upper bound and NaN
    // fails both.
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 4.0);
    EXPECT_EQ(log.Count("stored play time"), 1u);
    Host().Quit();
  }
}

// A player who once ran the game with the clock far ahead, then set it right again.
TEST_F(DamagedTimeTest, ASessionInYear9999LeavesNothingWaitingOnANormalClock) {
  // This session leaves traces dated in 9999: a claimed sign-in day, a running free spin countdown
  // and an opened rating window. The later boots must cope with all of them.
  engine::Clock::Set(At(9999, 12, 30, 10));
  BootToMainScreen();
  ASSERT_TRUE(SignMgr::Instance().TrySign(1));
  RewardData* spins = RewardMgr::Instance().GetRewardData(RewardType::Spin);
  spins->AddReward(1);
  spins->UseReward(1);
  ASSERT_EQ(RewardMgr::Instance().SpinState(), FreeSpinState::Counting);
  RateMgr::Instance()->OpenWindow();
  Host().Frames(3);
  Host().Quit();

  const engine::DateTime today = At(2026, 12, 23, 10);
  // Changed between Quit and the next boot, so the game first meets the earlier time while it
  // loads its save.
  engine::Clock::Set(today);
  BootToMainScreen();
  ExpectHealthyRun("back on a normal clock");
  GiftData* first = GiftMgr::Instance().GetGiftData(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->State(), GiftState::ReducingTime);
  // Data().Time is in minutes, hence the factor of 60: a wait of 5 may show at most 300 seconds.
  // Measured against the stored date in 9999, it would otherwise run for thousands of years.
  EXPECT_LE(first->GetLiftTime(), first->Data().Time * 60.0) << "never longer than its own wait";
  // Two seconds more than the full wait, so the gift must be ready by then even if its countdown
  // started over at this boot.
  Host().Advance(first->Data().Time * 60.0 + 2.0);
  EXPECT_EQ(first->State(), GiftState::CanTaken);

  // 10800 seconds are three hours, so the countdown may start again in full but not last longer.
  EXPECT_LE(RewardMgr::Instance().GetFreeSpinLeftTime(), 10800.0);
  EXPECT_EQ(SignMgr::Instance().GetSignInfo(2)->SignState(), SignState::SignLock)
      << "claimed today, as it counts";
  const std::int64_t now = TimeMgr::Instance()->GetTimeStamp(true);
  // Both stamps were made in 9999; after loading, neither may lie later than the present.
  EXPECT_LE(RateMgr::Instance()->FirstTime(), now);
  EXPECT_LE(RateMgr::Instance()->LastOpenRateWindowTime(), now);

  // Losing and regaining focus an hour apart must record both moments on the corrected clock, so
  // the time away comes out as exactly 3600 seconds.
  App().SetFocus(false);
  engine::Clock::Advance(3600);
  App().SetFocus(true);
  const TimeMgr* clock = TimeMgr::Instance();
  EXPECT_EQ(OfflineEarnings::AwaySeconds(clock->LeaveGameTime(), clock->OpenGameTime()), 3600.0);

  Host().Quit();
  // Less than 24 hours after the last boot but on a new date, so the second sign-in has to open by
  // calendar day and not after a full day.
  engine::Clock::Set(At(2026, 12, 24, 9));  // the next morning
  BootToMainScreen();
  Host().Advance(1.5);  // the free spin is checked once a second
  EXPECT_EQ(RewardMgr::Instance().SpinState(), FreeSpinState::Ready) << "three hours have passed";
  EXPECT_EQ(RewardMgr::Instance().GetRewardData(RewardType::Spin)->RewardValue(), 1.0f);
  EXPECT_EQ(SignMgr::Instance().GetSignInfo(2)->SignState(), SignState::CanSign);
  // The first gift was ready the day before but never taken; it is still the current one and is
  // counting down again on the new day.
  EXPECT_EQ(GiftMgr::Instance().CurrentId(), 0);
  EXPECT_EQ(GiftMgr::Instance().GetGiftData(0)->State(), GiftState::ReducingTime);
  Host().Quit();
}

}  // namespace
