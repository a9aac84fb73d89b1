/*
 * Checks how the economy keeps its balances and turns amounts, times, colours and screen points
 * into what is shown. The balance tests drive the shared currency manager and watch its broadcasts
 * through GoldListener, so the moment a listener is created, before or after Init or SetGold,
 * decides which broadcasts it counts. The amount tests fill the units table first and then compare
 * texts. The fixed-point formatter is also held against a slow digit-by-digit reference over
 * random values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/GameConst.h"
#include "game/economy/ToolMgr.h"
#include "game/economy_fixture.h"
#include "game/frame/Send.h"

namespace {

// Keeps each gold change as a pair of the difference and the resulting balance, and the text of
// each tip. The registrations hold this object's address, so it must not be copied or moved while
// in use.
struct GoldListener {
  std::vector<std::pair<double, double>> changes;
  std::vector<std::string> tips;
  void OnGoldChange(const Payload& p) {
    changes.emplace_back(PayloadAt<double>(p, 0), PayloadAt<double>(p, 1));
  }
  void OnShowTip(const Payload& p) { tips.push_back(PayloadAt<std::string>(p, 0)); }
  GoldListener() {
    Send::RegisterMsg(SendType::GoldChange, BroadcastCallBack::Of<&GoldListener::OnGoldChange>(this));
    Send::RegisterMsg(SendType::ShowTip, BroadcastCallBack::Of<&GoldListener::OnShowTip>(this));
  }
  ~GoldListener() {
    Send::UnregisterMsg(SendType::GoldChange, BroadcastCallBack::Of<&GoldListener::OnGoldChange>(this));
    Send::UnregisterMsg(SendType::ShowTip, BroadcastCallBack::Of<&GoldListener::OnShowTip>(this));
  }
};

using CurrencyTest = EconomyFixture;

TEST_F(CurrencyTest, FirstInitGivesZeroAndBroadcastsIt) {
  // Created before Init, because the broadcast under test is sent from inside Init.
  GoldListener listener;
  Currency().Init();
  EXPECT_EQ(Currency().Gold(), 0.0);
  EXPECT_EQ(Currency().Diamond(), 0.0);
  ASSERT_EQ(listener.changes.size(), 1u);
  EXPECT_EQ(listener.changes[0], (std::pair<double, double>{0.0, 0.0}));
}

TEST_F(CurrencyTest, StoredBalanceReadsBackAsExactlyTheSameDouble) {
  Currency().Init();
  // Chosen for needing nearly all digits of a double: 0.1 + 0.2 is 0.30000000000000004, and a text
  // cut to 15 digits would come back as 0.3, a different number.
  const double balances[] = {0.1 + 0.2, 1.0 / 3.0, 123456789.123456789, 1e300 / 7.0, 1e-300 / 3.0};
  for (double balance : balances) {
    Currency().SetGold(balance);
    EXPECT_TRUE(engine::Prefs::HasKey("Gold")) << "written at once, not at the next save";
    Host().Restart();
    GoldListener listener;
    Currency().Init();
    EXPECT_EQ(Currency().Gold(), balance);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].first, balance) << "Init sends the loaded gold twice";
    EXPECT_EQ(listener.changes[0].second, balance);
  }
}

TEST_F(CurrencyTest, SettingGoldBroadcastsChangeAndNewBalance) {
  Currency().Init();
  GoldListener listener;
  Currency().AddGold(250.5);
  Currency().AddGold(-50.5);
  EXPECT_EQ(Currency().Gold(), 200.0);
  EXPECT_EQ(listener.changes, (std::vector<std::pair<double, double>>{{250.5, 250.5}, {-50.5, 200.0}}));
}

TEST_F(CurrencyTest, PayingExactlyTheBalanceSucceedsAndOneMoreFails) {
  Currency().Init();
  Currency().SetGold(500.0);
  EXPECT_TRUE(Currency().IsCanMinusGold(500.0));
  EXPECT_TRUE(Currency().MinusGold(500.0));
  EXPECT_EQ(Currency().Gold(), 0.0);

  Currency().SetGold(500.0);
  // Starts after SetGold, so an empty list shows that a refused payment broadcasts no gold change.
  // The question and the payment are both refused, yet between them they leave one tip and one log
  // entry.
  GoldListener listener;
  EXPECT_FALSE(Currency().IsCanMinusGold(500.01));
  EXPECT_FALSE(Currency().MinusGold(500.01));
  EXPECT_EQ(Currency().Gold(), 500.0);
  EXPECT_TRUE(listener.changes.empty());
  EXPECT_EQ(listener.tips, (std::vector<std::string>{"Not Enough Gold"}));
  EXPECT_EQ(log_.Count("Not Enough Gold"), 1u);
}

TEST_F(CurrencyTest, DiamondFailureOnlyLogs) {
  Currency().Init();
  GoldListener listener;
  Currency().AddDiamond(3.0);
  EXPECT_FALSE(Currency().MinusDiamond(4.0));
  EXPECT_TRUE(Currency().MinusDiamond(3.0));
  EXPECT_EQ(Currency().Diamond(), 0.0);
  EXPECT_TRUE(listener.tips.empty());
  EXPECT_EQ(log_.Count("Not Enough Diamond"), 1u);
}

// A change whose input or result is not finite is refused with an error and leaves the balance,
// the stored text and the listeners alone. That makes six errors: NaN and infinity added, the
// second huge addition, NaN set, and NaN and minus infinity paid.
TEST_F(CurrencyTest, NoChangeLeavesABalanceThatIsNotAFiniteNumber) {
  Currency().Init();
  Currency().SetGold(1000.0);
  GoldListener listener;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = std::numeric_limits<double>::max();

  Currency().AddGold(nan);
  Currency().AddGold(inf);
  Currency().AddGold(huge);
  Currency().AddGold(huge);  // the second one would overflow
  Currency().SetGold(nan);
  EXPECT_FALSE(Currency().MinusGold(nan));
  EXPECT_FALSE(Currency().MinusGold(-inf));
  EXPECT_FALSE(Currency().MinusGold(inf));

  // The 1000 is far smaller than the gap between doubles near the maximum, so 1000.0 + huge rounds
  // to huge itself and is still finite.
  EXPECT_EQ(Currency().Gold(), 1000.0 + huge);
  EXPECT_TRUE(std::isfinite(Currency().Gold()));
  EXPECT_EQ(listener.changes.size(), 1u) << "only the one finite addition went through";
  EXPECT_EQ(listener.tips.size(), 1u) << "an infinite price is simply not affordable";
  EXPECT_GE(log_.Count(engine::LogLevel::Error), 6u);
  EXPECT_EQ(engine::Prefs::GetString("Gold", ""), CurrencyMgr::FormatBalance(1000.0 + huge));
}

TEST_F(CurrencyTest, UnreadableStoredBalanceReadsAsZero) {
  for (const char* stored : {"NaN", "Infinity", "lots"}) {
    engine::Prefs::SetString("Gold", stored);
    Currency().Init();
    EXPECT_EQ(Currency().Gold(), 0.0) << stored;
  }
  EXPECT_EQ(log_.Count("the stored balance Gold is not a number"), 3u);
}

using ToolMgrTest = EconomyFixture;

// An amount is divided by 1000 while it is at least 1000, and rounded only at the end: 999.6 is
// never divided and reads 1000, and 999950 becomes 999.95 and reads 1000.0K, not 1.0M. Divided
// amounts show one decimal, others none. 1e12 takes four divisions, which with four rows leaves no
// unit to show.
TEST_F(ToolMgrTest, CoinTextsDivideBeforeRoundingAndNeverDivideNegatives) {
  PutUnits({"K", "M", "B", "T"});
  struct Case {
    double coin;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},         {999, "999"},   {999.4, "999"},   {999.6, "1000"},     {0.5, "1"},    {2.5, "3"},
      {1000, "1.0K"},   {1250, "1.3K"}, {12345, "12.3K"}, {999950, "1000.0K"}, {1e6, "1.0M"}, {1.5e6, "1.5M"},
      {-5000, "-5000"}, {-0.4, "0"},    {-2.5, "-3"},     {1e9, "1.0B"},       {1e12, "1.0"}, {2.5e12, "2.5"},
      {1.25, "1"},      {-0.0, "0"},    {0.0, "0"},
  };
  // The formatter keeps the digits of the last numbers it wrote: a number seen before, after more than it
  // keeps, or the same digits asked for with another number of decimals (1.25 shown from 1250 with
  // one) still read as the first time.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) EXPECT_EQ(ToolMgr::GetCoinString(c.coin), c.text) << c.coin;
  }
  // Backwards, 1.25 without decimals is asked for before 1250 needs the same 1.25 with one
  // decimal, the opposite order from the passes above.
  for (auto c = std::rbegin(cases); c != std::rend(cases); ++c) {
    EXPECT_EQ(ToolMgr::GetCoinString(c->coin), c->text) << c->coin;
  }
  for (int i = 0; i < 200; ++i) ToolMgr::GetCoinString(10.0 + i);  // more than it keeps
  for (const Case& c : cases) EXPECT_EQ(ToolMgr::GetCoinString(c.coin), c.text) << c.coin;
  EXPECT_EQ(ToolMgr::GetCoinString("+", 1500, "/sec"), "+1.5K/sec");
  EXPECT_EQ(ToolMgr::GetCoinString("", 7, ""), "7");
}

namespace {

// Fixed-point text from all the exact digits of a double, rounded half away from zero: slow and
// plainly right, to hold the formatter's integer arithmetic against.
std::string FixedFromAllDigits(double value, int decimals) {
  char digits[400];
  // Works on the size alone; the sign is put back at the end. Near 1e-25 the lowest bit of a
  // double is worth 2^-136 and takes 136 decimals, so 350 cut nothing off.
  std::snprintf(digits, sizeof digits, "%.350f", std::fabs(value));  // every digit down to 1e-25
  std::string text(digits);
  const std::size_t point = text.find('.');
  std::string kept = text.substr(0, point + (decimals > 0 ? decimals + 1 : 0));
  // One digit settles it because the text is exact: 5 or more means at least half a step. For
  // 2.675 with two decimals the text runs 2.67499…, the next digit is 4 and 2.67 stands.
  if (text[point + decimals + 1] >= '5') {
    // Carries leftwards, skipping the point. 9.9951 with two decimals keeps 9.99 and sees a 5: the
    // nines turn to 0 in turn, i ends at -1, and the 1 put in front gives 10.00.
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0; --i) {
      if (kept[i] == '.') continue;
      if (kept[i] == '9') {
        kept[i] = '0';
        continue;
      }
      ++kept[i];
      break;
    }
    if (i < 0) kept.insert(kept.begin(), '1');
  }
  // Judged after rounding, so -0.04 with one decimal gives 0.0 with no minus sign.
  const bool zero = kept.find_first_not_of("0.") == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + kept;
}

}  // namespace

TEST(ToFixedTest, RoundsTheExactBinaryValueHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // The stored double counts, not the decimal written here: 1.005 is held slightly below that
  // value and gives 1.00, while 0.125 is held exactly, is a true tie and gives 0.13.
  // 4503599627370495.5 is the largest double that still has a half.
  const Case cases[] = {
      {0.5, 0, "1"},
      {1.25, 1, "1.3"},
      {2.675, 2, "2.67"},
      {1.005, 2, "1.00"},
      {-2.5, 0, "-3"},
      {-0.04, 1, "0.0"},
      {-0.05, 1, "-0.1"},
      {9.995, 2, "9.99"},
      {9.9951, 2, "10.00"},
      {0.125, 2, "0.13"},
      {1e-30, 3, "0.000"},
      {123456789.5, 0, "123456790"},
      {4503599627370495.5, 0, "4503599627370496"},
      {8.9e18, 1, "8900000000000000000.0"},
      {1e20, 0, "100000000000000000000"},
      {0.1, 20, "0.10000000000000000555"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToolMgr::ToFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;

  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-25.0, 22.0);
  for (int i = 0; i < 20000; ++i) {
    const double value = (i % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent(random));
    // Rounds to a multiple of 1/256: 0.3 becomes 77/256 = 0.30078125, an exact tie at seven
    // decimals. Sizes below 1/512 become zero, or -0.0 if negative, which must print without a
    // sign.
    const double tie = std::ldexp(std::round(std::ldexp(value, 8)), -8);  // many halves land exactly
    for (const double v : {value, tie}) {
      const int decimals = static_cast<int>(random() % 21);
      ASSERT_EQ(ToolMgr::ToFixed(v, decimals), FixedFromAllDigits(v, decimals)) << v << " " << decimals;
    }
  }
}

TEST_F(ToolMgrTest, AmountsBeyondTheUnitsTableShowNoUnit) {
  std::vector<std::string> units;
  for (int i = 0; i < 30; ++i) units.push_back("u" + std::to_string(i));
  PutUnits(units);
  // 29 divisions turn 2e87 into 2 and select row 28. 2e90 takes 30, as many as there are rows, so
  // the unit is dropped but the dividing goes on: the largest double, about 1.798e308, is divided
  // 102 times and reads 179.8.
  EXPECT_EQ(ToolMgr::GetCoinString(2e87), "2.0u28");
  EXPECT_EQ(ToolMgr::GetCoinString(2e90), "2.0");
  EXPECT_EQ(ToolMgr::GetCoinString(2.5e93), "2.5");
  EXPECT_EQ(ToolMgr::GetCoinString(std::numeric_limits<double>::max()), "179.8");
  EXPECT_EQ(ToolMgr::GetCoinString(std::numeric_limits<double>::infinity()), "Infinity");
}

TEST_F(ToolMgrTest, CountdownTexts) {
  EXPECT_EQ(ToolMgr::FormatTimeTwo(309.0f), "05:09");
  EXPECT_EQ(ToolMgr::FormatTimeTwo(3909.0f), "01:05:09");
  EXPECT_EQ(ToolMgr::FormatTimeTwo(59.4f), "00:59");
  EXPECT_EQ(ToolMgr::FormatTimeTwo(59.9996f), "01:00") << "rounded to the millisecond first";
  EXPECT_EQ(ToolMgr::FormatTimeTwo(3600.0f), "01:00:00");
  EXPECT_EQ(ToolMgr::FormatTimeTwo(-3.0f), "00:00");
  EXPECT_EQ(ToolMgr::FormatTimeThree(309.0), "00:05:09");
  EXPECT_EQ(ToolMgr::FormatTimeThree(-3.0), "00:00:00");
  EXPECT_EQ(ToolMgr::FormatTimeThree(90000.0), "01:00:00") << "whole days are not shown";
  EXPECT_EQ(ToolMgr::FormatTimeThree(10799.5), "02:59:59");
  EXPECT_EQ(ToolMgr::FormatTimeThree(std::numeric_limits<double>::quiet_NaN()), "00:00:00");
  EXPECT_EQ(ToolMgr::FormatTimeThree(1e300), ToolMgr::FormatTimeThree(9e12)) << "held at the span's end";
}

TEST_F(ToolMgrTest, FormattersHandBackTheirOwnTexts) {
  PutUnits({"K", "M"});
  const std::string first = ToolMgr::GetCoinString(1500);
  const std::string second = ToolMgr::GetCoinString(20);
  const std::string time = ToolMgr::FormatTimeThree(61);
  const std::string countdown = ToolMgr::FormatTimeTwo(61.0f);
  EXPECT_EQ(first, "1.5K");
  EXPECT_EQ(second, "20");
  EXPECT_EQ(time, "00:01:01");
  EXPECT_EQ(countdown, "01:01");
}

// The last units row is never shown: a unit needs fewer divisions than there are rows.
TEST_F(ToolMgrTest, WithASingleUnitsRowThousandsShowNoUnit) {
  PutUnits({"K"});
  EXPECT_EQ(ToolMgr::GetCoinString(1500), "1.5");
  EXPECT_EQ(ToolMgr::GetCoinString(999), "999");
}

TEST_F(ToolMgrTest, ColourParsers) {
  const engine::Color green = ToolMgr::HtmlToColor("008516");
  EXPECT_EQ(green, (engine::Color{0.0f, 133.0f / 255.0f, 22.0f / 255.0f, 1.0f}));
  EXPECT_EQ(GameConst::LightTextColor, green);
  EXPECT_EQ(GameConst::GrayTextColor, (engine::Color{70.0f / 255.0f, 70.0f / 255.0f, 70.0f / 255.0f, 1.0f}));
  EXPECT_EQ(ToolMgr::HtmlToColor("F00"), (engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(ToolMgr::HtmlToColor("00FF0080"), (engine::Color{0.0f, 1.0f, 0.0f, 128.0f / 255.0f}));
  EXPECT_EQ(ToolMgr::HtmlToColor("green"), engine::Color::Clear());
  EXPECT_EQ(ToolMgr::HtmlToColor("00851G"), engine::Color::Clear());

  EXPECT_EQ(ToolMgr::HexToColor("AB9FB7FF"),
            (engine::Color{171.0f / 255.0f, 159.0f / 255.0f, 183.0f / 255.0f, 1.0f}));
  // Six digits are a length HtmlToColor accepts; here the alpha pair is required, and leaving it
  // out gives the clear colour and a log entry.
  EXPECT_EQ(ToolMgr::HexToColor("AB9FB7"), engine::Color::Clear());
  EXPECT_EQ(ToolMgr::HexToColor("zz9FB7FF"), engine::Color::Clear());
  EXPECT_EQ(log_.Count("HexToColor: not an RRGGBBAA colour"), 2u);
}

TEST_F(ToolMgrTest, SmallNumericHelpers) {
  EXPECT_EQ(ToolMgr::Abs(-2.5), 2.5);
  EXPECT_EQ(ToolMgr::Lerp(10, 20, -1), 10);
  EXPECT_EQ(ToolMgr::Lerp(10, 20, 0.25), 12.5);
  EXPECT_EQ(ToolMgr::Lerp(10, 20, 3), 20);
  EXPECT_EQ(ToolMgr::Clamp(-4, 0, 9), 0);
  EXPECT_EQ(ToolMgr::Clamp(12, 0, 9), 9);
  EXPECT_EQ(ToolMgr::Clamp(5, 0, 9), 5);
  const engine::Vec3 p0{0, 0, 0}, p1{0, 1, 0}, p2{1, 1, 0}, p3{1, 0, 2};
  EXPECT_EQ(ToolMgr::BezierPoint(0.0f, p0, p1, p2, p3), p0);
  EXPECT_EQ(ToolMgr::BezierPoint(1.0f, p0, p1, p2, p3), p3);
  // At one half the points weigh 1/8, 3/8, 3/8 and 1/8: x is 3/8 + 1/8, y is 3/8 + 3/8, z is 2/8.
  // All are exact in binary, so equality can be asked for.
  EXPECT_EQ(ToolMgr::BezierPoint(0.5f, p0, p1, p2, p3), (engine::Vec3{0.5f, 0.75f, 0.25f}));
}

TEST_F(ToolMgrTest, ScreenPointToCanvasPositionScalesByTheCanvasSize) {
  engine::GameObject* canvasObject = engine::GameObject::Create("Canvas");
  canvasObject->AddComponent<engine::Canvas>();
  const engine::Vec2 centre =
      ToolMgr::WorldPositionToUiPosition(*canvasObject->transform(), {540.0f, 960.0f});
  // Screen points count from the lower left corner, canvas positions from the middle: (1080, 0)
  // less (540, 960) is (540, -960).
  const engine::Vec2 corner = ToolMgr::WorldPositionToUiPosition(*canvasObject->transform(), {1080.0f, 0.0f});
  EXPECT_EQ(centre, (engine::Vec2{0.0f, 0.0f}));
  EXPECT_EQ(corner, (engine::Vec2{540.0f, -960.0f}));

  // Half a visible height of 5 units: 192 reference pixels per unit, the camera's point at the centre.
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
  // Off the origin on purpose of the sum: the world point (2, 2) lies (1, 2) from the camera,
  // which times 192 is (192, 384).
  cameraObject->transform()->localPosition = {1.0f, 0.0f, -10.0f};
  const engine::Camera* camera = cameraObject->AddComponent<engine::Camera>();
  const engine::Vec2 seen =
      ToolMgr::WorldPositionToUiPosition(*canvasObject->transform(), *camera, {2.0f, 2.0f, 0.0f});
  EXPECT_EQ(seen, (engine::Vec2{192.0f, 384.0f}));
}

}  // namespace
