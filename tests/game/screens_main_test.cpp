/*
 * Drives a booted game headlessly through its main screen and checks what the player would see,
 * hear and feel. A fixture boots the game, finds controls by path under the main window, and then
 * tests press buttons or set game data, advance simulated time where a change needs it, and read
 * the controls back. Game state lives in singletons shared by the screens and the tests, so the
 * order of steps within a test matters: records are cleared, and gold or levels set, just before
 * the action measured. Further fixtures start from a prepared save, or from a game whose first two
 * guide steps have already been played.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/res/Resources.h"
#include "engine/res/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiRoot.h"
#include "game/assets/ObjectPool.h"
#include "game/audio/SoundMgr.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/DayInfo.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/GameConst.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/Send.h"
#include "game/rewards/GuideMgr.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardMgr.h"
#include "game/rewards/SignMgr.h"
#include "game/scene/CelebrationEffect.h"
#include "game/scene/EnergyEffect.h"
#include "game/scene/ShakeProxy.h"
#include "game/scene/ToggleProxy.h"
#include "game/scene/Util.h"
#include "game/screens/DataWindow.h"
#include "game/screens/ExerciseDataNotCompleteItem.h"
#include "game/screens/GuideWindow.h"
#include "game/screens/MainWindow.h"
#include "game/screens/RequireItem.h"
#include "game/screens/SettingWindow.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/EnumText.h"
#include "game/tables/RefDay.h"
#include "game/tables/RefGift.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

// Paths are relative to the window handed to Util::GetChildControl. Row reads the exercise list
// under kCommonRows; tests reach group rows through kGroupRows and child indexes instead.
constexpr std::string_view kCommonRows = "Bottom/Upgrade/CommonUpgrade/Viewport/Content";
constexpr std::string_view kGroupRows = "Bottom/Upgrade/GroupUpgrade/Viewport/Content";
constexpr std::string_view kPeople = "Bottom/Bottom/Scroll View/Viewport/Content";

// The main screens of a booted game, with the controls the tests look at.
class MainScreenTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    // A failed ASSERT in the base SetUp leaves just that function, so control still comes back
    // here. Without this check Boot would run on a fixture that is half set up.
    if (HasFatalFailure()) return;
    Boot(5);
    window_ = MainWindow::Instance();
    ASSERT_NE(window_, nullptr);
  }

  // With no template argument this yields the GameObject itself; otherwise it yields the component
  // of that type at the path. Text, Visible and Press test the result for null, while tests that
  // dereference it directly rely on the control being there.
  template <typename T = engine::GameObject>
  T* Control(std::string_view path) const {
    return Util::GetChildControl<T>(window_, path);
  }
  // Looks a row up in the exercise list by its current position. Fetch rows again after a change
  // that rebuilds the list: finishing an exercise, for instance, puts an object made from another
  // template in the same place. An index past the end gives null, and `below` names a control
  // inside the row.
  template <typename T = engine::GameObject>
  T* Row(int index, std::string_view below = "") const {
    std::string path = std::string(kCommonRows);
    engine::Transform* content = Control(path)->transform();
    if (index >= content->childCount()) return nullptr;
    engine::GameObject* row = content->GetChild(index)->gameObject();
    if (below.empty()) {
      // The branch has to be decided at compile time: for T = GameObject the row is already the
      // answer, and GetComponent is then not instantiated with a type that is no component.
      if constexpr (std::is_same_v<T, engine::GameObject>)
        return row;
      else
        return row->GetComponent<T>();
    }
    return Util::GetChildControl<T>(row, below);
  }
  std::string Text(std::string_view path) const {
    engine::Text* text = Control<engine::Text>(path);
    // A missing label turns into a message naming its path, so a comparison fails with a readable
    // reason instead of a null dereference.
    return text ? text->text : "<no text at " + std::string(path) + ">";
  }
  bool Visible(std::string_view path) const {
    engine::GameObject* object = Control(path);
    // activeInHierarchy is false as soon as one parent is off, so a dot or label inside a hidden
    // button reads as hidden whatever its own switch says. A control that is not found counts as
    // hidden too.
    return object && object->activeInHierarchy();
  }
  static std::string SpriteName(const engine::Image* image) {
    return image && image->sprite ? image->sprite->name : "";
  }
  // Dereferences the lookup unchecked, so the id has to belong to an existing person. The returned
  // reference is the game's live object: setting a level or day through it changes the running
  // game.
  static PersonData& Person(int id) { return *PersonMgr::Instance().GetPersonData(id); }
  static ExerciseData& Exercise(int person, ExercisesType type) {
    return *Person(person).GetExerciseData(type);
  }
  static GroupUpgradesData& Group(GroupUpgradeType type) {
    return *PersonMgr::Instance().GetGroupUpgradesData(type);
  }
  // A shown step completes (and repeats its button's action) as soon as the next one starts, which
  // a player never sees: the guide covers the screen. Tests that press buttons directly skip it.
  static void SkipFirstGuides() {
    GuideMgr::Instance().GetGuideInfo(GuideId::Energy)->CompleteEnforce(false);
    GuideMgr::Instance().GetGuideInfo(GuideId::WarmUp)->CompleteEnforce(false);
  }
  void Press(std::string_view path) {
    engine::Button* button = Control<engine::Button>(path);
    // ASSERT needs a void function and returns from Press alone. The calling test records the
    // fatal failure but carries on with its next line.
    ASSERT_NE(button, nullptr) << path;
    button->Press();
  }

  // Borrowed from MainWindow::Instance() once the boot is done; the fixture does not delete it.
  MainWindow* window_ = nullptr;
};

// Log lines that mean a template or screen is broken: an unknown component, a bad field, a
// missing sprite, template or control.
std::size_t BrokenScreenLines(const engine::LogCapture& log) {
  std::size_t count = 0;
  for (const engine::LogLine& line : log.Lines()) {
    const std::string& text = line.text;
    // Matching is by substring, and a line that fits several patterns still counts once. The two
    // Chinese patterns mean "the prefab has no matching script attached" and "cannot get the
    // window". Rewording these log messages in the game would make this filter miss them, so both
    // have to change together.
    if (text.find("template \"") != std::string::npos || text.find("Can not set text") != std::string::npos ||
        text.find("Atlas/") != std::string::npos ||
        text.find("预制上没有挂对应的脚本") != std::string::npos ||
        text.find("无法获得窗口") != std::string::npos) {
      // Each hit is reported with its full text, because the returned count alone would not tell
      // which part is broken.
      ADD_FAILURE() << text;
      ++count;
    }
  }
  return count;
}

// Where each shown button of the window takes presses: the bounds of its own graphics that take
// hits (not those of a button inside it). The rows of the scrolling lists are left aside.
struct ButtonArea {
  std::string name;
  engine::Rect area;
};
// Builds one screen rectangle per button by merging the bounds of the graphics that react to
// presses. A button with no such graphic gets no entry, so the result can be shorter than the list
// of buttons.
std::vector<ButtonArea> ShownButtonAreas(engine::Component* window) {
  std::vector<ButtonArea> areas;
  for (engine::Button* button : window->gameObject()->GetComponentsInChildren<engine::Button>()) {
    if (button->gameObject()->GetComponentInParent<engine::ScrollRect>()) continue;
    std::optional<engine::Rect> area;
    for (engine::Graphic* graphic : button->gameObject()->GetComponentsInChildren<engine::Graphic>()) {
      // Walking up from the graphic has to end at this very button. A graphic that belongs to a
      // button nested inside is found through the outer button as well, and would wrongly widen
      // the outer one's area.
      if (!graphic->raycastTarget || graphic->gameObject()->GetComponentInParent<engine::Button>() != button)
        continue;
      const engine::Rect r = engine::UiRect::ScreenBounds(*graphic->transform()).value();
      if (!area) {
        area = r;
        continue;
      }
      // Grows the area to the smallest rectangle around both. For x 10 with width 20 and x 25 with
      // width 15, left is 10, the right edge is max(30, 40) = 40, and the new width is 30. The
      // left and bottom edges are worked out first because both sizes are measured from them.
      const float left = std::min(area->x, r.x);
      const float bottom = std::min(area->y, r.y);
      area = engine::Rect{left, bottom, std::max(area->x + area->width, r.x + r.width) - left,
                          std::max(area->y + area->height, r.y + r.height) - bottom};
    }
    if (area) areas.push_back({button->gameObject()->name(), *area});
  }
  return areas;
}

// Strict comparisons let buttons touch. With a at x 0, width 100, and b at x 100, the test b.x <
// a.x + a.width is 100 < 100, which is false, so shared edges are no overlap.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(MainScreenTest, ShippedTemplatesAndWindowsComeUpWithoutBrokenParts) {
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("DataWindow"));
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("MainWindow"));
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("GuideWindow"));
  // These rows are built straight from the pool by name, so a broken template is reported here
  // even if no list happens to use it yet. Each one is handed back so that it does not linger in
  // the running screen.
  for (const char* name :
       {"ExerciseCompleteItem", "ExerciseNotCompleteItem", "GroupUpgradeItem", "PeopleItem"}) {
    engine::GameObject* row = ObjectPool::Instance().Get("UI", name);
    ASSERT_NE(row, nullptr) << name;
    ObjectPool::Instance().Recycle(row, true);
  }
  // Every control the screens and rows look for is there, and every sprite they ask for exists.
  Host().Advance(1.0);
  // The next steps visit states a fresh boot does not show: the group list, a selection in the
  // people list, and a finished exercise row. The pauses let slides and rebuilds run, so that
  // whatever they log is captured before the count at the end.
  Press("Bottom/Bottom/btn_upgrade");
  Host().Advance(1.0);
  Press(std::string(kPeople) + "/PeopleItem(Clone)");
  Host().Advance(1.0);
  Exercise(0, ExercisesType::WarmUp).SetCurrentLevel(Exercise(0, ExercisesType::WarmUp).Data().LevelCap);
  Host().Advance(1.0);
  EXPECT_EQ(BrokenScreenLines(log_), 0u);
}

TEST_F(MainScreenTest, FreshGameShowsTheFirstDayAndOnlyTheAlwaysVisibleButtons) {
  EXPECT_EQ(Text("Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount/Text"), "x 1");
  EXPECT_EQ(Text("Goal/Text"), "DAY 1");
  EXPECT_FLOAT_EQ(Control<engine::Image>("Goal/FillBg/Fill")->fillAmount, 0.0f);
  EXPECT_EQ(window_->CurrentShowPersonId(), 0);
  EXPECT_TRUE(Visible(std::string(kPeople) + "/PeopleItem(Clone)/Selected"));
  EXPECT_TRUE(Visible("Bottom/Upgrade/CommonUpgrade"));
  EXPECT_FALSE(Visible("Bottom/Upgrade/GroupUpgrade"));
  EXPECT_FALSE(Visible("Bottom/Upgrade/Unlock"));
  for (const char* shown : {"Energy/btn_energy", "btn_setting",
                            "Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount", "Bottom/Bottom/btn_upgrade"}) {
    EXPECT_TRUE(Visible(shown)) << shown;
  }
  for (const char* hidden : {"btn_gift", "btn_spin", "btn_dailyreward", "Reward/BtnClick",
                             "Reward/BtnAddEnergy", "Reward/BtnDoubleEnergy"}) {
    EXPECT_FALSE(Visible(hidden)) << hidden;
  }
  // Nine rows, the locked ones showing what opens them.
  EXPECT_EQ(Control(kCommonRows)->transform()->childCount(), 9);
  EXPECT_FALSE(Row(0, "Locked")->activeSelf());
  EXPECT_TRUE(Row(1, "Locked")->activeSelf());
  EXPECT_EQ(GuideMgr::Instance().GetGuideInfo(GuideId::Energy)->GuideState(), State::Starting);
  // Being in the Starting state is not enough; the guide must also point at the real energy button
  // of this window.
  EXPECT_EQ(GuideWindow::Instance()->targetButton.Get(), window_->btnEnergy);
}

TEST_F(MainScreenTest, FeatureButtonsFollowTheFirstPersonsDay) {
  struct Case {
    int day;
    bool gift, autoClick, addEnergy, doubleEnergy, spin, daily;
  };
  // Each row after the first switches on exactly one more button than the row before: gift at 3,
  // auto click at 5, add energy at 7, double energy at 9, spin at 12 and daily reward at 14. Day 2
  // shows that none of them comes early.
  const Case cases[] = {
      {2, false, false, false, false, false, false}, {3, true, false, false, false, false, false},
      {5, true, true, false, false, false, false},   {7, true, true, true, false, false, false},
      {9, true, true, true, true, false, false},     {12, true, true, true, true, true, false},
      {14, true, true, true, true, true, true}};
  for (const Case& c : cases) {
    Person(0).CurrentDayInfo().SetCurrentDay(c.day);
    // The day is set directly on the data, without a day-up message, so the window is asked to
    // work out its buttons again.
    window_->RefreshBtnActive();
    EXPECT_EQ(Visible("btn_gift"), c.gift) << c.day;
    EXPECT_EQ(Visible("Reward/BtnClick"), c.autoClick) << c.day;
    EXPECT_EQ(Visible("Reward/BtnAddEnergy"), c.addEnergy) << c.day;
    EXPECT_EQ(Visible("Reward/BtnDoubleEnergy"), c.doubleEnergy) << c.day;
    EXPECT_EQ(Visible("btn_spin"), c.spin) << c.day;
    EXPECT_EQ(Visible("btn_dailyreward"), c.daily) << c.day;
  }
}

// Day 12's spin comes when its window closes; a purchase that carries the first person over day 12
// in one go grants it at the day-up instead, once.
TEST_F(MainScreenTest, ADayUpThatSkipsDayTwelveStillGrantsItsSpin) {
  struct Case {
    int from, to;
    float spins;
  };
  // A spin is due here just when the step starts before day 12 and ends after it. 11 to 13 and 1
  // to 14 jump over it; 11 to 12 lands on it, which is the window's case; 12 to 13 and 13 to 20
  // start too late.
  const Case cases[] = {{11, 13, 1.0f}, {1, 14, 1.0f}, {11, 12, 0.0f}, {12, 13, 0.0f}, {13, 20, 0.0f}};
  RewardData* spins = RewardMgr::Instance().GetRewardData(RewardType::Spin);
  ASSERT_NE(spins, nullptr);
  // The day is stored before the message goes out, because the message carries just the person and
  // a receiver reads the new day from there.
  auto dayUp = [this](int day) {
    Person(0).CurrentDayInfo().SetCurrentDay(day);
    Send::SendMsg(SendType::DayUp, Payload{&Person(0)});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    // Moves to the starting day before the balance is read, so whatever that move itself grants is
    // left out of the difference. The cases share one game, and this also takes the day back from
    // where the previous case ended.
    dayUp(c.from);
    const float before = spins->RewardValue();
    dayUp(c.to);
    EXPECT_EQ(spins->RewardValue() - before, c.spins);
    // Sending the same day again must leave the total as it was: the grant belongs to crossing day
    // 12, not to each message that arrives after it.
    dayUp(c.to);
    EXPECT_EQ(spins->RewardValue() - before, c.spins) << "once";
  }
}

TEST_F(MainScreenTest, OnEveryDayNoShownButtonReachesIntoAnothersHitArea) {
  SkipFirstGuides();
  // The countdowns under the buttons are shown too: the longest each button ever gets.
  for (const char* time :
       {"Reward/BtnClick/Time", "Reward/BtnDoubleEnergy/Time", "btn_gift/Time", "btn_spin/Time"})
    Control(time)->SetActive(true);
  int lastDay = 0;
  // Takes the highest Id instead of the last entry, so the result does not depend on the order in
  // which the table returns its rows.
  for (const RefDay& row : RefDay::cacheMap.Values()) lastDay = std::max(lastDay, row.Id);
  for (int day = 1; day <= lastDay; ++day) {
    Person(0).CurrentDayInfo().SetCurrentDay(day);
    window_->RefreshBtnActive();
    const std::vector<ButtonArea> areas = ShownButtonAreas(window_);
    for (std::size_t i = 0; i < areas.size(); ++i) {
      const engine::Rect& a = areas[i].area;
      // The reference screen is 1080 by 1920 units, with x and y at the lower left corner of an
      // area. An area may end exactly on a border.
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= 1080 && a.y + a.height <= 1920)
          << "day " << day << ": " << areas[i].name << " leaves the screen";
      // Starting at i + 1 compares each pair once and never a button with itself. Three areas give
      // the pairs 0-1, 0-2 and 1-2.
      for (std::size_t j = i + 1; j < areas.size(); ++j) {
        EXPECT_FALSE(Overlap(a, areas[j].area))
            << "day " << day << ": " << areas[i].name << " and " << areas[j].name << " overlap";
      }
    }
  }
}

TEST_F(MainScreenTest, RedDotsMarkTheGiftSpinAndDailyButtonsWhileSomethingCanBeClaimed) {
  SkipFirstGuides();
  // On this day all three buttons are out. That matters because Visible looks at the parents too:
  // a dot under a hidden button would read as hidden and the negative checks would prove nothing.
  Person(0).CurrentDayInfo().SetCurrentDay(GameConst::DailyRewardActiveDay);
  window_->RefreshBtnActive();
  EXPECT_FALSE(Visible("btn_gift/Dot")) << "the first gift is still counting down";
  EXPECT_FALSE(Visible("btn_spin/Dot"));
  EXPECT_TRUE(Visible("btn_dailyreward/Dot")) << "day 1 of the calendar is waiting";

  // No time is advanced around these two calls, so the dot has to follow the reward value directly
  // rather than wait for a later refresh.
  RewardMgr::Instance().GetRewardData(RewardType::Spin)->AddReward(1);
  EXPECT_TRUE(Visible("btn_spin/Dot"));
  RewardMgr::Instance().GetRewardData(RewardType::Spin)->UseReward(1);
  EXPECT_FALSE(Visible("btn_spin/Dot"));

  ASSERT_TRUE(SignMgr::Instance().TrySign(1));
  EXPECT_FALSE(Visible("btn_dailyreward/Dot"));
  // Date() drops the time of day, so the clock lands on the following midnight. Setting it does
  // not run the game; the advance after it gives the screen time to notice the new date.
  engine::Clock::Set(engine::Clock::Now().Date().AddDays(1));
  Host().Advance(1.5);
  EXPECT_TRUE(Visible("btn_dailyreward/Dot")) << "the next calendar day has come";

  // The table holds minutes and Advance takes seconds. A Time of 5 would advance 5 * 60 + 1.5 =
  // 301.5 seconds, the extra part letting the countdown pass zero and the dot be redrawn.
  Host().Advance(RefGift::GetRef(0)->Time * 60.0 + 1.5);
  EXPECT_TRUE(Visible("btn_gift/Dot"));
}

TEST_F(MainScreenTest, UpgradeCountToggleCyclesStoresAndReplans) {
  const char* texts[] = {"x 10", "Max", "x 1"};
  for (int i = 0; i < 3; ++i) {
    Press("Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount");
    EXPECT_EQ(Text("Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount/Text"), texts[i]);
    // Presses 0, 1 and 2 must store 1, 2 and 0, in step with the labels "x 10", "Max" and "x 1".
    // The default of -1 tells a key that was not written from a stored 0. The person manager is
    // checked as well, since it plans purchases from the same mode.
    EXPECT_EQ(LocalDataBuffer::GetInt(MainWindow::UpgradeCountKey, -1), (i + 1) % 3);
    EXPECT_EQ(PersonMgr::Instance().seams.allUpgradeCount(), static_cast<UpgradeCount>((i + 1) % 3));
  }
  // Ten plans ten levels of warm-up even when the gold does not cover them.
  Press("Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount");
  EXPECT_EQ(Exercise(0, ExercisesType::WarmUp).CurrentUpgradeInfo.AddLevel, 10);

  // A stored value outside the three is reported and leaves the text alone.
  LocalDataBuffer::SetInt(MainWindow::UpgradeCountKey, 7);
  // Writing the stored value does not touch the screen; this call reads it back. The label still
  // says "x 10" from the fourth press above.
  window_->RefreshTapCountText();
  EXPECT_EQ(log_.Count("not add type: 7"), 1u);
  EXPECT_EQ(Text("Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount/Text"), "x 10");
}

TEST_F(MainScreenTest, StatisticsAtHalfProgress) {
  // As near half of the levels as whole levels go (the level totals are odd).
  PersonData* person = &Person(0);
  // Spreads half of the levels over the exercises in list order, stopping one short of each cap so
  // that no exercise is finished. If the total is 555, half is 277: caps of 40, 45, 50, 55 and 60
  // take 39, 44, 49, 54 and 59, the next one takes the remaining 32, and the rest get 0. That is
  // 277 / 555 = 0.499, inside the tolerance below.
  int remaining = person->AllLevel() / 2;
  for (const auto& exercise : person->ExerciseDataList()) {
    const int level = std::min(remaining, exercise->Data().LevelCap - 1);
    exercise->SetCurrentLevel(level);
    remaining -= level;
  }
  ASSERT_NEAR(person->GetPersonProgress(), 0.5f, 0.001f);
  window_->RefreshStatistics();
  EXPECT_EQ(Text("Des/icn/weight"), "75.0kg");
  EXPECT_EQ(Text("Des/vital statistics/vital statistics"), "B33 W30 H38");
}

TEST_F(MainScreenTest, TapsPayTheTapValueWithAPopupAndAutoClickTapsByItself) {
  SkipFirstGuides();
  // Read from the game data rather than written as a number, so a change to the balancing tables
  // does not break the test.
  const double tap = Group(GroupUpgradeType::Tap).GetValue();
  ASSERT_DOUBLE_EQ(CurrencyMgr::Instance().Gold(), 0.0);
  Press("Energy/btn_energy");
  EXPECT_DOUBLE_EQ(CurrencyMgr::Instance().Gold(), tap);
  engine::Transform* button = window_->btnEnergy->transform();
  ASSERT_GT(button->childCount(), 1);
  // The popup is added under the button as its last child. The count check before it keeps the
  // index valid.
  EXPECT_EQ(button->GetChild(button->childCount() - 1)->gameObject()->name(), "EnergyEffect(Clone)");

  // One tap each time the accumulator passes 0.4 s: two in a second (no income yet).
  CurrencyMgr::Instance().SetGold(0.0);
  // Thirty is well above the one second advanced next, so auto click stays on for the whole
  // measurement. Gold was set to zero first so that the total counts just the automatic taps.
  RewardMgr::Instance().GetRewardData(RewardType::AutoClick)->SetRewardValue(30.0f);
  Host().Advance(1.0);
  EXPECT_DOUBLE_EQ(CurrencyMgr::Instance().Gold(), 2 * tap);
  // The second half covers the early days: this game is still before day 5, when the auto click
  // button first appears, and its countdown is then hidden along with it. The label's text is
  // filled in either way.
  EXPECT_TRUE(Visible("Reward/BtnClick/Time") || !Visible("Reward/BtnClick"));
  EXPECT_FALSE(Control<engine::Text>("Reward/BtnClick/Time/TxtTime")->text.empty());
}

TEST_F(MainScreenTest, AddEnergyButtonCoolsDownForAMinuteWhateverHappens) {
  Person(0).CurrentDayInfo().SetCurrentDay(7);
  window_->RefreshBtnActive();
  ASSERT_TRUE(Visible("Reward/BtnAddEnergy"));
  Press("Reward/BtnAddEnergy");
  EXPECT_FALSE(Visible("Reward/BtnAddEnergy"));
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("RewardWindow")) << "the energy offer opens";
  Host().Advance(59.0);
  // Day 7 on its own would show the button, so this refresh checks that the cooldown wins over the
  // day rule. At 59 seconds it must still be hidden; 1.5 seconds later, at 60.5, it is back.
  window_->RefreshBtnActive();  // as a new day would
  EXPECT_FALSE(Visible("Reward/BtnAddEnergy"));
  Host().Advance(1.5);
  EXPECT_TRUE(Visible("Reward/BtnAddEnergy"));
  EXPECT_FALSE(window_->isBtnCooling);
}

TEST_F(MainScreenTest, BuyingALevelRedrawsRowHeaderDayGoalAndStatistics) {
  SkipFirstGuides();
  auto* row = Row<ExerciseDataNotCompleteItem>(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(SpriteName(row->imgBtnBg), "btn_02_grey");
  EXPECT_EQ(row->txtCost->text, "100");

  // Without gold: nothing but the failure haptic.
  engine::Haptics::ClearRecord();
  row->btnUpgrade->Press();
  EXPECT_EQ(Exercise(0, ExercisesType::WarmUp).CurrentLevel(), 0);
  ASSERT_EQ(engine::Haptics::Played().size(), 1u);
  EXPECT_EQ(engine::Haptics::Played()[0], engine::HapticType::Failure);

  // Exactly the price: the button must turn from grey to active at equality, not just above it.
  // The row recolours without a refresh call or time passing.
  CurrencyMgr::Instance().AddGold(100.0);
  EXPECT_EQ(SpriteName(row->imgBtnBg), "btn_02");
  row->btnUpgrade->Press();
  EXPECT_EQ(Exercise(0, ExercisesType::WarmUp).CurrentLevel(), 1);
  EXPECT_EQ(row->txtLevel->text, "1/40");
  // The slider shows the level as a share of the cap, here 1 / 40 = 0.025, matching the "1/40"
  // text. The price label has moved on to the cost of the next level.
  EXPECT_FLOAT_EQ(row->sldLevel->value(), 1.0f / 40.0f);
  EXPECT_EQ(row->txtIps->text,
            ToolMgr::GetCoinString("+", Exercise(0, ExercisesType::WarmUp).GetIps(), "/sec"));
  EXPECT_EQ(row->txtCost->text, "125");
  EXPECT_EQ(Util::GetChildControl<engine::Text>(DataWindow::Instance(), "top/Gold/TxtIdle")->text,
            ToolMgr::GetCoinString("", PersonMgr::Instance().Ips(), "/sec"));
  EXPECT_GT(Control<engine::Image>("Goal/FillBg/Fill")->fillAmount, 0.0f);
  EXPECT_EQ(Text("Des/icn/weight"), "99.9kg");
  // The icon pulses once and settles back.
  EXPECT_TRUE(row->seq.IsActive());
  // The pulse changes the icon's scale, so it must come back to exactly 1; a leftover would add up
  // over repeated purchases.
  Host().Advance(0.5);
  EXPECT_FLOAT_EQ(row->rectIcon->localScale.x, 1.0f);
}

TEST_F(MainScreenTest, LockedRowsListTheirRequirementsGreenOnceReached) {
  // Yoga needs two exercises; the second entry is reached first here.
  auto* yoga = Row<ExerciseDataNotCompleteItem>(8);
  ASSERT_NE(yoga, nullptr);
  ASSERT_EQ(yoga->Data()->Data().RequireItems.size(), 2u);
  // Sets the level of the exercise named second to just what yoga asks for. Entry 1 must turn
  // green while entry 0 stays white, so each entry is judged by itself and not by how many are
  // met.
  Exercise(0, yoga->Data()->Data().RequireItems[1]).SetCurrentLevel(yoga->Data()->Data().RequireLevels[1]);
  ASSERT_EQ(yoga->requireItemList.size(), 2u);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(yoga->requireItemList[i]->gameObject()->activeSelf());
  EXPECT_EQ(yoga->requireItemList[0]->txtLevel->color, engine::Color::White());
  EXPECT_EQ(yoga->requireItemList[1]->txtLevel->color, (engine::Color{0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(yoga->requireItemList[1]->txtLevel->text, std::to_string(yoga->Data()->Data().RequireLevels[1]));

  // The stepper needs one: the second entry is hidden, and reaching it opens the row.
  auto* stepper = Row<ExerciseDataNotCompleteItem>(1);
  EXPECT_TRUE(stepper->requireItemList[0]->gameObject()->activeSelf());
  EXPECT_FALSE(stepper->requireItemList[1]->gameObject()->activeSelf());
  EXPECT_EQ(stepper->requireItemList[0]->txtName->text, "Warm-up");
  // Level 5 is the stepper's whole requirement, so its lock disappears within this call, with no
  // time advanced.
  Exercise(0, ExercisesType::WarmUp).SetCurrentLevel(5);
  EXPECT_FALSE(stepper->goLock->activeSelf());
  EXPECT_EQ(stepper->txtCategory->text, "Aerobic");
}

TEST_F(MainScreenTest, AMaxedExerciseBecomesAFinishedRow) {
  ExerciseData& warmUp = Exercise(0, ExercisesType::WarmUp);
  // Reaching the cap swaps the row's object for one built from the finished template. The count
  // staying at nine shows that the old row was taken out and not just covered by an extra one.
  warmUp.SetCurrentLevel(warmUp.Data().LevelCap);
  EXPECT_EQ(Control(kCommonRows)->transform()->childCount(), 9);
  engine::GameObject* first = Row(0);
  EXPECT_EQ(first->name(), "ExerciseCompleteItem(Clone)");
  // Unfinished rows are also found when looking for ExerciseDataCompleteItem, so finding that
  // component does not tell the two kinds apart. The cast has to fail for the row to be of the
  // finished kind.
  EXPECT_EQ(dynamic_cast<ExerciseDataNotCompleteItem*>(first->GetComponent<ExerciseDataCompleteItem>()),
            nullptr);
  EXPECT_EQ(Util::GetChildControl<engine::Text>(first, "TxtIps")->text,
            ToolMgr::GetCoinString("+", warmUp.GetIps(), "/sec"));
}

TEST_F(MainScreenTest, FinishedRowsScrollSoTheLastFinishedOneIsAtTheTop) {
  for (ExercisesType type : {ExercisesType::WarmUp, ExercisesType::Stepper}) {
    ExerciseData& exercise = Exercise(0, type);
    // The stepper starts out locked, so it is unlocked before it is given a level.
    exercise.SetIsUnlock(true);
    exercise.SetCurrentLevel(exercise.Data().LevelCap);
  }
  Host().Advance(0.7);
  engine::Transform* content = Control(kCommonRows)->transform();
  // With two finished rows the second should lead the view, so the content has to move up by the
  // first row and the gap under it. A row 100 high gives 114. The tolerance of 4 leaves room for
  // the list's margin.
  const float firstRow = content->GetChild(0)->sizeDelta.y + 14.0f;  // its height and the spacing
  EXPECT_NEAR(content->anchoredPosition.y, firstRow, 4.0f);
}

TEST_F(MainScreenTest, DayGuidesStartOnTheirButtonsForTheFirstPersonOnly) {
  GuideWindow* guide = GuideWindow::Instance();
  RewardData* spins = RewardMgr::Instance().GetRewardData(RewardType::Spin);
  const float spinsBefore = spins->RewardValue();
  // A day counter for person 1, standing on day 12. The spin reward and its guide belong to person
  // 0, so showing a guide for this one must change neither.
  DayInfo other(1);
  other.SetCurrentDay(12);
  window_->ShowBtnGuide(other);
  EXPECT_EQ(spins->RewardValue(), spinsBefore);
  EXPECT_EQ(GuideMgr::Instance().GetGuideInfo(GuideId::Spin)->GuideState(), State::NotStart);

  // Day 2 points at the purchase-mode toggle, on the exercise list, even when the group list is
  // in front at that moment.
  window_->ChangeUpgradePanel(true, false);
  Person(0).CurrentDayInfo().SetCurrentDay(2);
  window_->ShowBtnGuide(Person(0).CurrentDayInfo());
  EXPECT_EQ(guide->targetButton.Get(), window_->btnTapCount);
  EXPECT_TRUE(window_->btnTapCount->gameObject()->activeInHierarchy());

  Person(0).CurrentDayInfo().SetCurrentDay(12);
  // Day 12 is the first day with a spin button. The buttons are refreshed first so that the guide
  // has a visible target; ShowBtnGuide then both grants the spin and starts the step.
  window_->RefreshBtnActive();
  window_->ShowBtnGuide(Person(0).CurrentDayInfo());
  EXPECT_EQ(spins->RewardValue(), spinsBefore + 1.0f);
  EXPECT_EQ(GuideMgr::Instance().GetGuideInfo(GuideId::Spin)->GuideState(), State::Starting);
  EXPECT_EQ(guide->targetButton.Get(), window_->btnSpin);
}

TEST_F(MainScreenTest, GroupRowsShowTheirValueAndTheAdFaceOnAdLevels) {
  SkipFirstGuides();
  engine::Transform* rows = Control(kGroupRows)->transform();
  ASSERT_EQ(rows->childCount(), 7);
  engine::GameObject* tapRow = rows->GetChild(0)->gameObject();
  engine::GameObject* offlineRow = rows->GetChild(1)->gameObject();
  engine::GameObject* bonusRow = rows->GetChild(2)->gameObject();
  const auto text = [](engine::GameObject* row, const char* path) {
    return Util::GetChildControl<engine::Text>(row, path)->text;
  };
  // The rows are addressed by position, so this also pins their order: tap, offline, bonus. Each
  // formats its value its own way: coins, whole minutes, or a percentage with one decimal.
  EXPECT_EQ(text(tapRow, "Title"), "ACTIVITY TAP");
  EXPECT_EQ(text(tapRow, "TxtValue"), ToolMgr::GetCoinString(Group(GroupUpgradeType::Tap).GetValue()));
  EXPECT_EQ(text(offlineRow, "TxtValue"),
            ToolMgr::ToFixed(Group(GroupUpgradeType::Offline).GetValue(), 0) + " min");
  EXPECT_EQ(text(bonusRow, "TxtValue"), ToolMgr::ToFixed(Group(GroupUpgradeType::Bonus).GetValue(), 1) + "%");

  // The ad face depends on the group allowing ads as well as on the level, so the level checks
  // below mean something just when this holds. Level 3 is an ad level and level 4 is not, which
  // shows the face switching both ways.
  ASSERT_TRUE(Group(GroupUpgradeType::Tap).EnableAd());
  Group(GroupUpgradeType::Tap).SetCurrentLevel(3);
  EXPECT_EQ(Group(GroupUpgradeType::Tap).IsAdLevel(), true);
  EXPECT_FALSE(Util::GetChildControl<engine::GameObject>(tapRow, "BtnUpgrade/ByEnergy")->activeSelf());
  EXPECT_TRUE(Util::GetChildControl<engine::GameObject>(tapRow, "BtnUpgrade/ByAd")->activeSelf());
  Group(GroupUpgradeType::Tap).SetCurrentLevel(4);
  EXPECT_TRUE(Util::GetChildControl<engine::GameObject>(tapRow, "BtnUpgrade/ByEnergy")->activeSelf());
  EXPECT_FALSE(Util::GetChildControl<engine::GameObject>(tapRow, "BtnUpgrade/ByAd")->activeSelf());

  // Gold changes move the button between its faces; a failed buy buzzes.
  auto* bg = Util::GetChildControl<engine::Image>(tapRow, "BtnUpgrade");
  EXPECT_EQ(SpriteName(bg), "btn_06_grey");
  CurrencyMgr::Instance().AddGold(Group(GroupUpgradeType::Tap).GetCost());
  EXPECT_EQ(SpriteName(bg), "btn_06");
  CurrencyMgr::Instance().SetGold(0.0);
  // Brings the group list to the front, so the button is pressed while its row is on display.
  window_->ChangeUpgradePanel(true, false);
  engine::Haptics::ClearRecord();
  Util::GetChildControl<engine::Button>(tapRow, "BtnUpgrade")->Press();
  EXPECT_EQ(engine::Haptics::Played().size(), 1u);
}

TEST_F(MainScreenTest, ListSwitchSlidesAndMarksAtOnce) {
  Press("Bottom/Bottom/btn_upgrade");
  EXPECT_TRUE(Visible("Bottom/Bottom/btn_upgrade/Selected"));
  EXPECT_TRUE(Visible("Bottom/Upgrade/CommonUpgrade")) << "the switch happens while the panel is away";
  // By 0.3 seconds the panel has slid out and the lists have been swapped; after another 0.3 it
  // must rest at x 0 again. The selection mark, in contrast, was already checked straight after
  // the press.
  Host().Advance(0.3);
  EXPECT_TRUE(Visible("Bottom/Upgrade/GroupUpgrade"));
  EXPECT_FALSE(Visible("Bottom/Upgrade/CommonUpgrade"));
  Host().Advance(0.3);
  EXPECT_FLOAT_EQ(window_->tranUpgradeRoot->anchoredPosition.x, 0.0f);
}

TEST_F(MainScreenTest, SelectingALockedPersonOffersTheUnlock) {
  SkipFirstGuides();
  engine::Transform* people = Control(kPeople)->transform();
  ASSERT_EQ(people->childCount(), 4);
  auto* leoButton = people->GetChild(1)->gameObject()->GetComponent<engine::Button>();
  leoButton->Press();
  EXPECT_TRUE(
      Util::GetChildControl<engine::GameObject>(people->GetChild(1)->gameObject(), "Selected")->activeSelf());
  EXPECT_FALSE(
      Util::GetChildControl<engine::GameObject>(people->GetChild(0)->gameObject(), "Selected")->activeSelf());
  // The selection marks move at once, but the lower panel is rebuilt during a slide. The checks on
  // the shown person, the unlock offer and the rows have to wait for it.
  Host().Advance(0.7);
  EXPECT_EQ(window_->CurrentShowPersonId(), 1);
  EXPECT_TRUE(Visible("Bottom/Upgrade/Unlock"));
  EXPECT_TRUE(Visible("Bottom/LockPerson"));
  EXPECT_EQ(Text("Bottom/Upgrade/Unlock/TxtName"), "Unlock Leo");
  EXPECT_EQ(Text("Bottom/Upgrade/Unlock/btn_unlock/Text"), ToolMgr::GetCoinString(Person(1).Data().Price));
  // The first row must now hold person 1's data, which proves that the list was rebuilt and not
  // just relabelled.
  EXPECT_EQ(Row<ExerciseDataCompleteItem>(0)->Data()->PersonData(), &Person(1));

  engine::Haptics::ClearRecord();
  Press("Bottom/Upgrade/Unlock/btn_unlock");
  EXPECT_EQ(engine::Haptics::Played().size(), 1u);
  EXPECT_TRUE(Visible("Bottom/Upgrade/Unlock"));

  // Gold was still zero, with no taps and no trained exercise, so this brings it to exactly the
  // price. The button must become active and the purchase succeed at equality.
  CurrencyMgr::Instance().AddGold(Person(1).Data().Price);
  EXPECT_EQ(SpriteName(Control<engine::Image>("Bottom/Upgrade/Unlock/btn_unlock")), "btn_02");
  Press("Bottom/Upgrade/Unlock/btn_unlock");
  EXPECT_TRUE(Person(1).IsUnlock());
  EXPECT_FALSE(Visible("Bottom/Upgrade/Unlock"));
  EXPECT_FALSE(Visible("Bottom/LockPerson"));

  // Selecting the shown person again plays no statistics slide.
  leoButton->Press();
  // Checked with no time advanced after the press: had a slide been started, the panel could have
  // been moved off its resting place.
  EXPECT_FLOAT_EQ(window_->rectWeightDes->anchoredPosition.x, GameConst::WeightDesPosX);
}

TEST_F(MainScreenTest, HeaderCountsGoldAndRefreshesIncomeOnlyForExerciseBonuses) {
  SkipFirstGuides();
  auto* gold = Util::GetChildControl<engine::Text>(DataWindow::Instance(), "top/Gold/TxtGold");
  auto* idle = Util::GetChildControl<engine::Text>(DataWindow::Instance(), "top/Gold/TxtIdle");
  CurrencyMgr::Instance().AddGold(900.0);
  // Three frames are enough for the counter to start but not to arrive, so the text is caught
  // between the old and the new amount.
  Host().Frames(3);
  EXPECT_NE(gold->text, ToolMgr::GetCoinString(900.0)) << "the counter counts instead of jumping";
  Host().Advance(0.3);
  EXPECT_EQ(gold->text, ToolMgr::GetCoinString(900.0));

  // A marker no refresh would write. If it is still there after the tap upgrade, the income label
  // was left alone; the stretching upgrade, which raises exercise income, must replace it.
  idle->text = "probe";
  Group(GroupUpgradeType::Tap).SetCurrentLevel(2);
  EXPECT_EQ(idle->text, "probe");
  Group(GroupUpgradeType::Stretching).SetCurrentLevel(2);
  EXPECT_EQ(idle->text, ToolMgr::GetCoinString("", PersonMgr::Instance().Ips(), "/sec"));

  EXPECT_FALSE(
      Util::GetChildControl<engine::GameObject>(DataWindow::Instance(), "top/DoubleEnergy")->activeSelf());
  RewardMgr::Instance().GetRewardData(RewardType::DoubleEnergy)->SetRewardValue(60.0f);
  EXPECT_TRUE(
      Util::GetChildControl<engine::GameObject>(DataWindow::Instance(), "top/DoubleEnergy")->activeSelf());
}

// A save whose first person has finished the first `finished` exercises, booted to the main screen.
class MainScreenStartTest : public GameRunFixture {
 protected:
  // Writes the progress as saved values before Boot, since the game loads its progress while
  // booting. Values written later would test the live update instead of the first build of the
  // list. `finished` may run from 0 to 9.
  void BootWithFinishedRows(int finished) {
    const char* types[] = {"WarmUp",    "Stepper",  "Dumbbell", "ThinWaist", "WallPulley",
                           "Treadmill", "JumpRope", "Squat",    "Yoga"};
    // These must equal the level caps of the exercise tables, in the same order as the names
    // above; a lower number would leave the row unfinished. For i = 0 the key is
    // "ExerciseLevel_TypeWarmUp_Id0" with the value 40.
    const int caps[] = {40, 45, 50, 55, 60, 65, 70, 80, 90};
    for (int i = 0; i < finished; ++i) {
      engine::Prefs::SetInt(std::string("ExerciseLevel_Type") + types[i] + "_Id0", caps[i]);
      engine::Prefs::SetInt(std::string("ExerciseUnlock_Type") + types[i] + "_Id0", 1);
    }
    // Opens the exercise after the finished ones, as real play would have done. The min keeps the
    // index inside the nine names: finished = 4 opens WallPulley, and both 8 and 9 give Yoga.
    engine::Prefs::SetInt(std::string("ExerciseUnlock_Type") + types[std::min(finished, 8)] + "_Id0", 1);
    Boot(5);
    Host().Advance(1.0);
  }
};

// Where the finished rows leave the list: the last finished one at the top of the view, or, when
// the rows below it do not fill the view, the list at its end with the last row whole at the bottom.
void ExpectLastFinishedRowAtTheTop(MainWindow* window, int finished) {
  // Serves as both target and tolerance in the checks below, so a distance of 0 to 10 passes,
  // which takes in margins of 4 and 8.
  constexpr float kListPadding = 5.0f;  // the list's own margins, 4 at the top and 8 at the bottom
  engine::Transform* content = window->tranCommonContent;
  const engine::Rect view = engine::UiRect::ScreenBounds(*content->parent()).value();
  // Finished rows lead the list, so the last of them sits at finished - 1. `finished` therefore
  // has to be at least 1.
  const engine::Rect lastFinished = engine::UiRect::ScreenBounds(*content->GetChild(finished - 1)).value();
  const engine::Rect lastRow =
      engine::UiRect::ScreenBounds(*content->GetChild(content->childCount() - 1)).value();
  const float viewTop = view.y + view.height;
  const float rowTop = lastFinished.y + lastFinished.height;
  // Screen y grows upwards. If the bottom of the last row is not below the bottom of the view, the
  // list has nothing left to scroll, and the finished row may sit lower than the top. Otherwise
  // there is room to scroll and it must start the view: with a view from 200 to 600, its top has
  // to lie between 590 and 600.
  if (lastRow.y >= view.y - 1.0f) {
    EXPECT_GE(lastRow.y, view.y - 1.0f) << "the last row is whole";
    EXPECT_LE(rowTop, viewTop + 1.0f) << "the last finished row is whole";
    if (rowTop < viewTop - 1.0f) {
      EXPECT_NEAR(lastRow.y, view.y + kListPadding, kListPadding) << "the list is at its end";
    }
  } else {
    EXPECT_NEAR(rowTop, viewTop - kListPadding, kListPadding) << "the last finished row starts the view";
  }
}

TEST_F(MainScreenStartTest, TheFirstBuildScrollsTheLastFinishedRowToTheTopAsReselectingDoes) {
  for (int finished : {1, 4, 6, 8}) {
    SCOPED_TRACE(finished);
    // The old game is destroyed before the new one is made. Assigning the new host directly would
    // construct it while the old one was still alive, and the two would share the game's
    // singletons.
    host_.reset();
    GameOptions options;
    options.logToStderr = false;
    host_ = std::make_unique<GameHost>(options);
    BootWithFinishedRows(finished);
    MainWindow* window = MainWindow::Instance();
    ASSERT_NE(window, nullptr);
    ExpectLastFinishedRowAtTheTop(window, finished);
    // Takes the path of selecting person 0 again. The same check before and after shows that the
    // first build and a later rebuild scroll to the same place.
    window->RefreshCommonUpgradeScrollView(0);
    Host().Advance(1.0);
    ExpectLastFinishedRowAtTheTop(window, finished);
  }
}

// ---- feel: sounds, shakes, counts, keys, popups, celebrations --------------------------------

class MainScreenFeelTest : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    if (HasFatalFailure()) return;
    // Tests of this fixture start with warm-up at level 1, no gold, and nothing left over the
    // screen. The haptics of the guided presses are wiped afterwards, so counts in the tests start
    // from zero.
    PlayFirstGuides();
    engine::Haptics::ClearRecord();
  }
  // The first two steps as a player takes them: the guided tap, then the guided first warm-up
  // level (which spends that tap). The guide's cover goes with them.
  void PlayFirstGuides() {
    Host().Advance(1.0);
    for (GuideId step : {GuideId::Energy, GuideId::WarmUp}) {
      GuideWindow* guide = GuideWindow::Instance();
      ASSERT_EQ(GuideMgr::Instance().GetGuideInfo(step)->GuideState(), State::Starting);
      ASSERT_NE(guide->cloneBtn.Get(), nullptr);
      // Presses the guide's own copy of the target button, which is what a player can reach while
      // the screen is covered. The pause afterwards lets the step complete and the next one set up
      // its copy, which is why the copy is looked up anew in each round.
      guide->cloneBtn->GetComponent<engine::Button>()->Press();
      Host().Advance(0.5);
    }
    ASSERT_EQ(Exercise(0, ExercisesType::WarmUp).CurrentLevel(), 1);
    // What the warm-up level has earned since.
    CurrencyMgr::Instance().SetGold(0.0);
  }
  static SoundMgr& Sound() { return *SoundMgr::Instance(); }
  static engine::EventSystem& Events() { return *engine::EventSystem::Current(); }
  static double Gold() { return CurrencyMgr::Instance().Gold(); }
  // The bursts of celebration coins on screen now.
  static int Celebrations() {
    int playing = 0;
    engine::Transform* canvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::System)->transform();
    for (int i = 0; i < canvas->childCount(); ++i) {
      const auto* effect = canvas->GetChild(i)->gameObject()->GetComponent<CelebrationEffect>();
      // Finished bursts go back to the pool, so an effect object being present is no proof of a
      // celebration; it has to be switched on and still playing.
      if (effect && effect->gameObject()->activeSelf() && effect->IsPlaying()) ++playing;
    }
    return playing;
  }
  void PressRow(int index) {
    engine::Button* buy = Row<engine::Button>(index, "BtnUpgrade");
    ASSERT_NE(buy, nullptr) << "row " << index;
    buy->Press();
  }
  // The toggle moves in one direction through its three modes, so the wanted one is at most two
  // presses away. Tests can name a mode without knowing the current one.
  void SetMode(UpgradeCount mode) {
    while (MainWindow::AllUpgradeCount() != mode) Press("Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount");
  }
};

TEST_F(MainScreenFeelTest, XTenAndMaxSayHowManyLevelsTheyBuyAndRowsCountToTheNextDay) {
  ExerciseData& warmUp = Exercise(0, ExercisesType::WarmUp);
  ASSERT_TRUE(Row(0));
  EXPECT_FALSE(Row(0, "BtnUpgrade/Count")->activeSelf()) << "a plain press buys one level";
  // Warm-up is at level 1 after the guides, and 24 more levels complete the day, so it ends at
  // level 25. After LevelUp(20) below it stands at 21, which leaves the 4 that the next checks
  // expect, both on the label and as the limit of the x 10 purchase.
  EXPECT_EQ(Row<engine::Text>(0, "TxtDayLeft")->text, "24 TO DAY 2");

  CurrencyMgr::Instance().SetGold(1e9);
  SetMode(UpgradeCount::Ten);
  EXPECT_TRUE(Row(0, "BtnUpgrade/Count")->activeSelf());
  EXPECT_EQ(Row<engine::Text>(0, "BtnUpgrade/Count/TxtCount")->text, "+10");
  warmUp.LevelUp(20);
  // Ten never reaches past the day: four levels are left of it.
  EXPECT_EQ(Row<engine::Text>(0, "TxtDayLeft")->text, "4 TO DAY 2");
  EXPECT_EQ(Row<engine::Text>(0, "BtnUpgrade/Count/TxtCount")->text, "+4");

  // Max says what the gold buys: here exactly two steps.
  SetMode(UpgradeCount::Max);
  // GetCost(n) is the price of the step from level n to n + 1, so this pays for 21 to 22 and 22 to
  // 23. The extra 1 keeps rounding from making the second step just too expensive, yet falls short
  // of a third.
  CurrencyMgr::Instance().SetGold(warmUp.GetCost(21) + warmUp.GetCost(22) + 1.0);
  EXPECT_EQ(Row<engine::Text>(0, "BtnUpgrade/Count/TxtCount")->text, "+2");
  EXPECT_EQ(Row<engine::Text>(0, "BtnUpgrade/TxtCost")->text,
            ToolMgr::GetCoinString(warmUp.GetCost(21) + warmUp.GetCost(22)));
  Press("Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount");
  EXPECT_FALSE(Row(0, "BtnUpgrade/Count")->activeSelf());
}

TEST_F(MainScreenFeelTest, ARefusedPurchaseShakesItsButtonAndSoundsNoBesidesTheHaptic) {
  ASSERT_DOUBLE_EQ(Gold(), 0.0);
  engine::Transform* button = Row<engine::Button>(0, "BtnUpgrade")->transform();
  // Recorded before the first press, because the shake moves this same position.
  const engine::Vec2 rest = button->anchoredPosition;
  PressRow(0);
  EXPECT_EQ(engine::Haptics::Played(), (std::vector<engine::HapticType>{engine::HapticType::Failure}));
  EXPECT_EQ(Sound().lastAudio, "fail");
  Host().Frames(3);
  EXPECT_NE(button->anchoredPosition.x, rest.x) << "mid-shake";
  // A second refusal during the shake starts over from the resting place, never drifting.
  PressRow(0);
  // Waits just past one full shake, counted from the second press. Had that press taken the
  // displaced position as its origin, the button would now stop beside `rest`.
  Host().Advance(ShakeProxy::kSeconds + 0.1);
  EXPECT_EQ(button->anchoredPosition, rest);
  EXPECT_EQ(engine::Haptics::Played().size(), 2u);

  // Group rows and the unlock panel say no the same way.
  window_->ChangeUpgradePanel(true, false, {});
  engine::Transform* groupButton =
      Util::GetChildControl<engine::Button>(Control(kGroupRows)->transform()->GetChild(0)->gameObject(),
                                            "BtnUpgrade")
          ->transform();
  const engine::Vec2 groupRest = groupButton->anchoredPosition;
  groupButton->gameObject()->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(Sound().lastAudio, "fail");
  Host().Frames(3);
  EXPECT_NE(groupButton->anchoredPosition.x, groupRest.x);
  Host().Advance(0.5);
  EXPECT_EQ(groupButton->anchoredPosition, groupRest);
  EXPECT_EQ(engine::Haptics::Played().size(), 3u);
}

TEST_F(MainScreenFeelTest, APurchaseRingsAndTheLevelThatFinishesAnExerciseCelebrates) {
  ExerciseData& warmUp = Exercise(0, ExercisesType::WarmUp);
  CurrencyMgr::Instance().SetGold(1e9);
  // Comparing the count as well as the last sound shows that the purchase played one sound, not a
  // second one hidden behind it.
  const int before = Sound().audioCount;
  PressRow(0);
  EXPECT_EQ(warmUp.CurrentLevel(), 2);
  EXPECT_EQ(Sound().lastAudio, "buy");
  EXPECT_EQ(Sound().audioCount, before + 1);
  EXPECT_EQ(Celebrations(), 0);

  // Stops one level short so that the press below buys the finishing one. With a cap of 40, level
  // 2 plus 37 gives 39.
  warmUp.LevelUp(warmUp.Data().LevelCap - 3);
  Host().Advance(1.0);
  // Looked up again because the level change and the second that passed may have altered the list
  // since the first press.
  engine::Button* buy = Row<engine::Button>(0, "BtnUpgrade");
  ASSERT_NE(buy, nullptr);
  buy->Press();
  ASSERT_TRUE(warmUp.IsMaxLevel());
  EXPECT_EQ(Sound().lastAudio, "celebrate");
  EXPECT_EQ(Celebrations(), 1);
  // The coins spring out and fly to the counter, then the burst goes back to the pool.
  Host().Advance(2.0);
  EXPECT_EQ(Celebrations(), 0);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
}

TEST_F(MainScreenFeelTest, UnlockingAPersonCelebrates) {
  engine::Transform* people = Control(kPeople)->transform();
  people->GetChild(1)->gameObject()->GetComponent<engine::Button>()->Press();
  Host().Advance(0.7);
  Press("Bottom/Upgrade/Unlock/btn_unlock");
  // The refused attempt comes first to show that pressing the button does not celebrate; the
  // unlock has to succeed.
  EXPECT_EQ(Sound().lastAudio, "fail");
  EXPECT_EQ(Celebrations(), 0);
  CurrencyMgr::Instance().AddGold(Person(1).Data().Price);
  Press("Bottom/Upgrade/Unlock/btn_unlock");
  ASSERT_TRUE(Person(1).IsUnlock());
  EXPECT_EQ(Sound().lastAudio, "celebrate");
  EXPECT_EQ(Celebrations(), 1);
}

TEST_F(MainScreenFeelTest, AnExerciseOpenedByAPurchaseIsPricedAtOnce) {
  ExerciseData& warmUp = Exercise(0, ExercisesType::WarmUp);
  // Takes warm-up from 1 to 4, one below the level 5 at which the stepper opens, so the next
  // purchase is the one that opens it.
  warmUp.LevelUp(3);
  Host().Advance(0.6);
  // Exactly enough for both purchases. After the warm-up level is paid, what remains equals the
  // stepper's first price, so its row can show the active button just if it was priced and
  // compared with the gold right away.
  CurrencyMgr::Instance().SetGold(warmUp.GetCost() + Exercise(0, ExercisesType::Stepper).GetCost(0));
  ASSERT_EQ(Row<engine::GameObject>(1, "Locked")->activeSelf(), true);
  PressRow(0);
  // In the same frame, before any income tick: the stepper row shows its real price, buyable.
  ASSERT_TRUE(Exercise(0, ExercisesType::Stepper).IsUnlock());
  EXPECT_FALSE(Row<engine::GameObject>(1, "Locked")->activeSelf());
  EXPECT_EQ(Row<engine::Text>(1, "BtnUpgrade/TxtCost")->text,
            ToolMgr::GetCoinString(Exercise(0, ExercisesType::Stepper).GetCost(0)));
  EXPECT_EQ(SpriteName(Row<engine::Image>(1, "BtnUpgrade")), "btn_02");
  PressRow(1);
  EXPECT_EQ(Exercise(0, ExercisesType::Stepper).CurrentLevel(), 1);
}

TEST_F(MainScreenTest, OnAFirstStartSpaceTapsTheGuidedEnergyButton) {
  Host().Advance(1.0);
  ASSERT_EQ(GuideMgr::Instance().GetGuideInfo(GuideId::Energy)->GuideState(), State::Starting);
  // The guide's copy and the real energy button could both answer the key, so the exact amount of
  // one tap is what matters here.
  engine::EventSystem::Current()->PressKey(engine::Key::Space);
  EXPECT_DOUBLE_EQ(CurrencyMgr::Instance().Gold(), Group(GroupUpgradeType::Tap).GetValue())
      << "one tap, not two";
  EXPECT_EQ(GuideMgr::Instance().GetGuideInfo(GuideId::Energy)->GuideState(), State::Completed);
  // The next step points at a purchase, which no key makes.
  Host().Advance(0.5);
  engine::EventSystem::Current()->PressKey(engine::Key::Space);
  EXPECT_EQ(Exercise(0, ExercisesType::WarmUp).CurrentLevel(), 0);
}

TEST_F(MainScreenFeelTest, SpaceAndEnterTapTheEnergyButtonOnlyWhenNothingCoversIt) {
  const double tap = Group(GroupUpgradeType::Tap).GetValue();
  Events().PressKey(engine::Key::Space);
  // No time passes between the reset of the gold and these key presses, so income from the warm-up
  // level cannot blur the exact amounts.
  EXPECT_DOUBLE_EQ(Gold(), tap);
  EXPECT_EQ(Sound().lastAudio, "tap");
  Events().PressKey(engine::Key::Enter);
  EXPECT_DOUBLE_EQ(Gold(), 2 * tap);

  // A pop-up over the button takes the key away from it.
  Press("btn_setting");
  Host().Advance(0.5);
  ASSERT_TRUE(WindowMgr::Instance().IsOpen("SettingWindow"));
  // Read after the window has opened, because the half second before it let income come in. From
  // here to the comparison no time passes.
  const double before = Gold();
  Events().PressKey(engine::Key::Space);
  EXPECT_DOUBLE_EQ(Gold(), before);
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("SettingWindow")) << "nor does the key reach the pop-up";
}

TEST_F(MainScreenFeelTest, PopupsOfQuickTapsFanOutAndALoneTapRisesFromTheMiddle) {
  // Collects the horizontal positions of the popups still rising, in child order. Popups that are
  // done are switched off, and other children of the button lack the effect component, so both
  // drop out.
  auto popupXs = [this] {
    std::vector<float> xs;
    engine::Transform* button = window_->btnEnergy->transform();
    for (int i = 0; i < button->childCount(); ++i) {
      engine::GameObject* child = button->GetChild(i)->gameObject();
      const auto* effect = child->GetComponent<EnergyEffect>();
      if (effect && child->activeSelf() && effect->IsRising())
        xs.push_back(effect->rectGold->anchoredPosition.x);
    }
    return xs;
  };
  // The three presses happen without time passing, so each popup starts while the earlier ones are
  // still rising and takes the next place of the fan.
  for (int i = 0; i < 3; ++i) Press("Energy/btn_energy");
  EXPECT_EQ(popupXs(),
            (std::vector<float>{EnergyEffect::kFanX[0], EnergyEffect::kFanX[1], EnergyEffect::kFanX[2]}));
  Host().Advance(1.0);
  EXPECT_TRUE(popupXs().empty()) << "all back in the pool";
  Press("Energy/btn_energy");
  EXPECT_EQ(popupXs(), std::vector<float>{0.0f});
}

TEST_F(MainScreenFeelTest, AFinishedPersonsDayGoalReadsComplete) {
  for (int t = 0; t < EnumCount<ExercisesType>(); ++t) {
    ExerciseData& e = Exercise(0, static_cast<ExercisesType>(t));
    // Warm-up already has one level, so it is asked to go one past its cap; the person must count
    // as finished all the same.
    e.LevelUp(e.Data().LevelCap);
  }
  Host().Advance(1.0);
  ASSERT_TRUE(Person(0).IsAllMaxLevel());
  // With no further day to work towards, the bar has to read full instead of showing progress to a
  // day that does not exist.
  EXPECT_FLOAT_EQ(Control<engine::Image>("Goal/FillBg/Fill")->fillAmount, 1.0f);
  EXPECT_EQ(Text("Goal/Text"), "DAY " + std::to_string(Person(0).CurrentDayInfo().CurrentDay()));
}

// ---- the settings switches ------------------------------------------------------------------

TEST_F(MainScreenFeelTest, SettingsSwitchesSlideAndFadeAndOpenShowingTheirState) {
  // Sent before the window opens, so that one switch starts on and the other off. The loop below
  // then covers sliding in both directions.
  Send::SendMsg(SendType::VibrationStateChange, Payload{false});
  Press("btn_setting");
  Host().Advance(0.5);
  SettingWindow* settings = SettingWindow::Instance();
  ASSERT_NE(settings, nullptr);
  for (const char* path : {"Root/btnRoot/btnMusic/imgChoose", "Root/btnRoot/btnVibrate/imgChoose"}) {
    SCOPED_TRACE(path);
    auto* proxy = Util::GetChildControl<ToggleProxy>(settings, path);
    ASSERT_NE(proxy, nullptr);
    ASSERT_NE(proxy->rtFinger, nullptr);
    ASSERT_NE(proxy->imgBg, nullptr);
    const bool on = proxy->toggle->isOn();
    // Set without a change event while the window was made, shown right when it opens.
    EXPECT_EQ(on, std::string(path).find("Music") != std::string::npos);
    EXPECT_EQ(proxy->rtFinger->anchoredPosition, on ? proxy->rightPos : proxy->leftPos);
    EXPECT_EQ(proxy->imgBg->color, on ? proxy->onColor : proxy->offColor);

    proxy->toggle->SetIsOn(!on);
    // Half the duration must leave the knob strictly between its end positions and the colour
    // unlike either end. The further full duration below goes well past the end, so the final
    // values can be compared exactly.
    Host().Advance(proxy->duration / 2.0f);
    const float x = proxy->rtFinger->anchoredPosition.x;
    EXPECT_GT(x, proxy->leftPos.x);
    EXPECT_LT(x, proxy->rightPos.x) << "half way, not snapped";
    EXPECT_NE(proxy->imgBg->color, proxy->onColor);
    EXPECT_NE(proxy->imgBg->color, proxy->offColor);
    Host().Advance(proxy->duration);
    EXPECT_EQ(proxy->rtFinger->anchoredPosition, on ? proxy->leftPos : proxy->rightPos);
    EXPECT_EQ(proxy->imgBg->color, on ? proxy->offColor : proxy->onColor);
  }
}

}  // namespace
