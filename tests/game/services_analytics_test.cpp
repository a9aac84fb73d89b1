/*
 * Drives the analytics services through a game run and checks what AppEvents recorded as sent.
 * Events enter through DataStatistics or straight through FBMgr, and SentEvents and DayEvents turn
 * the record back into short text for comparison. Timing matters: after a bare Host().Boot() the
 * service is not ready and events wait in FBMgr's two queues, while tests that use the fixture's
 * Boot() expect them to go out at once. The settings, the record and the output file are shared by
 * the whole process, so the fixture puts the settings and the file back after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/AppEvents.h"
#include "engine/res/Resources.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/services/ADType.h"
#include "game/services/DataStatistics.h"
#include "game/services/FBMgr.h"
#include "game/services/SdkSettings.h"
#include "support/GameRunFixture.h"

namespace {

using engine::AppEventParameters;
using engine::AppEvents;

// One sent event as "Name" or "Name {key=value,…}", so an order reads at a glance.
std::string Describe(const engine::AppEvent& e) {
  std::string text = e.name;
  // Without a parameter set the text is the bare name; a set that is present but empty would read
  // "Name {}", so the two cases stay apart.
  if (!e.parameters) return text;
  text += " {";
  bool first = true;
  // Keys come in the container's own iteration order, and the expected strings depend on it: Day
  // stands before Person.
  for (const auto& [key, value] : *e.parameters) {
    if (!first) text += ",";
    first = false;
    text += key + "=";
    if (const int* n = std::get_if<int>(&value)) {
      text += std::to_string(*n);
    } else {
      // Whatever is not an int is read as a string; std::get throws on another alternative, so a
      // new value type needs its own branch.
      text += std::get<std::string>(value);
    }
  }
  return text + "}";
}

// The events sent so far, without the one the start-up itself reports: the first person is unlocked
// on day 1.
std::vector<std::string> SentEvents() {
  std::vector<std::string> out;
  for (const auto& e : AppEvents::Sent()) {
    std::string text = Describe(e);
    // Drops every event with exactly this text, so a test that reports day 1 of person 1 itself
    // must read it through DayEvents.
    if (text != "Day {Day=1,Person=1}") out.push_back(std::move(text));
  }
  return out;
}

class AnalyticsTest : public GameRunFixture {
 protected:
  void SetUp() override {
    // Copied before the base set-up, so the copy holds the values from before this run.
    saved_ = SdkSettings::Current();
    GameRunFixture::SetUp();
  }
  void TearDown() override {
    GameRunFixture::TearDown();
    // The base has ended the run by now, so the restored settings reach only the next test.
    SdkSettings::Current() = saved_;
    AppEvents::SetOutputFile({});
  }

  SdkSettings saved_;
};

TEST_F(AnalyticsTest, EventsBeforeTheServiceIsReadyAreSentSimpleOnesFirst) {
  // Boots without running a frame, so the calls below come before the services have started.
  Host().Boot();
  DataStatistics& stats = DataStatistics::Instance();
  stats.AdStartShow(ADType::OffLine);
  stats.AdComplete(ADType::OffLine);
  // The person index counts from 0 and the report from 1: DayUp(0, 2) becomes "Day
  // {Day=2,Person=1}".
  stats.DayUp(0, 2);
  stats.DayUp(1, 3);
  stats.AdStartShow(ADType::SpinDoubleGet);

  Host().Frames(1);
  EXPECT_TRUE(AppEvents::IsInitPending()) << "asked for when the services start";
  EXPECT_FALSE(AppEvents::IsInitialized());
  // AdAppear adds no entry to the list expected below, neither a plain nor a parameterised one.
  stats.AdAppear(ADType::Gift);
  stats.DayUp(2, 5);
  EXPECT_TRUE(AppEvents::Sent().empty());

  Host().Frames(1);
  ASSERT_TRUE(AppEvents::IsInitialized()) << "initialisation completes a frame later";
  EXPECT_EQ(AppEvents::Activations(), 1);
  // Each ad call yields two events, one with the type in its name and one with an AdType
  // parameter. The plain queue goes out whole before the parameterised one, each in the order of
  // the calls, so SpinDoubleGet's plain event overtakes the Day events raised before it.
  EXPECT_EQ(SentEvents(), (std::vector<std::string>{
                              "RewardVideo_StartShow_OffLine",
                              "RewardVideo_Complete_OffLine",
                              "RewardVideo_StartShow_SpinDoubleGet",
                              "RewardVideo_StartShow {AdType=OffLine}",
                              "RewardVideo_Complete {AdType=OffLine}",
                              "Day {Day=2,Person=1}",
                              "Day {Day=3,Person=2}",
                              "RewardVideo_StartShow {AdType=SpinDoubleGet}",
                              "Day {Day=5,Person=3}",
                          }));
  EXPECT_TRUE(FBMgr::Instance().storedEvent.empty());
  EXPECT_TRUE(FBMgr::Instance().storedComplexEvent.empty());

  stats.AdComplete(ADType::Gift);
  EXPECT_EQ(AppEvents::Count("RewardVideo_Complete_Gift"), 1) << "once ready, events go out at once";
  // One from the queued OffLine ad and one from the Gift ad just completed.
  EXPECT_EQ(AppEvents::Count("RewardVideo_Complete"), 2);
}

TEST_F(AnalyticsTest, GuideStepCarriesTheVersionKey) {
  // The version becomes part of the parameter key, not of its value; the value is the number of
  // the guide step, 1 for Energy and 12 for Daily.
  SdkSettings::Current().appVersion = "1.2";
  Boot();
  DataStatistics::Instance().GuideCompete(GuideId::Energy);
  DataStatistics::Instance().GuideCompete(GuideId::Daily);
  EXPECT_EQ(SentEvents(), (std::vector<std::string>{"GuideCompete {Version_1.2_GuideComplete=1}",
                                                    "GuideCompete {Version_1.2_GuideComplete=12}"}));
}

TEST_F(AnalyticsTest, ByDefaultTheGuideStepCarriesTheBuildsVersion) {
  Boot();
  DataStatistics::Instance().GuideCompete(GuideId::Energy);
  // The macro must expand to a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(SentEvents(), (std::vector<std::string>{"GuideCompete {Version_" PULSEGYM_PROJECT_VERSION
                                                    "_GuideComplete=1}"}));
}

TEST_F(AnalyticsTest, OnlyARegainedFocusReportsAnActivation) {
  Boot();
  ASSERT_EQ(AppEvents::Activations(), 1);
  const std::size_t sentBefore = AppEvents::Sent().size();
  App().SetFocus(false);
  Host().Frames(2);
  EXPECT_EQ(AppEvents::Activations(), 1);
  EXPECT_EQ(AppEvents::Sent().size(), sentBefore);
  // No frame runs between this and the check: the activation is counted within the focus call.
  App().SetFocus(true);
  EXPECT_EQ(AppEvents::Activations(), 2);
}

TEST_F(AnalyticsTest, FailedInitialisationKeepsTheQueueUntilFocusRetries) {
  Host().Boot();
  // Has to be set before the first frame, because that is when initialisation is asked for.
  AppEvents::SetInitFails(true);
  DataStatistics::Instance().DayUp(0, 2);
  FBMgr::Instance().TrackEvent("Plain");
  Host().Frames(3);
  // Three frames give a single error line, so a failure is not retried on every frame.
  EXPECT_EQ(log_.Count("Failed to Initialize the social SDK"), 1u);
  EXPECT_FALSE(AppEvents::IsInitialized());
  EXPECT_EQ(FBMgr::Instance().storedEvent, std::vector<std::string>{"Plain"});
  EXPECT_EQ(SentEvents().size(), 0u);
  ASSERT_FALSE(FBMgr::Instance().storedComplexEvent.empty());
  EXPECT_EQ(FBMgr::Instance().storedComplexEvent.front().first, "Day");

  AppEvents::SetInitFails(false);
  // Focus has to be lost first, since only regaining it starts the retry.
  App().SetFocus(false);
  App().SetFocus(true);
  // The retry also needs a frame to complete, so the queues are still unsent here.
  EXPECT_TRUE(AppEvents::Sent().empty());
  Host().Frames(1);
  EXPECT_EQ(SentEvents(), (std::vector<std::string>{"Plain", "Day {Day=2,Person=1}"}));
  EXPECT_TRUE(FBMgr::Instance().storedComplexEvent.empty());
  // The failed attempt counted no activation, and the focus change that started the retry adds
  // none of its own.
  EXPECT_EQ(AppEvents::Activations(), 1);
}

TEST_F(AnalyticsTest, LogEventFormsBuildTheirParameters) {
  Boot();
  FBMgr& fb = FBMgr::Instance();
  fb.Log_Event("Pair", "7", "Level");
  // With an empty key the value "7" is dropped and the event goes out without parameters.
  fb.Log_Event("NoKey", "7", "");
  fb.Log_Event("Dict", AppEventParameters{{"A", 1}});
  // A missing dictionary sends nothing and leaves one log line, while the "Dict" call above sends
  // its set.
  fb.Log_Event("Null", std::nullopt);
  fb.FbLogEvent("Forwarded");
  EXPECT_EQ(SentEvents(), (std::vector<std::string>{"Pair {Level=7}", "NoKey", "Dict {A=1}", "Forwarded"}));
  EXPECT_EQ(log_.Count("FB Evenet dic is null!"), 1u);
}

TEST_F(AnalyticsTest, TheServiceHidingTheGameStopsGameTime) {
  Boot();
  AppEvents::SimulateVisibility(false);
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  AppEvents::SimulateVisibility(true);
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(AnalyticsTest, EventsAreAppendedAsJsonLines) {
  const auto file =
      std::filesystem::temp_directory_path() /
      ("pulsegym-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".jsonl");
  // The file is appended to, so a leftover of the same name would spoil the line count.
  std::filesystem::remove(file);
  Boot();
  // Set after Boot so that the start-up's own events stay out of the file and exactly three lines
  // follow.
  AppEvents::SetOutputFile(file);
  AppEvents::ActivateApp();
  DataStatistics::Instance().DayUp(0, 4);
  // The quote and the newline must be escaped in the file; a raw newline would split the record in
  // two for getline and the parse would throw.
  FBMgr::Instance().TrackEvent("Quote\"And\nNewline");

  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  // Removed ahead of the assertions, so that a failing one does not leave the file behind.
  std::filesystem::remove(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["activate"], true);
  EXPECT_EQ(lines[1]["event"], "Day");
  EXPECT_EQ(lines[1]["parameters"]["Person"], 1);
  EXPECT_EQ(lines[1]["parameters"]["Day"], 4);
  EXPECT_EQ(lines[1]["time"], "2026-12-23 10:00:00");
  EXPECT_EQ(lines[2]["event"], "Quote\"And\nNewline");
  EXPECT_FALSE(lines[2].contains("parameters"));
}

// The day events as "Person/Day", in the order they went out.
std::vector<std::string> DayEvents() {
  std::vector<std::string> out;
  for (const auto& e : AppEvents::Sent()) {
    if (e.name != "Day" || !e.parameters) continue;
    out.push_back(std::to_string(std::get<int>(e.parameters->at("Person"))) + "/" +
                  std::to_string(std::get<int>(e.parameters->at("Day"))));
  }
  return out;
}

TEST_F(AnalyticsTest, UnlockingAPersonReportsDayOneOnce) {
  engine::Resources::SetRoot(PULSEGYM_SOURCE_DIR "/resources");
  Boot();
  EXPECT_EQ(DayEvents(), std::vector<std::string>{"1/1"})
      << "the first person unlocks itself on a fresh game";

  Host().Restart();
  Host().Frames(3);
  EXPECT_TRUE(DayEvents().empty()) << "an unlocked person is not reported again";

  PersonData* second = PersonMgr::Instance().GetPersonData(1);
  ASSERT_NE(second, nullptr);
  // Exactly the price, so the unlock must succeed with nothing to spare.
  CurrencyMgr::Instance().SetGold(second->Data().Price);
  ASSERT_TRUE(second->TryUnlock());
  EXPECT_EQ(DayEvents(), std::vector<std::string>{"2/1"});
}

TEST_F(AnalyticsTest, AGameWithADataFolderAppendsToAnalyticsJsonl) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("pulsegym-analytics-dir-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(::testing::UnitTest::GetInstance()->current_test_info()->line()));
  std::filesystem::remove_all(dir);
  {
    GameOptions options;
    options.dataDir = dir;
    options.logToStderr = false;
    // The new host is built before the assignment destroys the fixture's one, so for a moment both
    // exist.
    host_ = std::make_unique<GameHost>(options);
    Boot();
    DataStatistics::Instance().DayUp(0, 6);
    // Ends the run before the file is read, and leaves no host for the check of the empty output
    // path below.
    host_.reset();
  }
  std::ifstream in(dir / "analytics.jsonl");
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(lines.empty());
  // Only the first and last lines are fixed; start-up events may stand between them.
  EXPECT_EQ(lines.front()["activate"], true);
  EXPECT_EQ(lines.back()["event"], "Day");
  EXPECT_EQ(lines.back()["parameters"]["Day"], 6);
  EXPECT_TRUE(AppEvents::OutputFile().empty()) << "the next game without a folder writes nowhere";
}

TEST_F(AnalyticsTest, TheRecordBelongsToOneRun) {
  Boot();
  FBMgr::Instance().TrackEvent("Once");
  EXPECT_EQ(AppEvents::Count("Once"), 1);
  Host().Restart();
  EXPECT_EQ(AppEvents::Count("Once"), 0);
  EXPECT_FALSE(AppEvents::IsInitialized());
}

}  // namespace
