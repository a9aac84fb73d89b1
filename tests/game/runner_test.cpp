#include <gtest/gtest.h>

#include <sstream>

#include "game/runner/Script.h"
#include "game/runner/ScriptRunner.h"
#include "support/GameRunFixture.h"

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
  EXPECT_EQ(s.commands[0].line, 3);
  EXPECT_EQ(s.commands[0].args, std::vector<std::string>{"MainWindow/Scroll View/#2/Btn"});
  EXPECT_EQ(s.commands[1].args, (std::vector<std::string>{"text", "MainWindow/Day Goal", "==", "Day 1 # of 30"}));
  EXPECT_EQ(s.commands[2].line, 5);
}

TEST(ScriptParse, RejectsMalformedLinesNamingTheLine) {
  struct Case {
    const char* text;
    int line;
  };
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

TEST(ScriptCompare, NumbersWithToleranceTextOtherwise) {
  auto n = QueryValue::Number(100.0);
  EXPECT_TRUE(ScriptRunner::Compare(n, "==", "100"));
  EXPECT_TRUE(ScriptRunner::Compare(QueryValue::Number(1e12 + 1e-4), "==", "1e12"));
  EXPECT_FALSE(ScriptRunner::Compare(QueryValue::Number(100.001), "==", "100"));
  EXPECT_TRUE(ScriptRunner::Compare(n, "<=", "100"));
  EXPECT_FALSE(ScriptRunner::Compare(n, "<", "100"));
  EXPECT_TRUE(ScriptRunner::Compare(n, ">", "99.5"));
  EXPECT_TRUE(ScriptRunner::Compare(QueryValue::Text("9"), "<", "10")) << "numeric text compares as numbers";
  EXPECT_TRUE(ScriptRunner::Compare(QueryValue::Text("x 10"), "~", "10"));
  EXPECT_TRUE(ScriptRunner::Compare(QueryValue::Bool(true), "==", "true"));
  EXPECT_FALSE(ScriptRunner::Compare(QueryValue::Bool(false), "==", "0"));
  EXPECT_TRUE(ScriptRunner::Compare(QueryValue::Text("MainWindow,GuideWindow"), "~", "GuideWindow"));
}

class ScriptRunnerTest : public GameRunFixture {
 protected:
  std::string Play(const std::string& text, int& failed) {
    Script s = Script::Parse(text);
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
  std::string out = Play("wait 1\nexpect pref Nope == 1\nexpect log \"Launch Awake\" == 1\n", failed);
  EXPECT_EQ(failed, 1);
  EXPECT_NE(out.find(R"({"line":2,"cmd":"expect","query":"pref Nope","value":null)"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("query":"log Launch Awake","value":1,"op":"==","expected":"1","ok":true})"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("{\"done\":true,\"failed\":1}\n"), std::string::npos) << out;
}

TEST_F(ScriptRunnerTest, AfterQuitOnlyStoredSettingsLogsAndRestartWork) {
  Boot();
  int failed = 0;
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
  EXPECT_NEAR(engine::Clock::UnixNow() - before, 3720.0, 0.01);
}

}  // namespace
