/*
 * Checks how tab-separated text becomes typed table rows, and that the shipped tables fit the
 * game's rules. The first tests pass small texts to D2TableMgr: LoadTableByText splits them into
 * rows of column name and cell text, and LoadByTable converts these and files them in the static
 * cacheMap of the row type, where lookups find them. Bad input shows up as log lines, so the tests
 * compare their wording and number. The maps outlive a single test and have to be reset between
 * runs. The last tests boot the game on the shipped resources and run the program itself as a
 * child process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RunReset.h"
#include "engine/res/Resources.h"
#include "game/tables/ExercisesType.h"
#include "game/frame/Send.h"
#include "game/tables/GuideId.h"
#include "game/tables/D2TableMgr.h"
#include "game/tables/RefDataMgr.h"
#include "game/tables/RefDay.h"
#include "game/tables/RefExerciseData.h"
#include "game/tables/RefGift.h"
#include "game/tables/RefGuide.h"
#include "game/tables/RefLanguage.h"
#include "game/tables/RefPersonData.h"
#include "game/tables/RefSign.h"
#include "game/tables/RefSpin.h"
#include "game/tables/RefUnits.h"
#include "support/GameRunFixture.h"

namespace {

using engine::LogLevel;

class TableTest : public ::testing::Test {
 protected:
  // The cache maps are static, so rows left here would still be found by the next test.
  void TearDown() override { engine::RunReset::ResetAll(); }

  // Parses and loads `text` as the table of TValue.
  template <typename TValue>
  void Load(const std::string& text) {
    D2TableMgr::LoadByTable(TValue::cacheMap, D2TableMgr::LoadTableByText(TableName<TValue>(), text, 2, 3));
  }

  engine::LogCapture log_;
};

std::vector<std::string> FirstCells(const TableInfo& t) {
  std::vector<std::string> cells;
  // Rows are kept in file order, so the result shows which lines were kept as well as their
  // sequence.
  for (const auto& [first, row] : t.rows) cells.push_back(first);
  return cells;
}

TEST_F(TableTest, CarriageReturnLinesLoadLikeBareLineFeeds) {
  const std::string lf = "comment\tline\nId\tName\n1\tone\n2\ttwo \n";
  std::string crlf;
  // Only the line ends differ between the two texts: each line feed gains a carriage return and
  // other characters are copied as they are.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const TableInfo a = D2TableMgr::LoadTableByText("t", lf, 2, 3);
  const TableInfo b = D2TableMgr::LoadTableByText("t", crlf, 2, 3);
  ASSERT_EQ(a.rows.size(), 2u);
  ASSERT_EQ(b.rows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(a.rows[i].second, b.rows[i].second);
  // The source cell is "two " with a trailing blank, followed here by a carriage return; both are
  // trimmed.
  EXPECT_EQ(b.rows[1].second.at("Name"), "two");
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);
}

TEST_F(TableTest, BlankLinesCountOnlyWhenTheyHoldSomething) {
  // A truly empty line is dropped before counting, so the field line stays line 2.
  EXPECT_EQ(D2TableMgr::LoadTableByText("t", "\nc\n\nId\tV\n1\ta\n", 2, 3).rows.size(), 1u);
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);

  // A carriage return alone is a line: the field line moves to 3 and none is read at line 2.
  const TableInfo shifted = D2TableMgr::LoadTableByText("crlf", "c\r\n\r\nId\tV\r\n1\ta\r\n", 2, 3);
  EXPECT_TRUE(shifted.rows.empty());
  EXPECT_EQ(log_.Count("ParseTable fieldCnt null(fieldLine: 2), name: crlf"), 1u);

  engine::Log::ClearLines();
  const TableInfo spaces = D2TableMgr::LoadTableByText("ws", "c\n  \t \nId\tV\n1\ta\n", 2, 3);
  EXPECT_TRUE(spaces.rows.empty());
  EXPECT_EQ(log_.Count("ParseTable fieldCnt null(fieldLine: 2), name: ws"), 1u);
  EXPECT_EQ(log_.Count(LogLevel::Error), 1u) << "parsing stops at the first content line";
}

TEST_F(TableTest, ContentLinesSingleCellsRepeatsAndShortRows) {
  const std::string text =
      "c\n"
      "Id\tName\tName\tExtra\n"
      "1\ta\tb\tx\tbeyond\n"
      " \n"
      "7\n"
      "2\n"
      "1\trepeat\n"
      "3\tshort\n";
  const TableInfo t = D2TableMgr::LoadTableByText("t", text, 2, 3);
  EXPECT_EQ(FirstCells(t), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(t.rows[0].second.at("Name"), "b") << "the later of two same-named columns wins";
  // Four field names give three entries because Name occurs twice: Id is 1, Name is b and Extra is
  // x. The fifth cell has no field.
  EXPECT_EQ(t.rows[0].second.size(), 3u) << "cells beyond the last field are dropped";
  EXPECT_EQ(t.rows[1].second.at("Extra"), "");
  EXPECT_EQ(log_.Count("这是一个空行,表:t , 行:5"), 1u);
  EXPECT_EQ(log_.Count("这是一个空行,表:t , 行:6"), 1u);
  EXPECT_EQ(log_.Count("An entry with the same key already exists. t : 键:1 , 行:7"), 1u);
  EXPECT_EQ(log_.Count(LogLevel::Error), 3u);

  engine::Log::ClearLines();
  // With one column, a single cell is a whole row, so 7 and 8 load here although a lone 7 was
  // refused above.
  const TableInfo single = D2TableMgr::LoadTableByText("one", "c\nId\n7\n8\n", 2, 3);
  EXPECT_EQ(FirstCells(single), (std::vector<std::string>{"7", "8"}));
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);
}

TEST_F(TableTest, CellReadersFollowTheirTypes) {
  // Each row tries another set of cell texts: blanks around a value, words in other letter case,
  // empty cells, and values that do not convert.
  Load<RefGuide>(
      "c\n"
      "Id\tUseMask\tContent\tCloseOtherUi\tStage\tGuideId\n"
      "1\t1\t  Tap here  \tTRUE\t 3 \twarmup\n"
      "2\t\t\tfalse\t2x\tRunning\n"
      "3\tfalse\tok\tfalse\t2\t4\n");
  ASSERT_EQ(RefGuide::cacheMap.size(), 3u);
  const RefGuide* one = RefGuide::GetRef(1);
  // The text 1 is not accepted as a bool: it is logged with its line and column and reads as
  // false. The empty UseMask of the second row also passes but adds no error, as the total of two
  // further down shows.
  EXPECT_FALSE(one->UseMask);
  EXPECT_EQ(log_.Count("表\"RefGuide\"：第3行第UseMask列数据填写错误: 1"), 1u);
  EXPECT_EQ(one->Content, "Tap here");
  EXPECT_TRUE(one->CloseOtherUi);
  EXPECT_EQ(one->Stage, 3);
  EXPECT_EQ(one->GuideId, GuideId::WarmUp);
  const RefGuide* two = RefGuide::GetRef(2);
  EXPECT_EQ(two->Stage, 0) << "an unparsable number reads as 0 without a log";
  // Running names no member, so the cell falls back to Energy and the row is still kept.
  EXPECT_EQ(two->GuideId, GuideId::Energy);
  EXPECT_EQ(log_.Count("字段名GuideId:填写错误 GuideId枚举不存在Running这个值, 将返回一个默认值"), 1u);
  EXPECT_EQ(RefGuide::GetRef(3)->GuideId, GuideId::UpgradeToGroup) << "an enum cell may hold the number";
  // The largest of the stages 3, 0 and 2, where the 0 comes from the unparsable 2x.
  EXPECT_EQ(RefGuide::MaxStage, 3);
  EXPECT_EQ(log_.Count(LogLevel::Error), 2u);
  EXPECT_EQ(log_.Count("LoadTable:<guide> end !!! cnt:3"), 1u);
}

TEST_F(TableTest, AListElementThatDoesNotConvertFailsTheRowAndTheCounterCountsFiledRows) {
  // The row counter starts at 3 and moves only for rows that were filed, so the empty line and the
  // repeated key 5 do not advance it. Row 5 gets 3, row 6 gets 4 and row 7 gets 5.
  Load<RefExerciseData>(
      "c\n"
      "Id\tExercisesType\tPersonIndex\tUpgradeName\tCategory\tBaseCost\tCoeff\tIps\tLevelCap\tRequireItems\t"
      "RequireLevels\n"
      "5\tStepper\t0\tStepper\tAerobic\t900\t4.5\t10\t45\tWarmUp\t5\n"
      "\n"
      "5\tStepper\t0\tdup\n"
      "6\tDumbbell\t0\tDumbbell\tAnaerobic\t8100\t5\t50\t50\tWarmUp;Stepper\t1;2;x\n"
      "7\tSquat\t1\tSquat\tShaping\t1e6\t7.5\t9\t90\twarmup; ;Stepper\t3;;4\n");
  EXPECT_EQ(RefExerciseData::cacheMap.size(), 2u);
  EXPECT_FALSE(RefExerciseData::cacheMap.Contains(6));
  // The single bad element x is logged three times, by the value parser, for the column and for
  // the row, and keeps row 6 out of the map.
  EXPECT_EQ(log_.Count("ParseValue type:int, value:x, failed: not a whole number"), 1u);
  EXPECT_EQ(log_.Count("表\"RefExerciseData\"：第4行第RequireLevels列数据填写错误: 1;2;x"), 1u);
  EXPECT_EQ(log_.Count("exercisedata表第4行解析错误 字段填写错误或是枚举不存在或是存在空行"), 1u)
      << "the failed row is the second filed row, on file line 6";
  EXPECT_EQ(log_.Count("LoadTable:<exercisedata> end !!! cnt:2"), 1u);

  const RefExerciseData* squat = RefExerciseData::GetRef(7);
  ASSERT_NE(squat, nullptr);
  // The failed row before it still used up number 4.
  EXPECT_EQ(squat->line, 5);
  EXPECT_EQ(squat->BaseCost, 1e6);
  EXPECT_EQ(squat->Coeff, 7.5f);
  EXPECT_EQ(squat->UpgradeType, GroupUpgradeType::Shaping);
  EXPECT_EQ(squat->RequireItems, (std::vector<ExercisesType>{ExercisesType::WarmUp, ExercisesType::WarmUp,
                                                             ExercisesType::Stepper}))
      << "an empty element reads as the enum's value 0";
  // The gap in 3;;4 reads as 0 and keeps its place. Items and levels belong together by index, so
  // dropping the element would pair the 4 with the wrong exercise.
  EXPECT_EQ(squat->RequireLevels, (std::vector<int>{3, 0, 4}));
}

TEST_F(TableTest, AMissingEnumColumnFailsTheRowAndOtherMissingColumnsReadAsDefaults) {
  // There is no RewardType column. The enum has no fallback for that, so the row is refused, and
  // the logged value after the colon is empty.
  Load<RefGift>("c\nId\tValue\tTime\n1\t60\t5\n");
  EXPECT_TRUE(RefGift::cacheMap.empty());
  EXPECT_EQ(log_.Count("表\"RefGift\"：第3行第RewardType列数据填写错误: "), 1u);
  EXPECT_EQ(log_.Count("gift表第3行解析错误"), 1u);

  engine::Log::ClearLines();
  // Prefab has no column and is logged once for each row, yet both rows load. Mia's Price cell is
  // empty and reads as 0, and Leo's line ends before Image.
  Load<RefPersonData>("c\nId\tPrice\tName\tImage\n0\t\tMia\tMia\n1\t1e9\tLeo\n");
  const RefPersonData* mia = RefPersonData::GetRef(0);
  ASSERT_NE(mia, nullptr);
  EXPECT_EQ(mia->Price, 0.0);
  EXPECT_EQ(mia->PrefabName, "");
  EXPECT_EQ(RefPersonData::GetRef(1)->Price, 1e9);
  EXPECT_EQ(RefPersonData::GetRef(1)->ImageName, "") << "a short row reads its missing cells as empty";
  EXPECT_EQ(log_.Count("表\"RefPersonData\"：第3行第Prefab列数据填写错误: "), 1u);
  EXPECT_EQ(log_.Count("表\"RefPersonData\"：第4行第Prefab列数据填写错误: "), 1u);
}

// A price cell that would make a price negative or unreadable is logged with table, row and column
// and reads as the cell's default, so nothing can be bought for less than nothing or for NaN.
TEST_F(TableTest, PriceCellsThatWouldBreakAPriceAreLoggedAndReadAsTheirDefault) {
  struct Case {
    const char* baseCost;
    const char* coeff;
    double readBaseCost;
    float readCoeff;
    bool baseCostLogged;
    bool coeffLogged;
  };
  // 1e999 is beyond a double and 1e39 beyond a float, whose largest value is about 3.4e38. 1e308
  // does fit a double but is refused as a cost all the same, while the 0.5 beside it is kept. An
  // empty cost reads as 0 without a log, whereas an empty Coeff is logged and reads as 1.
  const Case cases[] = {
      {"900", "4.5", 900, 4.5f, false, false}, {"-900", "4.5", 0, 4.5f, true, false},
      {"lots", "4.5", 0, 4.5f, true, false},   {"1e999", "4.5", 0, 4.5f, true, false},
      {"nan", "4.5", 0, 4.5f, true, false},    {"inf", "4.5", 0, 4.5f, true, false},
      {"900", "0", 900, 1.0f, false, true},    {"900", "-2", 900, 1.0f, false, true},
      {"900", "", 900, 1.0f, false, true},     {"900", "x", 900, 1.0f, false, true},
      {"900", "1e39", 900, 1.0f, false, true}, {"1e308", "0.5", 0, 0.5f, true, false},
      {"", "4.5", 0, 4.5f, false, false},      {"-0", "4.5", 0, 4.5f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("BaseCost ") + c.baseCost + ", Coeff " + c.coeff);
    // Each case loads a row with Id 1, so the one before has to be gone, or a row that failed to
    // load could go unnoticed.
    engine::RunReset::ResetAll();
    engine::Log::ClearLines();
    Load<RefExerciseData>(
        std::string("c\nId\tExercisesType\tPersonIndex\tCategory\tBaseCost\tCoeff\tLevelCap\n") +
        "1\tStepper\t0\tAerobic\t" + c.baseCost + "\t" + c.coeff + "\t45\n");
    const RefExerciseData* row = RefExerciseData::GetRef(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->BaseCost, c.readBaseCost);
    // Negative zero compares equal to 0, so the check above cannot tell them apart; the sign bit
    // can. This matters for the "-0" case.
    EXPECT_FALSE(std::signbit(row->BaseCost));
    EXPECT_EQ(row->Coeff, c.readCoeff);
    EXPECT_EQ(log_.Count(std::string("表\"RefExerciseData\"：第3行第BaseCost列数据填写错误: ") + c.baseCost),
              c.baseCostLogged ? 1u : 0u);
    EXPECT_EQ(log_.Count(std::string("表\"RefExerciseData\"：第3行第Coeff列数据填写错误: ") + c.coeff),
              c.coeffLogged ? 1u : 0u);
  }

  engine::Log::ClearLines();
  Load<RefPersonData>("c\nId\tPrice\tName\n1\t-4000\tLeo\n2\tfree\tAva\n3\t4e9\tZoe\n");
  EXPECT_EQ(RefPersonData::GetRef(1)->Price, 0.0);
  EXPECT_EQ(RefPersonData::GetRef(2)->Price, 0.0);
  EXPECT_EQ(RefPersonData::GetRef(3)->Price, 4e9);
  EXPECT_EQ(log_.Count("表\"RefPersonData\"：第3行第Price列数据填写错误: -4000"), 1u);
  EXPECT_EQ(log_.Count("表\"RefPersonData\"：第4行第Price列数据填写错误: free"), 1u);
  EXPECT_EQ(log_.Count("第5行第Price列"), 0u);
}

TEST_F(TableTest, LookupsKeepTableOrderAndReportMisses) {
  Load<RefUnits>("c\nUnitsID\tPart\n0\tK\n1\tM\n2\tB\n3\tT\n4\taa\n5\tab\n");
  ASSERT_NE(RefUnits::GetRef(3), nullptr);
  EXPECT_EQ(RefUnits::GetRef(3)->Part, "T");
  // A miss gives a null pointer and an error naming the type and the key, so callers have to test
  // the result.
  EXPECT_EQ(RefUnits::GetRef(9), nullptr);
  EXPECT_EQ(log_.Count("error RefUnits key:9"), 1u);

  // The last two rows have different key texts, x and y, so neither counts as a repeat when the
  // text is split. Both then convert to 0, and the second takes the place of the first.
  Load<RefExerciseData>(
      "c\nId\tExercisesType\tPersonIndex\tCategory\n"
      "20\tYoga\t1\tStretching\n"
      "10\tYoga\t1\tStretching\n"
      "x\tWarmUp\t0\tStretching\n"
      "y\tStepper\t0\tAerobic\n");
  EXPECT_EQ(RefExerciseData::GetRef(ExercisesType::Yoga, 1)->Id, 20) << "the earlier row in the file";
  // Type and person both have to match: Yoga exists here only for person 1.
  EXPECT_EQ(RefExerciseData::GetRef(ExercisesType::Yoga, 0), nullptr);
  EXPECT_EQ(RefExerciseData::GetRef(0)->Type, ExercisesType::Stepper)
      << "two unparsable keys: the later replaces";
  std::vector<int> order;
  for (const RefExerciseData& r : RefExerciseData::cacheMap.Values()) order.push_back(r.Id);
  // Walking the map follows the file, not the size of the keys: 20 comes before 10.
  EXPECT_EQ(order, (std::vector<int>{20, 10, 0}));

  // The highest stage stands in the middle row, so taking the last row's stage would give 2 and
  // fail.
  Load<RefGuide>("c\nId\tStage\tGuideId\n1\t1\tEnergy\n2\t3\tWarmUp\n3\t2\tGift\n");
  EXPECT_EQ(RefGuide::MaxStage, 3);
  Load<RefSign>("c\nDay\tValue\tRewardType\n1\t5\tdoubleenergy\n");
  EXPECT_EQ(RefSign::GetRef(1)->RewardType, RewardType::DoubleEnergy);
  EXPECT_EQ(RefSign::GetRef(8), nullptr);
  EXPECT_EQ(log_.Count("error RefSign key:8"), 1u);

  engine::RunReset::ResetAll();
  EXPECT_TRUE(RefUnits::cacheMap.empty());
  EXPECT_TRUE(RefGuide::cacheMap.empty());
  // MaxStage is a static of its own beside the map, so emptying the map alone would leave it at 3.
  EXPECT_EQ(RefGuide::MaxStage, 0);
}

TEST_F(TableTest, ParseValueAndEnumTextAgreeOnWhatConverts) {
  EXPECT_EQ(RefBase::ParseValue<int>(" 42 "), 42);
  // Empty text converts to 0 and is not an error, unlike text that cannot be read.
  EXPECT_EQ(RefBase::ParseValue<int>(""), 0);
  EXPECT_EQ(RefBase::ParseValue<float>("0"), 0.0f);
  EXPECT_EQ(RefBase::ParseValue<float>("2.5"), 2.5f);
  EXPECT_EQ(RefBase::ParseValue<bool>("False"), false);
  // 9000000000 does not fit in 32 bits, so this shows that the wider type is parsed at full width.
  EXPECT_EQ(RefBase::ParseValue<long long>("9000000000"), 9000000000LL);
  EXPECT_EQ(RefBase::ParseValue<std::string>(" a b "), "a b");
  EXPECT_EQ(RefBase::ParseValue<ExercisesType>("YOGA"), ExercisesType::Yoga);
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);
  // From here on each call is refused and logs one error, which makes the three counted below.
  // 99999999999 is too large for a 32-bit int.
  EXPECT_FALSE(RefBase::ParseValue<int>("99999999999"));
  EXPECT_FALSE(RefBase::ParseValue<bool>("yes"));
  EXPECT_FALSE(RefBase::ParseValue<ExercisesType>("9")) << "a number that names no member is refused";
  EXPECT_EQ(log_.Count("ParseValue type:ExercisesType, value:9, failed:"), 1u);
  EXPECT_EQ(log_.Count(LogLevel::Error), 3u);
  EXPECT_EQ(EnumName(ExercisesType::ThinWaist), "ThinWaist");
  // A value without a member name is written as its number.
  EXPECT_EQ(EnumName(static_cast<GuideId>(40)), "40");
}

TEST_F(TableTest, LanguageLookupIsTheKeyAndFormatsArguments) {
  // No table has been loaded in this test, so a text that is not found comes back as itself.
  EXPECT_EQ(RefLanguage::GetValue("PLAY FOR GIFTS"), "PLAY FOR GIFTS");
  EXPECT_EQ(RefLanguage::GetValueParam("Day {0} of {1}", {"3", "7"}), "Day 3 of 7");
  // Doubled braces stand for literal ones, so the first part stays {0}. The F1 format has no
  // effect on an argument that is text.
  EXPECT_EQ(RefLanguage::GetValueParam("{{0}} {0:F1}", {"x"}), "{0} x");
  EXPECT_EQ(RefLanguage::GetValueParam(nullptr, {}), std::nullopt);
  // Index 1 needs a second argument and there is only one. The text comes back unformatted and the
  // gap is logged.
  EXPECT_EQ(RefLanguage::GetValueParam("{1}", {"only"}), "{1}");
  EXPECT_EQ(log_.Count("GetValueParam: no argument for the placeholder in \"{1}\""), 1u);
}

// Counts the broadcasts it receives and checks that a language change carries no payload, so
// listeners have to read the new language themselves.
struct LangListener {
  int heard = 0;
  void OnLangChange(const Payload& objs) {
    EXPECT_TRUE(objs.empty());
    ++heard;
  }
};

TEST_F(TableTest, SettingTheLanguageBroadcastsAndEndsWithTheRun) {
  LangListener listener;
  // The callback is bound to the address of this local, so the listener has to stay alive while
  // broadcasts can reach it.
  Send::RegisterMsg(SendType::LangChange, BroadcastCallBack::Of<&LangListener::OnLangChange>(&listener));
  EXPECT_EQ(RefLanguage::CurLang(), SystemLanguage::English);
  RefLanguage::SetCurLang(SystemLanguage::ChineseSimplified);
  EXPECT_EQ(RefLanguage::CurLang(), SystemLanguage::ChineseSimplified);
  EXPECT_EQ(listener.heard, 1);
  engine::RunReset::ResetAll();
  EXPECT_EQ(RefLanguage::CurLang(), SystemLanguage::English);
}

// ---- the shipped tables ----

bool HasLetter(const std::string& text) {
  // Taking unsigned char matters: isalpha is undefined for negative values, which bytes of UTF-8
  // text would be where char is signed. A text without letters, such as 12/30, is not collected,
  // while x 10 is.
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

// The texts that labels carrying a LangProxy show: its key, else the text of the label's Text.
void CollectLabels(const nlohmann::json& node, std::set<std::string>& labels) {
  // Also stops at the discarded value that a failed parse returns, so the caller needs no branch
  // for it.
  if (!node.is_object()) return;
  std::string text;
  std::string key;
  bool translated = false;
  if (auto components = node.find("components"); components != node.end() && components->is_array()) {
    for (const nlohmann::json& c : *components) {
      const std::string type = c.value("type", "");
      if (type == "Text") text = c.value("text", "");
      if (type == "LangProxy") {
        translated = true;
        key = c.value("key", "");
      }
    }
  }
  // Decided after the loop because Text and LangProxy may stand in either order among the
  // components.
  const std::string& shown = key.empty() ? text : key;
  if (translated && HasLetter(shown)) labels.insert(shown);
  if (auto children = node.find("children"); children != node.end() && children->is_array()) {
    // Children are visited even when this node has no LangProxy, since a plain container can hold
    // translated labels.
    for (const nlohmann::json& child : *children) CollectLabels(child, labels);
  }
}

std::set<std::string> TemplateLabels(const std::filesystem::path& root) {
  std::set<std::string> labels;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The last two arguments make a syntax error return a discarded value instead of throwing, and
    // let the JSON contain comments. The check below then names the broken file and the scan goes
    // on.
    const nlohmann::json tree = nlohmann::json::parse(in, nullptr, false, true);
    EXPECT_FALSE(tree.is_discarded()) << entry.path();
    CollectLabels(tree, labels);
  }
  return labels;
}

class ShippedTablesTest : public GameRunFixture {
 protected:
  void SetUp() override {
    // The root is set before the base fixture and before any test calls Boot, which loads the
    // tables from it.
    engine::Resources::SetRoot(std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources");
    GameRunFixture::SetUp();
  }
};

TEST_F(ShippedTablesTest, StartUpLoadsAllNineTablesInOrderWithoutAnError) {
  Boot(1);
  const std::vector<std::string> order = {"units", "language", "exercisedata", "persondata", "day",
                                          "gift",  "sign",     "spin",         "guide"};
  std::vector<std::string> started;
  // The outer loop follows the log, so started lists the tables as they began. A table that was
  // skipped, loaded twice or out of turn makes the comparison fail.
  for (const engine::LogLine& line : log_.Lines()) {
    for (const std::string& name : order) {
      if (line.text == "LoadTable:<" + name + "> start ...") started.push_back(name);
    }
  }
  EXPECT_EQ(started, order);
  for (const std::string& name : order) {
    bool counted = false;
    for (const engine::LogLine& line : log_.Lines()) {
      const std::string head = "LoadTable:<" + name + "> end !!! cnt:";
      // rfind with position 0 matches only at the start of the line. The number after the prefix
      // is the row count, and a table that ends with 0 rows does not pass.
      if (line.text.rfind(head, 0) == 0) counted = std::stoi(line.text.substr(head.size())) > 0;
    }
    EXPECT_TRUE(counted) << name;
  }
  // The loading phase ends with the Init routine; later start-up steps belong to other managers.
  for (const engine::LogLine& line : log_.Lines()) {
    EXPECT_NE(line.level, LogLevel::Error) << line.text;
    if (line.text == "RefDataMgr Init End!!!") break;
  }
  EXPECT_EQ(log_.Count("RefDataMgr Init Start!!!"), 1u);
  EXPECT_EQ(log_.Count("RefDataMgr Init End!!!"), 1u);
  EXPECT_EQ(RefDataMgr::pendings, 0);
}

TEST_F(ShippedTablesTest, TheShippedDataMeetsEveryRequirementOfTheGame) {
  Boot(1);
  // People: four, the first free, each dearer than the one before.
  ASSERT_EQ(RefPersonData::cacheMap.size(), 4u);
  // Starting at -1 lets the first price be 0 while still demanding that each later one is strictly
  // higher.
  double lastPrice = -1;
  int expectedId = 0;
  for (const RefPersonData& p : RefPersonData::cacheMap.Values()) {
    EXPECT_EQ(p.Id, expectedId++);
    EXPECT_GT(p.Price, lastPrice) << p.Id;
    lastPrice = p.Price;
    EXPECT_FALSE(p.PersonName.empty() || p.PrefabName.empty() || p.ImageName.empty()) << p.Id;
  }
  EXPECT_EQ(RefPersonData::GetRef(0)->Price, 0.0);

  // Exercises: one row per person and type, values rising by type and by person.
  ASSERT_EQ(RefExerciseData::cacheMap.size(), 4u * EnumCount<ExercisesType>());
  // Highest sum of level caps that any one person can reach; the day table is measured against it
  // further down.
  int largestTotal = 0;
  for (int person = 0; person < 4; ++person) {
    int total = 0;
    std::set<GroupUpgradeType> groups;
    // Starts as null for each person, so rising values are compared within one person and the
    // first exercise has nothing to be compared with.
    const RefExerciseData* previous = nullptr;
    for (int i = 0; i < EnumCount<ExercisesType>(); ++i) {
      const auto type = static_cast<ExercisesType>(i);
      SCOPED_TRACE("person " + std::to_string(person) + " " + EnumName(type));
      const RefExerciseData* e = RefExerciseData::GetRef(type, person);
      ASSERT_NE(e, nullptr);
      int rows = 0;
      // GetRef hands back only the first match, so a second row for the same type and person would
      // go unseen without this count. Each true comparison adds 1.
      for (const RefExerciseData& r : RefExerciseData::cacheMap.Values())
        rows += r.Type == type && r.PersonIndex == person;
      EXPECT_EQ(rows, 1);
      EXPECT_FALSE(e->UpgradeName.empty());
      EXPECT_GE(static_cast<int>(e->UpgradeType), static_cast<int>(GroupUpgradeType::Stretching));
      groups.insert(e->UpgradeType);
      EXPECT_GT(e->BaseCost, 0.0);
      EXPECT_GT(e->Coeff, 0.0f);
      EXPECT_GT(e->LevelCap, 0);
      // The cast comes before the multiplication, so the check itself cannot overflow. The limit
      // is the largest 32-bit int; an Ips of 50 with a cap of 50, for example, gives 2500.
      EXPECT_LE(static_cast<long long>(e->Ips) * e->LevelCap, 2147483647LL)
          << "level × Ips is an int product";
      // A fatal check, because the loop below uses one index for both lists.
      ASSERT_EQ(e->RequireItems.size(), e->RequireLevels.size());
      for (std::size_t k = 0; k < e->RequireItems.size(); ++k) {
        // Pointing only to lower types also rules out two exercises waiting for each other.
        EXPECT_LT(static_cast<int>(e->RequireItems[k]), i) << "requirements name earlier exercises only";
        const RefExerciseData* needed = RefExerciseData::GetRef(e->RequireItems[k], person);
        ASSERT_NE(needed, nullptr);
        EXPECT_GT(e->RequireLevels[k], 0);
        EXPECT_LE(e->RequireLevels[k], needed->LevelCap) << "a requirement must be reachable";
      }
      if (previous) {
        EXPECT_GT(e->BaseCost, previous->BaseCost);
        EXPECT_GT(e->Coeff, previous->Coeff);
        EXPECT_GT(e->Ips, previous->Ips);
        EXPECT_GT(e->LevelCap, previous->LevelCap);
      }
      if (person > 0) {
        // Compares the same exercise with that of the person before, so each person has to be
        // dearer and stronger type by type.
        const RefExerciseData* before = RefExerciseData::GetRef(type, person - 1);
        EXPECT_GT(e->BaseCost, before->BaseCost);
        EXPECT_GT(e->Coeff, before->Coeff);
        EXPECT_GT(e->Ips, before->Ips);
        EXPECT_GT(e->LevelCap, before->LevelCap);
      }
      previous = e;
      total += e->LevelCap;
    }
    EXPECT_EQ(groups.size(), 4u) << "the exercises spread over the four groups";
    largestTotal = std::max(largestTotal, total);
  }
  const RefExerciseData* firstWarmUp = RefExerciseData::GetRef(ExercisesType::WarmUp, 0);
  EXPECT_LE(firstWarmUp->BaseCost, 100.0) << "the tutorial's first purchase costs at most one tap";
  EXPECT_TRUE(firstWarmUp->RequireItems.empty());

  // Days: at least 30, numbered from 1, Need rising past every person's full total.
  ASSERT_GE(RefDay::cacheMap.size(), 30u);
  int day = 1;
  int lastNeed = 0;
  for (const RefDay& d : RefDay::cacheMap.Values()) {
    EXPECT_EQ(d.Id, day++);
    EXPECT_GT(d.Need, lastNeed) << d.Id;
    lastNeed = d.Need;
  }
  // The last day must ask for more than any person's exercises can reach in total: with caps
  // adding up to 500, its Need has to be at least 501.
  EXPECT_GT(lastNeed, largestTotal);

  ASSERT_EQ(RefGift::cacheMap.size(), 6u);
  // Times must rise strictly from above 0, so no two gifts fall due at the same minute and none at
  // the start.
  int lastMinutes = 0;
  for (int id = 0; id < 6; ++id) {
    const RefGift* g = RefGift::GetRef(id);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->Time, lastMinutes);
    EXPECT_GT(g->Value, 0);
    lastMinutes = g->Time;
  }
  ASSERT_EQ(RefSign::cacheMap.size(), 7u);
  // Sign days are numbered from 1, unlike the gift and spin ids, which start at 0.
  for (int d = 1; d <= 7; ++d) ASSERT_NE(RefSign::GetRef(d), nullptr) << d;
  ASSERT_EQ(RefSpin::cacheMap.size(), 6u);
  for (int id = 0; id < 6; ++id) ASSERT_NE(RefSpin::GetRef(id), nullptr) << id;

  ASSERT_EQ(RefGuide::cacheMap.size(), static_cast<std::size_t>(EnumCount<GuideId>()));
  int step = 0;
  for (const RefGuide& g : RefGuide::cacheMap.Values()) {
    // The n-th row has to hold the n-th GuideId, counted from 0. With the size check above, this
    // means each guide step has exactly one row.
    EXPECT_EQ(static_cast<int>(g.GuideId), step++) << "guide rows follow GuideId order";
    EXPECT_FALSE(g.Content.empty());
  }

  ASSERT_GE(RefUnits::cacheMap.size(), 30u);
  const std::vector<std::string> firstUnits = {"K", "M", "B", "T", "aa", "ab", "ac"};
  int unit = 0;
  for (const RefUnits& u : RefUnits::cacheMap.Values()) {
    // The ids must run from 0 without a gap. The suffixes themselves are compared only for the
    // first seven rows.
    EXPECT_EQ(u.UnitsID, unit);
    if (unit < static_cast<int>(firstUnits.size())) {
      EXPECT_EQ(u.Part, firstUnits[static_cast<std::size_t>(unit)]);
    }
    ++unit;
  }

  // Every text the tables put on screen, and the fixed texts of the screens, are text keys.
  std::vector<std::string> shown = {"PLAY FOR GIFTS",
                                    "GIFT IS READY",
                                    "{0} MIN",
                                    "x{0} sec",
                                    "x{0}",
                                    "SPIN x{0}",
                                    "Day {0}",
                                    "DAY {0}",
                                    "Day{0}",
                                    "{0}/{1}",
                                    "/sec",
                                    "{0:F1}kg",
                                    "B{0} W{1} H{2}",
                                    "{0:F1}%",
                                    "{0:F0} min",
                                    "Unlock {0}",
                                    "x 1",
                                    "x 10",
                                    "Max",
                                    "s",
                                    "ENERGY",
                                    "ENERGY X2",
                                    "AUTO CLICK",
                                    "ACTIVITY TAP",
                                    "Every click",
                                    "OFFLINE TIME BONUS",
                                    "Offline time bonus",
                                    "OFFLINE EARNING",
                                    "Offline earning per min",
                                    "{0} group bonus",
                                    "Get {0} for watching ads",
                                    "Energy button is automatically pressed for 1 min",
                                    "Not Enough Gold",
                                    "{0}:{1}:{2}",
                                    "Locked"};
  // "Double energy increase for\n 2 min" holds a line break, which no table cell can: it is the one
  // shown text left out of the table.
  for (int g = static_cast<int>(GroupUpgradeType::Stretching); g < EnumCount<GroupUpgradeType>(); ++g) {
    // The group name is needed both alone and inside its bonus text, so Stretching asks for two
    // keys: "Stretching" and "Stretching group bonus".
    const std::string name = EnumName(static_cast<GroupUpgradeType>(g));
    shown.push_back(name);
    shown.push_back(name + " group bonus");
  }
  for (const RefExerciseData& e : RefExerciseData::cacheMap.Values()) shown.push_back(e.UpgradeName);
  for (const RefPersonData& p : RefPersonData::cacheMap.Values()) shown.push_back(p.PersonName);
  for (const RefGuide& g : RefGuide::cacheMap.Values()) shown.push_back(g.Content);
  for (const RefGift& g : RefGift::cacheMap.Values()) shown.push_back(g.Unit);
  for (const RefSign& s : RefSign::cacheMap.Values()) shown.push_back(s.Unit);
  for (const RefSpin& s : RefSpin::cacheMap.Values()) shown.push_back(s.Unit);
  // Asks the map directly because GetValue answers an unknown text with the text itself, which
  // would hide a missing key.
  for (const std::string& key : shown) EXPECT_TRUE(RefLanguage::cacheMap.Contains(key)) << key;

  // Fixed labels of the shipped templates show their text through the lookup as well.
  for (const std::string& key : TemplateLabels(std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources")) {
    EXPECT_TRUE(RefLanguage::cacheMap.Contains(key))
        << "the label \"" << key << "\" of a template is missing from resources/refdata/language.tsv";
  }
}

// The real program, with its resource folder given on the command line: a copy of the shipped
// tables whose units table is cut down, so the count shows that the copy was read.
TEST(ShippedTablesProgramTest, AHeadlessRunLoadsEveryTableFromTheFolderGivenWithoutAnError) {
  namespace fs = std::filesystem;
  // The process id keeps runs at the same time apart, and the folder is removed first in case an
  // old one has the same name.
  const fs::path dir = fs::temp_directory_path() / ("pulsegym-tables-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "res");
  // Without the recursive option only the files directly inside refdata are copied. No templates
  // come along, so the program has nothing but the tables in its resource folder.
  fs::copy(fs::path(PULSEGYM_SOURCE_DIR) / "resources" / "refdata", dir / "res" / "refdata");
  // Replaces the copy with a comment line, a field line and three rows. The shipped table has at
  // least 30, so a count of 3 can only come from this folder.
  std::ofstream(dir / "res" / "refdata" / "units.tsv", std::ios::binary | std::ios::trunc)
      << "unit index\tsuffix\nUnitsID\tPart\n0\tK\n1\tM\n2\tB\n";

  std::vector<std::string> args = {PULSEGYM_BINARY, "--headless",          "--seconds",
                                   "0.2",           "--data-dir",          (dir / "data").string(),
                                   "--resources",   (dir / "res").string()};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child builds the null-terminated pointer array that execv expects, pointing into its own
    // copy of args. If execv returns at all, it failed, and leaving at once with 127 keeps the
    // child from running on through the test program.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The exit code means something only after a normal exit, so a child ended by a signal fails
  // here as well.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::ifstream in(dir / "data" / "pulsegym.log", std::ios::binary);
  // The whole log is read into memory first, because the folder is deleted right after.
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove_all(dir);
  const std::size_t loaded = log.find("RefDataMgr Init End!!!");
  ASSERT_NE(loaded, std::string::npos) << log;
  // Only the part up to the end of the table loading is judged, so an error logged later in the
  // start does not count here.
  const std::string loading = log.substr(0, loaded);
  EXPECT_EQ(loading.find("[ERROR]"), std::string::npos) << loading;
  EXPECT_NE(loading.find("LoadTable:<units> end !!! cnt:3"), std::string::npos) << loading;
  // The units table is left out because its exact count was checked just above.
  for (const char* name :
       {"language", "exercisedata", "persondata", "day", "gift", "sign", "spin", "guide"}) {
    const std::string head = std::string("LoadTable:<") + name + "> end !!! cnt:";
    const std::size_t at = loading.find(head);
    ASSERT_NE(at, std::string::npos) << name;
    // The log goes on after the number; atoi reads the digits and stops at the first character
    // that is not one.
    EXPECT_GT(std::atoi(loading.c_str() + at + head.size()), 0) << name;
  }
}

}  // namespace
