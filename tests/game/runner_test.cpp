/*
 * Parses short test scripts and plays them against a booted game, checking both what the parser
 * refuses and the JSON lines the runner prints. The plain tests hand text straight to
 * Script::Parse, while the fixture tests boot first, because a ScriptRunner acts on the run behind
 * Host(). The QA tests add a layer: they switch the resource root to a temporary copy holding one
 * more window, register the types it uses, boot, open the window and let a script tap it. That
 * order matters, and TearDown undoes the registrations and the root once the run has ended.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/platform/Screenshot.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/OfflineEarnings.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/rewards/GiftMgr.h"
#include "game/rewards/SignMgr.h"
#include "game/runner/Script.h"
#include "game/runner/ScriptRunner.h"
#include "game/services/AdMediator.h"
#include "game/tables/GuideId.h"
#include "game/windows/BaseWindowWrapper.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"
#include "support/ShippedResources.h"

// A small test window: each button calls the manager a game screen would, so a script can play a
// session by taps through the event system (tests/scripts/qa/Win_QaWindow.json).
class QaWindow : public BaseWindowWrapper<QaWindow> {
 public:
  static constexpr double kEnergyPerTap = 100.0;
  static constexpr double kAdReward = 500.0;

  // Attaches one action to each named child. The names must match nodes in the window's template,
  // and Wire reports any that do not.
  void InitCtrl() override {
    Wire("Energy", [] { CurrencyMgr::Instance().AddGold(kEnergyPerTap); });
    Wire("BuyWarmUp", [] {
      // Both lookups are dereferenced directly, so person 0 and its WarmUp exercise must exist by
      // the time of the tap.
      PersonMgr::Instance().GetPersonData(0)->GetExerciseData(ExercisesType::WarmUp)->TryLevelUp();
    });
    Wire("Sign", [] { SignMgr::Instance().TrySign(1); });
    Wire("Gift", [] {
      GiftMgr& gifts = GiftMgr::Instance();
      // The current gift is looked up at the moment of the tap, so a later tap takes whichever
      // gift is current by then.
      gifts.GetReward(gifts.GetGiftData(gifts.CurrentId()), 1);
    });
    Wire("Watch", [] {
      // The gold is added in the first callback and not by the tap itself, so the mediator decides
      // when the payment comes. The second callback pays nothing.
      AdMediator::Instance().ShowReward(
          ADType::Gift, [] { CurrencyMgr::Instance().AddGold(kAdReward); }, [] {});
    });
    // What the offline window does: offer the earnings of the absence and pay them once.
    Wire("Offline", [] {
      // Collect runs only if TryOffer returned a reward. With nothing to offer, the tap has no
      // effect.
      if (auto reward = OfflineEarnings::TryOffer()) OfflineEarnings::Collect(*reward, 1);
    });
    // The handler itself records the failure, so a script needs no expectation of its own to
    // notice a click that got through.
    Wire("Hidden", [] { ADD_FAILURE() << "a button under the pop-up was clicked"; });
  }

 private:
  // A missing node and a node without a Button end in the same report. ADD_FAILURE does not stop
  // the test, so the remaining buttons are still wired and each missing one is named.
  void Wire(const char* name, std::function<void()> action) {
    engine::Transform* node = transform()->Find(name);
    auto* button = node ? node->gameObject()->GetComponent<engine::Button>() : nullptr;
    if (!button) {
      ADD_FAILURE() << "the QA window has no button " << name;
      return;
    }
    button->onClick.AddListener(std::move(action));
  }
};

// Writes where a drag ended relative to its start into its "Moved" label, for scripts to read.
class QaDragProbe : public engine::Component,
                    public engine::BeginDragHandler,
                    public engine::DragHandler,
                    public engine::EndDragHandler {
 public:
  // Nothing is recorded before the end of the drag, because the end event carries both the press
  // position and the final one.
  void OnBeginDrag(engine::PointerEventData&) override {}
  void OnDrag(engine::PointerEventData&) override {}
  void OnEndDrag(engine::PointerEventData& data) override {
    char buf[64];
    // Whole units, x before y: a press at (100, 200) released at (160.4, 150) gives "60,-50". A
    // move of -0.4 prints as "-0", which matters to a script comparing the label as text.
    std::snprintf(buf, sizeof buf, "%.0f,%.0f", static_cast<double>(data.position.x - data.pressPosition.x),
                  static_cast<double>(data.position.y - data.pressPosition.y));
    // Without a "Moved" child the result is dropped. If the child exists it must carry a Text,
    // since the component is used unchecked.
    if (engine::Transform* moved = transform()->Find("Moved")) {
      moved->gameObject()->GetComponent<engine::Text>()->text = buf;
    }
  }
};

namespace {

TEST(ScriptParse, QuotesCommentsAndBlankLines) {
  Script s = Script::Parse(
      "# a comment\n"
      "\n"
      "tap \"MainWindow/Scroll View/#2/Btn\"   # tap the third row\r\n"
      "expect text \"MainWindow/Day Goal\" == \"Day 1 # of 30\"\n"
      "clock \"2026-12-24 09:00:00\"\n");
  ASSERT_TRUE(s.Ok()) << s.error;
  ASSERT_EQ(s.commands.size(), 3u);
  // Comments and blank lines give no command but still count, so the first command reports 3.
  // Counting starts at 1.
  EXPECT_EQ(s.commands[0].line, 3);
  EXPECT_EQ(s.commands[0].args, std::vector<std::string>{"MainWindow/Scroll View/#2/Btn"});
  // The hash inside quotes stays in the word, while the one after the tap target started a
  // comment. The command word itself is not among the args.
  EXPECT_EQ(s.commands[1].args,
            (std::vector<std::string>{"text", "MainWindow/Day Goal", "==", "Day 1 # of 30"}));
  EXPECT_EQ(s.commands[2].line, 5);
}

TEST(ScriptParse, AHashInsideATargetNamesAChildRatherThanStartingAComment) {
  // A hash starts a comment only at the beginning of a word: "/#2/" sits inside one and is kept,
  // "#the" follows a space and is dropped. By the same rule "1#x" stays one word, which wait
  // cannot read as a number.
  Script s = Script::Parse("tap MainWindow/Bottom/Content/#2/BtnUpgrade #the third row\nwait 1#x\n");
  EXPECT_FALSE(s.Ok()) << "a word glued to a hash is not a number";
  EXPECT_EQ(s.errorLine, 2);
  s = Script::Parse("tap MainWindow/Bottom/Content/#2/BtnUpgrade #the third row\n#tap Nothing\n");
  ASSERT_TRUE(s.Ok()) << s.error;
  ASSERT_EQ(s.commands.size(), 1u);
  EXPECT_EQ(s.commands[0].args, std::vector<std::string>{"MainWindow/Bottom/Content/#2/BtnUpgrade"});
}

TEST(ScriptScreenshot, WritesOnlyRelativePngPathsBelowTheCurrentFolder) {
  // Each pair is a path and whether it is accepted. A "." step passes. "out/../../shot.png" starts
  // inside the folder but ends above it, so looking at the first step alone would not be enough. A
  // bare ".png" has the extension but no name.
  const std::pair<const char*, bool> cases[] = {
      {"out/demo-1.png", true}, {"shot.png", true},        {"out/./a.png", true},
      {"/tmp/shot.png", false}, {"../shot.png", false},    {"out/../../shot.png", false},
      {"out/shot.txt", false},  {"shot", false},           {".png", false},
      {"out\\shot.png", false}, {"out/\nshot.png", false},
  };
  for (const auto& [path, safe] : cases) EXPECT_EQ(ScriptRunner::IsSafeScreenshotPath(path), safe) << path;
}

TEST(ScriptParse, RejectsMalformedLinesNamingTheLine) {
  struct Case {
    const char* text;
    int line;
  };
  // Most cases fail on the first line; "jump" comes after two blank lines and has to report 3,
  // which shows that skipped lines are counted in errors too.
  const Case cases[] = {
      {"wait\n", 1},
      {"wait -1\n", 1},
      {"frames 1.5\n", 1},
      {"\n\njump 3\n", 3},
      {"expect gold = 3\n", 1},
      {"expect gold ==\n", 1},
      {"print level 0\n", 1},
      {"tap \"unterminated\n", 1},
      {"focus maybe\n", 1},
      {"clock tomorrow\n", 1},
      {"drag X 1\n", 1},
  };
  for (const Case& c : cases) {
    Script s = Script::Parse(c.text);
    EXPECT_FALSE(s.Ok()) << c.text;
    EXPECT_EQ(s.errorLine, c.line) << c.text;
  }
}

// Every hostile line is refused before anything runs (exit 2, naming the line): nothing aborts, hangs
// or reports ok for work it did not do.
TEST(ScriptParse, RefusesWordsOutOfRangeOrNotTextBeforeAnythingRuns) {
  struct Case {
    // A std::string and not a C string, because one case contains a NUL byte that would cut a C
    // string short. That case passes its length, 8, explicitly.
    std::string text;
    std::string error;
  };
  // Values just past a limit (3600.5, 216001), values too large for the type (1e999, 2147483648
  // for a 32-bit int) and nan or inf get the same message as any other bad argument. The UTF-8
  // cases include a cut-off sequence, an overlong form and an encoded surrogate. One of them sits
  // in a comment, so comment text is checked as well.
  const Case cases[] = {
      {"wait 1e18\n", "wait needs seconds from 0 to 3600"},
      {"wait 1e16\n", "wait needs seconds from 0 to 3600"},
      {"wait 3600.5\n", "wait needs seconds from 0 to 3600"},
      {"wait 1e999\n", "wait needs seconds from 0 to 3600"},
      {"wait nan\n", "wait needs seconds from 0 to 3600"},
      {"wait inf\n", "wait needs seconds from 0 to 3600"},
      {"frames 2147483648\n", "frames needs a whole number from 0 to 216000"},
      {"frames 216001\n", "frames needs a whole number from 0 to 216000"},
      {"frames 99999999999999999999\n", "frames needs a whole number from 0 to 216000"},
      {"drag MainWindow/X 1e39 0\n", "drag needs a target and two distances from -10000 to 10000"},
      {"drag MainWindow/X 0 -10001\n", "drag needs a target and two distances from -10000 to 10000"},
      {"clock ++5\n", "clock takes +S, -S or \"YYYY-MM-DD HH:MM:SS\""},
      {"clock -+5\n", "clock takes +S, -S or \"YYYY-MM-DD HH:MM:SS\""},
      {"clock +1e999\n", "clock takes +S, -S or \"YYYY-MM-DD HH:MM:SS\""},
      {"clock \"+05:00:00 tomorrow!\"\n", "clock takes +S, -S or \"YYYY-MM-DD HH:MM:SS\""},
      {"clock \"+2026-12-24 10:00:0\"\n", "clock takes +S, -S or \"YYYY-MM-DD HH:MM:SS\""},
      {"print text MainWindow/\xff\n", "the line is not UTF-8 text"},
      {"# caf\xe9\n", "the line is not UTF-8 text"},
      {"tap A\xc0\xaf"
       "B\n",
       "the line is not UTF-8 text"},
      {"tap A\xed\xa0\x80\n", "the line is not UTF-8 text"},
      {std::string("tap A\0B\n", 8), "the line holds a NUL byte"},
  };
  for (const Case& c : cases) {
    // The good line in front moves the bad one to 2, so a parser that reported 1 for everything
    // would be caught. It also shows that one bad line makes the whole script fail.
    Script s = Script::Parse("wait 1\n" + c.text);
    EXPECT_FALSE(s.Ok()) << c.text;
    EXPECT_EQ(s.errorLine, 2) << c.text;
    EXPECT_EQ(s.error, c.error) << c.text;
  }

  // At the limits, and below what a double can hold, a line is a script line.
  for (const char* text :
       {"wait 3600", "wait 1e-310", "wait 0", "clock +5", "clock -0.5", "frames 216000",
        "drag A -10000 10000", "\xEF\xBB\xBFwait 1", "tap \"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xaa\""}) {
    // These texts have no final newline, so the last line must count without one. The byte order
    // mark before "wait" must not become part of the command word.
    Script s = Script::Parse(text);
    EXPECT_TRUE(s.Ok()) << text << ": " << s.error;
    ASSERT_EQ(s.commands.size(), 1u) << text;
  }
}

TEST(ScriptCompare, NumbersWithToleranceTextOtherwise) {
  auto n = QueryValue::Number(100.0);
  EXPECT_TRUE(ScriptRunner::Compare(n, "==", "100"));
  // Doubles near 1e12 lie about 0.00012 apart, so this sum is the very next value after 1e12 and
  // must still count as equal. A difference of 0.001 at 100 must not.
  EXPECT_TRUE(ScriptRunner::Compare(QueryValue::Number(1e12 + 1e-4), "==", "1e12"));
  EXPECT_FALSE(ScriptRunner::Compare(QueryValue::Number(100.001), "==", "100"));
  EXPECT_TRUE(ScriptRunner::Compare(n, "<=", "100"));
  EXPECT_FALSE(ScriptRunner::Compare(n, "<", "100"));
  EXPECT_TRUE(ScriptRunner::Compare(n, ">", "99.5"));
  // Compared as text, "9" would sort after "10" and this would be false.
  EXPECT_TRUE(ScriptRunner::Compare(QueryValue::Text("9"), "<", "10")) << "numeric text compares as numbers";
  // The ~ operator looks for the right side inside the left, which also lets a script find one
  // name in a comma-separated list.
  EXPECT_TRUE(ScriptRunner::Compare(QueryValue::Text("x 10"), "~", "10"));
  EXPECT_TRUE(ScriptRunner::Compare(QueryValue::Bool(true), "==", "true"));
  // A Bool is compared by the words true and false; "0" does not stand for false.
  EXPECT_FALSE(ScriptRunner::Compare(QueryValue::Bool(false), "==", "0"));
  EXPECT_TRUE(ScriptRunner::Compare(QueryValue::Text("MainWindow,GuideWindow"), "~", "GuideWindow"));
}

class ScriptRunnerTest : public GameRunFixture {
 protected:
  // Returns everything the runner printed and hands back the failure count through `failed`. The
  // test must call Boot() first. Each call uses a new runner, but the game behind Host() keeps its
  // state from one call to the next.
  std::string Play(const std::string& text, int& failed) {
    Script s = Script::Parse(text);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(s.Ok()) << s.error;
    std::ostringstream out;
    ScriptRunner runner(Host(), out);
    failed = runner.Run(s);
    return out.str();
  }
};

TEST_F(ScriptRunnerTest, ReportsEachExpectationAndClosesWithTheFailureCount) {
  Boot();
  int failed = 0;
  // "Nope" was never stored, so its value is null and the comparison fails. The run carries on,
  // the log count matches, and one failure remains.
  std::string out = Play("wait 1\nexpect pref Nope == 1\nexpect log \"Launch Awake\" == 1\n", failed);
  EXPECT_EQ(failed, 1);
  EXPECT_NE(out.find(R"({"line":2,"cmd":"expect","query":"pref Nope","value":null)"), std::string::npos)
      << out;
  // The value is printed as a number, while the expected side keeps the text written in the
  // script.
  EXPECT_NE(out.find(R"("query":"log Launch Awake","value":1,"ok":true,"op":"==","expected":"1"})"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("{\"done\":true,\"failed\":1}\n"), std::string::npos) << out;
}

TEST_F(ScriptRunnerTest, AfterQuitOnlyStoredSettingsLogsAndRestartWork) {
  Boot();
  int failed = 0;
  // The stored setting can be read with no game running, but the first wait has nothing to advance
  // and fails. It does not end the script: restart boots again and the second wait succeeds, so
  // the total is 1.
  std::string out = Play("quit\nexpect pref FirstLoginTimeKey ~ 2026\nwait 1\nrestart\nwait 1\n", failed);
  EXPECT_EQ(failed, 1) << out;
  EXPECT_NE(out.find(R"({"line":3,"cmd":"wait","ok":false)"), std::string::npos) << out;
  EXPECT_TRUE(Host().IsRunning());
}

TEST_F(ScriptRunnerTest, WaitMovesTheWallClockWithGameTime) {
  Boot();
  const double before = engine::Clock::UnixNow();
  int failed = 0;
  Play("wait 120\nclock +3600\n", failed);
  // 120 seconds from wait and 3600 from the clock command make 3720, so both act on the same
  // clock.
  EXPECT_NEAR(engine::Clock::UnixNow() - before, 3720.0, 0.01);
}

TEST_F(ScriptRunnerTest, AValueThatIsNotUtf8IsReportedWithReplacementCharactersInsteadOfAborting) {
  Boot();
  engine::Prefs::SetString("Broken", "a\xff\xfe b");
  int failed = 0;
  std::string out = Play("print pref Broken\nexpect pref Broken == x\n", failed);
  EXPECT_EQ(failed, 1) << out;
  // 0xFF and 0xFE cannot occur in UTF-8. Each is replaced by its own U+FFFD (EF BF BD), so two bad
  // bytes give two replacement characters. The print counts as ok; the one failure comes from the
  // comparison.
  EXPECT_NE(out.find("{\"line\":1,\"cmd\":\"print\",\"query\":\"pref Broken\","
                     "\"value\":\"a\xEF\xBF\xBD\xEF\xBF\xBD b\",\"ok\":true}"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("{\"done\":true,\"failed\":1}\n"), std::string::npos) << out;
}

TEST_F(ScriptRunnerTest, EventCountsOfAQuitRunStayReadableUntilTheNextBoot) {
  Boot();
  int failed = 0;
  // The 0 after restart shows two things: the old count was dropped, and the second boot has not
  // sent Day again.
  std::string out = Play(
      "expect event Day == 1\n"
      "quit\n"
      "expect event Day == 1\n"
      "restart\n"
      "expect event Day == 0\n",
      failed);
  EXPECT_EQ(failed, 0) << out;
}

// A run whose resources are the game's plus the QA window (and the test sprites it shows).
class QaRunFixture : public GameRunFixture {
 protected:
  static std::filesystem::path SourceDir() { return PULSEGYM_SOURCE_DIR; }

  void UseQaResources(const std::string& name) {
    // Kept so that TearDown can make it the root again.
    previousRoot_ = ShippedResources();
    // The name and the process id keep test processes that run side by side out of each other's
    // folders. remove_all clears leftovers in case an id is reused.
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("pulsegym_qa_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    const auto recursive = std::filesystem::copy_options::recursive;
    std::filesystem::copy(SourceDir() / "resources", root_, recursive);
    // The test sprites win over any of the game's with the same name.
    std::filesystem::copy(SourceDir() / "tests/data/resources/Atlas", root_ / "Atlas",
                          recursive | std::filesystem::copy_options::overwrite_existing);
    // copy_file throws if the target already exists, so the QA window cannot silently replace a
    // game window of the same name. It needs the ui folder made by the first copy.
    std::filesystem::copy_file(SourceDir() / "tests/scripts/qa/Win_QaWindow.json",
                               root_ / "ui/Win_QaWindow.json");
    engine::Resources::SetRoot(root_);
    engine::ComponentRegistry::Register<QaDragProbe>("QaDragProbe");
    QaWindow::RegisterWindowType();
  }

  void BootWithQaWindow() {
    // The QA window plays over the real screens; the tutorial's mask would take its taps (and a
    // step replaced by the next one performs its button's action), so the tutorial counts as done.
    for (const std::string_view step : EnumTraits<GuideId>::names) {
      // 2 is the value stored for a completed step, for example under "GuideStateKey_idEnergy". It
      // is written before Boot so that it is already there when the game starts.
      engine::Prefs::SetInt("GuideStateKey_id" + std::string(step), 2);
    }
    Boot();
    WindowMgr::Instance().OpenWindow("QaWindow");
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(WindowMgr::Instance().IsOpen("QaWindow"));
  }

  void TearDown() override {
    // The run ends first, while its component types are still registered and its resource files
    // still exist.
    GameRunFixture::TearDown();
    engine::ComponentRegistry::Unregister("QaDragProbe");
    engine::ComponentRegistry::Unregister("QaWindow");
    // An empty root_ means UseQaResources never ran, so there is no root to restore and no folder
    // to delete.
    if (!root_.empty()) {
      engine::Resources::SetRoot(previousRoot_);
      std::filesystem::remove_all(root_);
    }
  }

  std::filesystem::path previousRoot_;
  std::filesystem::path root_;
};

using QaScreenshotTest = QaRunFixture;

TEST_F(QaScreenshotTest, DrawsTheScreenOffScreenIntoRelativePngFilesOnly) {
  UseQaResources("screenshot");
  BootWithQaWindow();
  const std::filesystem::path previousCwd = std::filesystem::current_path();
  // Relative screenshot paths start at the current folder, so moving into root_ lets TearDown
  // delete the picture with the rest.
  std::filesystem::current_path(root_);
  std::ostringstream out;
  ScriptRunnerOptions options;
  options.offscreen = true;
  ScriptRunner runner(Host(), out, options);
  // The parser lets the absolute path through. The runner refuses it when its turn comes, which is
  // the single failure expected below.
  const int failed = runner.Run(Script::Parse("screenshot shots/qa.png\nscreenshot /tmp/pulsegym-qa.png\n"));
  const engine::Pixels shot = engine::Screenshot::ReadPng(root_ / "shots/qa.png");
  // Restored before the assertions, because a failing ASSERT would end the test inside a folder
  // that is about to be removed.
  std::filesystem::current_path(previousCwd);

  EXPECT_EQ(failed, 1) << out.str();
  EXPECT_NE(out.str().find(R"("line":2,"cmd":"screenshot","ok":false)"), std::string::npos) << out.str();
  ASSERT_FALSE(shot.Empty());
  EXPECT_EQ(shot.width, 1080);
  EXPECT_EQ(shot.height, 1920);
  // The energy button's sprite is green; rows count from the top, the interface from the bottom.
  const engine::Pixels::Rgba energy = shot.At(540, 1920 - (960 + 700));
  EXPECT_GT(energy.g, energy.r);
  // Rules out a nearly black pixel in which green leads by a trace.
  EXPECT_GT(energy.g, 100);
}

// Plays tests/scripts/qa/*.script against a run with the QA window open. Like the CTest scripts, a
// script names the failures it expects in a "# expect-failures: N" line.
class QaScriptTest : public QaRunFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    QaRunFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that call, so it has to be checked here
    // before building on it.
    if (HasFatalFailure()) return;
    UseQaResources(GetParam());
  }
};

// Runs while the parameterised tests are being set up, outside any fixture. Each .script file in
// the folder becomes a test without a change to the code.
std::vector<std::string> QaScriptNames() {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(PULSEGYM_SOURCE_DIR) / "tests/scripts/qa")) {
    if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
  }
  // directory_iterator promises no order; sorting keeps the order of the tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

// The first marker counts, and none means 0. stoi stops at the first character after the digits,
// so the rest of the script does not matter, but it throws if no number follows the marker.
int ExpectedFailures(const std::string& text) {
  const std::string marker = "# expect-failures: ";
  const std::size_t at = text.find(marker);
  return at == std::string::npos ? 0 : std::stoi(text.substr(at + marker.size()));
}

TEST_P(QaScriptTest, PlaysToTheEndWithTheFailuresItNames) {
  std::ifstream file(SourceDir() / "tests/scripts/qa" / (GetParam() + ".script"));
  std::stringstream text;
  // The raw text is kept beside the parsed script because the failure count sits in a comment.
  text << file.rdbuf();
  Script script = Script::Parse(text.str());
  ASSERT_TRUE(script.Ok()) << "line " << script.errorLine << ": " << script.error;
  BootWithQaWindow();
  std::ostringstream out;
  ScriptRunner runner(Host(), out);
  const int failed = runner.Run(script);
  // The counts must be equal, so a script that fails less often than it says does not pass either.
  EXPECT_EQ(failed, ExpectedFailures(text.str())) << out.str();
}

// The file stem becomes the test's name, so script names must keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, QaScriptTest, ::testing::ValuesIn(QaScriptNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
