/*
 * Runs the main screen: two upgrade lists, the people strip, statistics, day goal, feature buttons
 * and the taps that earn gold. InitCtrl finds the controls and builds the rows, OnPreOpen brings
 * the displays up to date, InitMsg subscribes to later changes, and Update handles what runs on
 * time. currentShowPersonId and isShowGroupUpgrade hold what is on show, and most refreshes start
 * from them. The list panel and the statistics slide away, change their content while moved aside
 * and slide back. Gold and guide messages can start tutorial steps.
 */
#include "game/screens/MainWindow.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/DayInfo.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/GameConst.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/Send.h"
#include "game/frame/Timer.h"
#include "game/frame/TimerUpdate.h"
#include "game/rewards/GiftData.h"
#include "game/rewards/GiftMgr.h"
#include "game/rewards/GuideMgr.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardMgr.h"
#include "game/rewards/SignMgr.h"
#include "game/scene/Util.h"
#include "game/screens/ExerciseDataCompleteItem.h"
#include "game/screens/ExerciseDataNotCompleteItem.h"
#include "game/screens/GroupUpgradeDataItem.h"
#include "game/screens/MainScreenLinks.h"
#include "game/screens/PersonItem.h"
#include "game/screens/UnlockPersonPanel.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefLanguage.h"
#include "game/windows/WindowMgr.h"

namespace {

// Finger turns in degrees for ShowGuide: the first is for steps on the list switch, the second for
// the gift and spin buttons.
constexpr float kGuideFingerToList = -100.0f;
constexpr float kGuideFingerSideways = 90.0f;
// The ready dots look again this often: a new calendar day or a gift coming due tells nobody.
constexpr float kReadyDotsRefreshSeconds = 1.0f;

// When the arguments cannot be put in, the pattern itself is returned, so the text would show its
// placeholders, such as "DAY {0}".
std::string Localised(const char* key, const std::vector<std::string>& args) {
  const std::string pattern = RefLanguage::GetValue(key);
  return RefLanguage::GetValueParam(pattern.c_str(), args).value_or(pattern);
}

bool GuideCompleted(GuideId id) {
  GuideData* guide = GuideMgr::Instance().GetGuideInfo(id);
  return guide && guide->IsComplete();
}

// A step without guide data is neither completed nor not started by these two helpers, so a caller
// that requires "not started" leaves it alone.
bool GuideNotStarted(GuideId id) {
  GuideData* guide = GuideMgr::Instance().GetGuideInfo(id);
  return guide && guide->GuideState() == State::NotStart;
}

// Compares addresses, not ids. Null or an unknown person gives -1, which
// RefreshCommonUpgradeScrollView answers with an empty list.
int PersonIndexOf(const PersonData* data) {
  const auto& people = PersonMgr::Instance().PersonDataList();
  for (std::size_t i = 0; i < people.size(); ++i) {
    if (people[i].get() == data) return static_cast<int>(i);
  }
  return -1;
}

void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

void SetActive(engine::Component* control, bool active) {
  if (control) control->gameObject()->SetActive(active);
}

}  // namespace

// ---- upgrade count ------------------------------------------------------------------------------

UpgradeCount MainWindow::AllUpgradeCount() {
  // The stored number is cast as it is, so the result can lie outside the three named values;
  // callers have to cope with that.
  return static_cast<UpgradeCount>(LocalDataBuffer::GetInt(UpgradeCountKey, 0));
}

void MainWindow::SetAllUpgradeCount(UpgradeCount value) {
  LocalDataBuffer::SetInt(UpgradeCountKey, static_cast<int>(value));
  // Sent after the value is stored, so a listener that reads AllUpgradeCount gets the new one.
  Send::SendMsg(SendType::UpgradeCountChange, Payload{value});
}

void MainWindow::OnBtnTapCount() {
  // A damaged save may hold any number here (even the largest int); it starts the cycle again.
  const int current = static_cast<int>(AllUpgradeCount());
  // The cycle is 0, 1, 2 and back to 0; a stored 7 or -3 also gives 0. The range is tested before
  // the addition, so 1 is added to nothing but 0 or 1.
  const int next = current >= 0 && current < 2 ? current + 1 : 0;
  SetAllUpgradeCount(static_cast<UpgradeCount>(next));
  RefreshTapCountText();
}

void MainWindow::RefreshTapCountText() {
  const UpgradeCount count = AllUpgradeCount();
  switch (count) {
    case UpgradeCount::One:
      Util::SetText(txtTapCount, "x 1");
      break;
    case UpgradeCount::Ten:
      Util::SetText(txtTapCount, "x 10");
      break;
    case UpgradeCount::Max:
      Util::SetText(txtTapCount, "Max");
      break;
    default:
      engine::Log::Error("not add type: " + std::to_string(static_cast<int>(count)));
      break;
  }
}

// ---- creation -----------------------------------------------------------------------------------

void MainWindow::InitCtrl() {
  // The order matters: the lists need the content transforms found here, and CreatePersonList
  // selects the first person, which hands data to the unlock panel, so the panel must exist and be
  // initialised by then.
  FindControls();
  unlockPersonPanel = Util::AddMissingComponent<UnlockPersonPanel>(gameObject());
  unlockPersonPanel->Init();
  BindButtons();
  CreateGroupUpgradeList();
  CreatePersonList();
  // Looked up once and kept for the subscriptions, the auto click and the spin dot. Each may be
  // null, and its users test for that.
  autoClickRewardData = RewardMgr::Instance().GetRewardData(RewardType::AutoClick);
  doubleEnergyRewardData = RewardMgr::Instance().GetRewardData(RewardType::DoubleEnergy);
  spinRewardData = RewardMgr::Instance().GetRewardData(RewardType::Spin);
}

// The strings are paths through the window's template and have to change together with it. Where a
// transform is wanted, the object is looked up first, and a missing object leaves the field as it
// was.
void MainWindow::FindControls() {
  txtWeight = Util::GetChildControl<engine::Text>(this, "Des/icn/weight");
  txtVitalStatistics = Util::GetChildControl<engine::Text>(this, "Des/vital statistics/vital statistics");
  if (auto* des = Util::GetChildControl<engine::GameObject>(this, "Des")) rectWeightDes = des->transform();
  txtDay = Util::GetChildControl<engine::Text>(this, "Goal/Text");
  imgDayFill = Util::GetChildControl<engine::Image>(this, "Goal/FillBg/Fill");
  btnEnergy = Util::GetChildControl<engine::Button>(this, "Energy/btn_energy");
  btnAutoClick = Util::GetChildControl<engine::Button>(this, "Reward/BtnClick");
  goAutoClickTime = Util::GetChildControl<engine::GameObject>(this, "Reward/BtnClick/Time");
  txtAutoClickTime = Util::GetChildControl<engine::Text>(this, "Reward/BtnClick/Time/TxtTime");
  btnAddEnergy = Util::GetChildControl<engine::Button>(this, "Reward/BtnAddEnergy");
  btnDoubleEnergy = Util::GetChildControl<engine::Button>(this, "Reward/BtnDoubleEnergy");
  goDoubleEnergyTime = Util::GetChildControl<engine::GameObject>(this, "Reward/BtnDoubleEnergy/Time");
  txtDoubleEnergyTime = Util::GetChildControl<engine::Text>(this, "Reward/BtnDoubleEnergy/Time/TxtTime");
  btnGift = Util::GetChildControl<engine::Button>(this, "btn_gift");
  goGiftTime = Util::GetChildControl<engine::GameObject>(this, "btn_gift/Time");
  txtGiftTime = Util::GetChildControl<engine::Text>(this, "btn_gift/Time/TxtTime");
  btnSpin = Util::GetChildControl<engine::Button>(this, "btn_spin");
  goSpinTime = Util::GetChildControl<engine::GameObject>(this, "btn_spin/Time");
  txtSpinTime = Util::GetChildControl<engine::Text>(this, "btn_spin/Time/TxtTime");
  btnSetting = Util::GetChildControl<engine::Button>(this, "btn_setting");
  btnDailyReward = Util::GetChildControl<engine::Button>(this, "btn_dailyreward");
  goGiftDot = Util::GetChildControl<engine::GameObject>(this, "btn_gift/Dot");
  goSpinDot = Util::GetChildControl<engine::GameObject>(this, "btn_spin/Dot");
  goDailyDot = Util::GetChildControl<engine::GameObject>(this, "btn_dailyreward/Dot");
  btnTapCount = Util::GetChildControl<engine::Button>(this, "Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount");
  txtTapCount =
      Util::GetChildControl<engine::Text>(this, "Bottom/Upgrade/CommonUpgrade/BtnUpgradeCount/Text");
  btnUpgrade = Util::GetChildControl<engine::Button>(this, "Bottom/Bottom/btn_upgrade");
  goUpgradeSelected = Util::GetChildControl<engine::GameObject>(this, "Bottom/Bottom/btn_upgrade/Selected");
  if (auto* root = Util::GetChildControl<engine::GameObject>(this, "Bottom/Upgrade"))
    tranUpgradeRoot = root->transform();
  // The same object is fetched twice: as a game object to show or hide the list, and as a
  // ScrollRect to move it.
  goCommonUpgrade = Util::GetChildControl<engine::GameObject>(this, "Bottom/Upgrade/CommonUpgrade");
  srCommonUpgrade = Util::GetChildControl<engine::ScrollRect>(this, "Bottom/Upgrade/CommonUpgrade");
  if (auto* content =
          Util::GetChildControl<engine::GameObject>(this, "Bottom/Upgrade/CommonUpgrade/Viewport/Content")) {
    tranCommonContent = content->transform();
  }
  goGroupUpgrade = Util::GetChildControl<engine::GameObject>(this, "Bottom/Upgrade/GroupUpgrade");
  if (auto* content =
          Util::GetChildControl<engine::GameObject>(this, "Bottom/Upgrade/GroupUpgrade/Viewport/Content")) {
    tranGroupContent = content->transform();
  }
  if (auto* content =
          Util::GetChildControl<engine::GameObject>(this, "Bottom/Bottom/Scroll View/Viewport/Content")) {
    tranPersonContent = content->transform();
  }
}

void MainWindow::BindButtons() {
  // A button the template lacks is skipped and the others still get their handlers. Listeners are
  // added and not replaced, so this belongs in InitCtrl and not in a step that runs at each
  // opening.
  const auto bind = [](engine::Button* button, auto handler) {
    if (button) button->onClick.AddListener(handler);
  };
  bind(btnGift, [this] { OnBtnGift(); });
  bind(btnSpin, [this] { OnBtnSpin(); });
  bind(btnSetting, [this] { OnBtnSetting(); });
  bind(btnDailyReward, [this] { OnBtnDailyReward(); });
  bind(btnAutoClick, [this] { OnBtnAutoClick(); });
  bind(btnAddEnergy, [this] { OnBtnAddEnergy(); });
  bind(btnDoubleEnergy, [this] { OnBtnDoubleEnergy(); });
  bind(btnEnergy, [this] { OnBtnEnergy(); });
  bind(btnTapCount, [this] { OnBtnTapCount(); });
  bind(btnUpgrade, [this] { OnBtnUpgrade(); });
}

void MainWindow::CreateGroupUpgradeList() {
  for (const auto& upgrade : PersonMgr::Instance().GroupUpgradesDataList()) {
    engine::GameObject* row = ObjectPool::Instance().Get("UI", "GroupUpgradeItem", tranGroupContent);
    if (!row) continue;
    GroupUpgradeDataItem* item = Util::AddMissingComponent<GroupUpgradeDataItem>(row);
    // The row receives a bare pointer; the data stays owned by the list in PersonMgr, which has to
    // outlive the row.
    item->Init(upgrade.get());
    row->transform()->SetParent(tranGroupContent);
    // The reset follows SetParent, so the values it sets hold under the new parent.
    Util::Reset(row->transform());
    groupUpgradeItemList.push_back(item);
  }
}

void MainWindow::CreatePersonList() {
  for (const auto& person : PersonMgr::Instance().PersonDataList()) {
    engine::GameObject* entry = ObjectPool::Instance().Get("UI", "PeopleItem", tranPersonContent);
    if (!entry) continue;
    PersonItem* item = Util::AddMissingComponent<PersonItem>(entry);
    item->Init(person.get());
    entry->transform()->SetParent(tranPersonContent);
    Util::Reset(entry->transform());
    personItemList.push_back(item);
  }
  const auto& people = PersonMgr::Instance().PersonDataList();
  // Selecting the first person also builds the exercise rows and fills the day goal, so the screen
  // has someone to show before the first tap on the strip.
  if (!people.empty()) OnSelectPerson(people.front().get());
}

// ---- open and close -----------------------------------------------------------------------------

void MainWindow::OnPreOpen() {
  for (GroupUpgradeDataItem* item : groupUpgradeItemList) item->OnLevelChange();
  // The window opens on the exercise list without a slide. The call also finishes a switch that
  // was still moving.
  ChangeUpgradePanel(false, false);
  RefreshTapCountText();
  RefreshStatistics();
  RefreshGiftTimeObj();
  RefreshBtnActive();
  RewardMgr& rewards = RewardMgr::Instance();
  // The manager's events report changes, so the present values are fetched here and sent through
  // the same methods the events use.
  RefreshSpinTime(rewards.SpinState());
  RefreshSpinLeftTime(rewards.GetFreeSpinLeftTime());
  if (autoClickRewardData)
    RefreshBoostTime(goAutoClickTime, txtAutoClickTime, autoClickRewardData->RewardValue());
  if (doubleEnergyRewardData) {
    RefreshBoostTime(goDoubleEnergyTime, txtDoubleEnergyTime, doubleEnergyRewardData->RewardValue());
  }
  RefreshDayInfo(currentShowPersonId);
  RefreshReadyDots();
}

void MainWindow::OnOpen() {
  MainScreenLinks::ShowGuide(GuideId::Energy, btnEnergy);
}

// A second InitMsg replaces what the first registered, so no callback is ever attached twice.
void MainWindow::InitMsg() {
  // The starting point for GrantSpinOfSkippedDay: the first day-up message is compared with this
  // day to tell whether the spin day was jumped over.
  if (const PersonData* first = PersonMgr::Instance().GetPersonData(0))
    firstPersonDay = first->CurrentDayInfo().CurrentDay();
  subscriptions.Clear();
  subscriptions.Add(SendType::GoldChange, BroadcastCallBack::Of<&MainWindow::OnGoldChange>(this));
  subscriptions.Add(SendType::ExerciseLevelChange,
                    BroadcastCallBack::Of<&MainWindow::OnExerciseLevelChange>(this));
  subscriptions.Add(SendType::GiftStateChange, BroadcastCallBack::Of<&MainWindow::OnGiftStateChange>(this));
  subscriptions.Add(SendType::DayUp, BroadcastCallBack::Of<&MainWindow::OnDayUp>(this));
  subscriptions.Add(SendType::GuideComplete, BroadcastCallBack::Of<&MainWindow::OnGuideComplete>(this));
  subscriptions.Add(SendType::SignStateChange, BroadcastCallBack::Of<&MainWindow::OnSignStateChange>(this));
  // The group rows and the unlock panel hold subscriptions of their own, so ClearMsg has to call
  // them as well as clear the window's list.
  for (GroupUpgradeDataItem* item : groupUpgradeItemList) item->InitMsg();
  if (unlockPersonPanel) unlockPersonPanel->InitMsg();
  RewardMgr& rewards = RewardMgr::Instance();
  // These handlers capture the bare window pointer, so the subscriptions must be cleared before
  // the window goes away.
  subscriptions.Add(
      rewards.SpinStateChange.Subscribe([this](FreeSpinState state) { RefreshSpinTime(state); }));
  subscriptions.Add(
      rewards.FreeSpinLeftTimeChange.Subscribe([this](double left) { RefreshSpinLeftTime(left); }));
  if (autoClickRewardData) {
    subscriptions.Add(autoClickRewardData->RewardValueChange.Subscribe(
        [this](float left) { RefreshBoostTime(goAutoClickTime, txtAutoClickTime, left); }));
  }
  if (doubleEnergyRewardData) {
    subscriptions.Add(doubleEnergyRewardData->RewardValueChange.Subscribe(
        [this](float left) { RefreshBoostTime(goDoubleEnergyTime, txtDoubleEnergyTime, left); }));
  }
  // The new value is ignored because RefreshReadyDots reads the spin count itself.
  if (spinRewardData)
    subscriptions.Add(spinRewardData->RewardValueChange.Subscribe([this](float) { RefreshReadyDots(); }));
}

void MainWindow::ClearMsg() {
  subscriptions.Clear();
  for (GroupUpgradeDataItem* item : groupUpgradeItemList) item->ClearMsg();
  if (unlockPersonPanel) unlockPersonPanel->ClearMsg();
}

// ---- every frame --------------------------------------------------------------------------------

void MainWindow::Update() {
  const float dt = engine::Time::DeltaTime();
  UpdateAutoClick(dt);
  UpdateGiftCountdown(dt);
  UpdateReadyDots(dt);
}

void MainWindow::UpdateReadyDots(float dt) {
  readyDotsTimer += dt;
  if (readyDotsTimer <= kReadyDotsRefreshSeconds) return;
  readyDotsTimer = 0.0f;
  RefreshReadyDots();
}

void MainWindow::UpdateAutoClick(float dt) {
  if (!autoClickRewardData || !autoClickRewardData->IsReward()) return;
  clickTimer += dt;
  // The timer restarts at 0 and drops the surplus, so a frame pays one automatic tap at most; a
  // long stall is not made up with a burst of taps.
  if (clickTimer <= kAutoClickInterval) return;
  clickTimer = 0.0f;
  AddEnergy();
}

void MainWindow::UpdateGiftCountdown(float dt) {
  if (!currentGiftData || currentGiftData->State() != GiftState::ReducingTime) return;
  timer += dt;
  // This timer paces the text alone. The time left is read from the gift data, so what is dropped
  // here does not add up to a wrong countdown.
  if (timer <= 1.0f) return;
  timer = 0.0f;
  Util::SetText(txtGiftTime, ToolMgr::FormatTimeThree(currentGiftData->GetLiftTime()));
}

// ---- lists --------------------------------------------------------------------------------------

void MainWindow::ClearCommonRows() {
  for (ExerciseDataCompleteItem* row : exerciseDataItemList) {
    // Both kinds of row are held here through the one pointer type. Each is closed before it
    // returns to the pool, and the list is emptied afterwards, since the pool may hand the same
    // objects out for another use.
    row->Close();
    ObjectPool::Instance().Recycle(row->gameObject(), true);
  }
  exerciseDataItemList.clear();
}

void MainWindow::RefreshCommonUpgradeScrollView(int personIndex) {
  // Clearing comes before the range check, so an index of -1 leaves an empty list and not the rows
  // of the previous person.
  ClearCommonRows();
  const auto& people = PersonMgr::Instance().PersonDataList();
  if (personIndex < 0 || personIndex >= static_cast<int>(people.size())) return;
  float spacing = 0.0f;
  // The gap between rows counts towards how far the list must move. Without a vertical layout it
  // is taken as 0.
  if (tranCommonContent) {
    if (auto* layout = tranCommonContent->gameObject()->GetComponent<engine::VerticalLayoutGroup>()) {
      spacing = layout->spacing;
    }
  }
  float totalHeight = 0.0f;
  float finishedHeight = 0.0f;
  float lastFinishedHeight = 0.0f;
  for (const auto& exercise : people[personIndex]->ExerciseDataList()) {
    const bool finished = exercise->IsMaxLevel();
    engine::GameObject* object = ObjectPool::Instance().Get(
        "UI", finished ? "ExerciseCompleteItem" : "ExerciseNotCompleteItem", tranCommonContent);
    if (!object) continue;
    // The unfinished row derives from the finished one, so both fit the same pointer and the list
    // can treat them alike.
    ExerciseDataCompleteItem* row = finished ? Util::AddMissingComponent<ExerciseDataCompleteItem>(object)
                                             : Util::AddMissingComponent<ExerciseDataNotCompleteItem>(object);
    exerciseDataItemList.push_back(row);
    object->transform()->SetParent(tranCommonContent);
    // A pooled object may already sit somewhere among the children. Moving each one to the end in
    // turn makes the order on screen follow the exercise list.
    object->transform()->SetAsLastSibling();
    Util::Reset(object->transform());
    row->Init();
    row->Open(exercise.get());
    const float rowHeight = spacing + object->transform()->sizeDelta.y;
    totalHeight += rowHeight;
    // Three finished rows of height 100 with a spacing of 10 give 330 finished and 110 for the
    // last, so the list moves by 220 and the third finished row is at the top. With none finished
    // the move is 0.
    if (finished) {
      finishedHeight += rowHeight;
      lastFinishedHeight = rowHeight;
    }
  }
  if (!srCommonUpgrade) return;
  // The list moves down by every finished row but the last, so the last finished row ends at the
  // top. The move is kept in pixels and turned into a scroll position at every step, against the
  // sizes the list has then: on the first build the window is not laid out yet.
  const float target = finishedHeight - lastFinishedHeight;
  // A rebuild can come while the last scroll is still running; two tweens would then pull the
  // position towards different targets.
  scrollTween.Kill();
  scrollTween =
      engine::Tweens::To([this] { return CommonListOffset(); },
                         [this](float offset) { SetCommonListOffset(offset); }, target, kListScrollSeconds)
          .SetTarget(srCommonUpgrade);
}

// How many pixels the content is taller than the area it is seen through: content of 1000 in a
// view of 600 gives 400. It is zero or negative when all rows fit. Without a content transform it
// is 0, which the callers treat the same way. Call it with srCommonUpgrade set, since that is the
// view when the content has no parent.
float MainWindow::CommonListScrollable() const {
  if (!tranCommonContent) return 0.0f;
  const engine::Transform* view =
      tranCommonContent->parent() ? tranCommonContent->parent() : srCommonUpgrade->transform();
  return engine::UiRect::Size(*tranCommonContent).y - engine::UiRect::Size(*view).y;
}

float MainWindow::CommonListOffset() const {
  const float scrollable = CommonListScrollable();
  // The normalised position is 1 at the top and 0 at the bottom, so it is turned round: at 0.75
  // with 400 pixels to scroll, the offset is 0.25 * 400 = 100.
  return scrollable > 0.0f ? (1.0f - srCommonUpgrade->verticalNormalizedPosition()) * scrollable : 0.0f;
}

// Rows that all fit show from the top; an offset past the end shows the end.
void MainWindow::SetCommonListOffset(float offset) {
  const float scrollable = CommonListScrollable();
  // The reverse of CommonListOffset: 100 of 400 gives 0.75, while 500 gives -0.25 and is clamped
  // to 0. The zero test also keeps the division away from a list with nothing to scroll.
  const float position = scrollable > 0.0f ? std::clamp(1.0f - offset / scrollable, 0.0f, 1.0f) : 1.0f;
  srCommonUpgrade->SetVerticalNormalizedPosition(position);
}

void MainWindow::ShowLists(bool showGroupUpgradePanel) {
  SetActive(goCommonUpgrade, !showGroupUpgradePanel);
  SetActive(goGroupUpgrade, showGroupUpgradePanel);
}

void MainWindow::ChangeUpgradePanel(bool showGroupUpgradePanel, bool useAnim, std::function<void()> onHide) {
  // A switch still sliding finishes its hidden half first, so what it was to show is not lost.
  if (panelTween.IsActive()) panelTween.Kill(true);
  // Finishing the old switch has just started its slide back, which panelTween does not hold. It
  // is found by its target and stopped, and the panel is put in its resting place so the new slide
  // starts from there.
  if (tranUpgradeRoot && engine::Tweens::Kill(tranUpgradeRoot) > 0)
    tranUpgradeRoot->anchoredPosition.x = 0.0f;
  // Set when the switch begins, not when the lists change over, so a second tap during the slide
  // turns back from the list that was asked for.
  isShowGroupUpgrade = showGroupUpgradePanel;
  SetActive(goUpgradeSelected, showGroupUpgradePanel);
  if (!useAnim || !tranUpgradeRoot) {
    ShowLists(showGroupUpgradePanel);
    // Without a root there is no slide, but the work meant for its hidden half must still run, or
    // a newly picked person would get no rows.
    if (useAnim && onHide) onHide();
    return;
  }
  // One window width carries the panel out of view. Before layout the width can be 0, which would
  // leave the panel where it stands, so a fixed distance is used then.
  const float width = engine::UiRect::Size(*transform()).x;
  engine::Transform* root = tranUpgradeRoot;
  panelTween = engine::Tweens::AnchorPosX(root, width > 0.0f ? width : 1080.0f, kListSlideSeconds)
                   .OnComplete([this, root, showGroupUpgradePanel, onHide = std::move(onHide)] {
                     // Runs when the panel has slid out, so the change of lists is not seen. The
                     // callback goes before the unlock panel's reset because OnSelectPerson uses
                     // it to give that panel its new person.
                     ShowLists(showGroupUpgradePanel);
                     if (onHide) onHide();
                     if (unlockPersonPanel) {
                       if (showGroupUpgradePanel) {
                         unlockPersonPanel->SetActive(false);
                       } else {
                         unlockPersonPanel->Reset();
                       }
                     }
                     // The way back starts once the content is in place. It is not kept in
                     // panelTween, which is why ChangeUpgradePanel stops tweens by their target
                     // too.
                     engine::Tweens::AnchorPosX(root, 0.0f, kListSlideSeconds);
                   });
}

void MainWindow::OnBtnUpgrade() {
  ChangeUpgradePanel(!isShowGroupUpgrade, true);
}

// ---- people -------------------------------------------------------------------------------------

PersonData* MainWindow::ShownPerson() const {
  return PersonMgr::Instance().GetPersonData(currentShowPersonId);
}

void MainWindow::OnSelectPerson(PersonData* data) {
  if (!data) return;
  for (PersonItem* item : personItemList) item->Refresh(data->Id());
  // Uses the person passed in and not the shown one: it may run at once, before
  // currentShowPersonId is updated below, or later in the hidden half of the slide.
  const auto showRows = [this, data] {
    RefreshCommonUpgradeScrollView(PersonIndexOf(data));
    if (unlockPersonPanel) unlockPersonPanel->SetData(data);
    RefreshDayInfo(data->Id());
  };
  PersonData* shown = ShownPerson();
  // The panel slides when the group list must give way, or when one person is unlocked and the
  // other is not. Going from one unlocked person to another just rebuilds the rows in place.
  if (isShowGroupUpgrade || (shown && shown->IsUnlock() != data->IsUnlock())) {
    ChangeUpgradePanel(false, true, showRows);
  } else {
    showRows();
  }
  // Compared before the id is overwritten. Picking the same person again rebuilds the rows but
  // neither calls ChangePerson nor moves the statistics.
  const bool changed = data->Id() != currentShowPersonId;
  // Must come before PlayStatisticsSlide, because RefreshStatistics finds the person through this
  // id.
  currentShowPersonId = data->Id();
  if (changed) {
    PersonMgr::Instance().ChangePerson(data);
    PlayStatisticsSlide();
  }
}

void MainWindow::PlayStatisticsSlide() {
  if (!rectWeightDes) {
    RefreshStatistics();
    return;
  }
  if (statisticsTween.IsActive()) statisticsTween.Kill(true);
  // Finishing the old slide has started its way back; that tween is stopped too, so it does not
  // pull against the new one.
  engine::Tweens::Kill(rectWeightDes);
  engine::Transform* des = rectWeightDes;
  statisticsTween = engine::Tweens::AnchorPosX(des, GameConst::WeightDesHideX, kStatisticsSlideSeconds)
                        .OnComplete([this, des] {
                          // The figures change when the block has reached its hiding place, and
                          // the return begins after that, so the old numbers are not seen turning
                          // into the new ones.
                          RefreshStatistics();
                          engine::Tweens::AnchorPosX(des, GameConst::WeightDesPosX, kStatisticsSlideSeconds);
                        });
}

// ---- statistics and day goal --------------------------------------------------------------------

void MainWindow::RefreshStatistics() {
  PersonData* person = ShownPerson();
  // Progress runs the figures from their maximum down to their minimum: with limits of 100 and 50,
  // a progress of 0.5 gives 75. No shown person counts as progress 0. The casts below cut off the
  // fraction, so 89.9 becomes 89.
  const double p = person ? person->GetPersonProgress() : 0.0;
  const double weight = ToolMgr::Lerp(GameConst::MaxWeight, GameConst::MinWeight, p);
  const int b = static_cast<int>(ToolMgr::Lerp(GameConst::MaxB, GameConst::MinB, p));
  const int w = static_cast<int>(ToolMgr::Lerp(GameConst::MaxW, GameConst::MinW, p));
  const int h = static_cast<int>(ToolMgr::Lerp(GameConst::MaxH, GameConst::MinH, p));
  Util::SetText(txtWeight, ToolMgr::ToFixed(weight, 1) + "kg");
  Util::SetText(txtVitalStatistics,
                Localised("B{0} W{1} H{2}", {std::to_string(b), std::to_string(w), std::to_string(h)}));
}

void MainWindow::RefreshDayInfo(int id) {
  PersonData* person = PersonMgr::Instance().GetPersonData(id);
  // An unknown id leaves the day text and the bar as they are.
  if (!person) return;
  const DayInfo& day = person->CurrentDayInfo();
  Util::SetText(txtDay, Localised("DAY {0}", {std::to_string(day.CurrentDay())}));
  if (imgDayFill) imgDayFill->fillAmount = day.Progress();
}

// ---- feature buttons ----------------------------------------------------------------------------

void MainWindow::RefreshBtnActive() {
  // Features open by the day of the person with id 0, whoever is on show. If there is no such
  // person, the day counts as 0.
  PersonData* first = PersonMgr::Instance().GetPersonData(0);
  const int day = first ? first->CurrentDayInfo().CurrentDay() : 0;
  SetActive(btnGift, day >= GameConst::GiftActiveDay);
  SetActive(btnAutoClick, day >= GameConst::AutoClickActiveDay);
  // A refresh can come during the cooldown, for instance on a day-up; without the flag it would
  // bring the button back early.
  SetActive(btnAddEnergy, day >= GameConst::AddEnergyActiveDay && !isBtnCooling);
  SetActive(btnDoubleEnergy, day >= GameConst::DoubleEnergyActiveDay);
  SetActive(btnSpin, day >= GameConst::SpinActiveDay);
  SetActive(btnDailyReward, day >= GameConst::DailyRewardActiveDay);
}

void MainWindow::RefreshGiftTimeObj() {
  // UpdateGiftCountdown reads this pointer each frame, so it has to be fetched again whenever the
  // current gift may have changed. It can be null.
  currentGiftData = GiftMgr::Instance().GetGiftData(GiftMgr::Instance().CurrentId());
  const bool counting = currentGiftData && currentGiftData->State() == GiftState::ReducingTime;
  SetActive(goGiftTime, counting);
  if (currentGiftData) Util::SetText(txtGiftTime, ToolMgr::FormatTimeThree(currentGiftData->GetLiftTime()));
}

// CanSign works out the next calendar day afresh, so the dot comes on at midnight.
void MainWindow::RefreshReadyDots() {
  SetActive(goGiftDot, GiftMgr::Instance().HasCollect());
  SetActive(goSpinDot, spinRewardData && spinRewardData->RewardValue() >= 1.0f);
  SetActive(goDailyDot, SignMgr::Instance().CanSign());
}

void MainWindow::RefreshSpinTime(FreeSpinState state) {
  SetActive(goSpinTime, state == FreeSpinState::Counting);
}

void MainWindow::RefreshSpinLeftTime(double seconds) {
  Util::SetText(txtSpinTime, ToolMgr::FormatTimeThree(seconds));
}

void MainWindow::RefreshBoostTime(engine::GameObject* timeObj, engine::Text* timeText, float secondsLeft) {
  SetActive(timeObj, secondsLeft > 0.0f);
  // At zero the text keeps its last value, which is not seen because it lies under the object just
  // hidden.
  if (secondsLeft > 0.0f) Util::SetText(timeText, ToolMgr::FormatTimeTwo(secondsLeft));
}

void MainWindow::OnBtnGift() {
  WindowMgr::Instance().OpenWindow("GiftWindow");
}

void MainWindow::OnBtnSpin() {
  WindowMgr::Instance().OpenWindow("SpinWindow");
}

void MainWindow::OnBtnSetting() {
  WindowMgr::Instance().OpenWindow("SettingWindow");
}

void MainWindow::OnBtnDailyReward() {
  WindowMgr::Instance().OpenWindow("DailyWindow");
}

void MainWindow::OnBtnAutoClick() {
  MainScreenLinks::OpenBoostOffer(RewardType::AutoClick);
}

void MainWindow::OnBtnDoubleEnergy() {
  MainScreenLinks::OpenBoostOffer(RewardType::DoubleEnergy);
}

void MainWindow::OnBtnAddEnergy() {
  MainScreenLinks::OpenBoostOffer(RewardType::AddEnergy);
  SetActive(btnAddEnergy, false);
  isBtnCooling = true;
  // The timer is handed to TimerUpdate and can fire after the window is gone. The Ref then gives
  // null and the callback stops before touching a member.
  const engine::Ref<MainWindow> self(this);
  TimerUpdate::AddTimer(Timer::Create(kAddEnergyCoolDown, [self] {
    MainWindow* window = self.Get();
    if (!window) return;
    window->isBtnCooling = false;
    SetActive(window->btnAddEnergy, true);
  }));
}

// ---- tapping ------------------------------------------------------------------------------------

void MainWindow::OnBtnEnergy() {
  AddEnergy();
}

// Shared by the player's tap and the auto click, so both pay the value of the tap upgrade at its
// present level and show the same popup.
void MainWindow::AddEnergy() {
  GroupUpgradesData* tap = PersonMgr::Instance().GetGroupUpgradesData(GroupUpgradeType::Tap);
  if (!tap) return;
  const double value = tap->GetValue(tap->CurrentLevel());
  CurrencyMgr::Instance().AddGold(value);
  PlayEnergyEffect(value);
}

void MainWindow::PlayEnergyEffect(double gold) {
  MainScreenLinks::PlayEnergyEffect(btnEnergy ? btnEnergy->transform() : nullptr, gold);
}

// ---- guide --------------------------------------------------------------------------------------

void MainWindow::TryShowGroupUpgradeGuide() {
  // Runs on each gold change, so most calls should end early. The step waits until the gift step
  // is complete, the tap upgrade can be levelled up and the main window is in front.
  if (GuideCompleted(GuideId::UpgradeToGroup) || !GuideCompleted(GuideId::Gift)) return;
  GroupUpgradesData* tap = PersonMgr::Instance().GetGroupUpgradesData(GroupUpgradeType::Tap);
  if (!tap || !tap->CanLevelUp() || !WindowMgr::Instance().IsOnMainWindow()) return;
  // Completion was tested above; this also turns away a step that has started but is not complete
  // yet.
  if (!GuideNotStarted(GuideId::UpgradeToGroup)) return;
  // The guided tap on the list switch must open the group list, so the common one shows first.
  if (isShowGroupUpgrade) ChangeUpgradePanel(false, false);
  MainScreenLinks::ShowGuide(GuideId::UpgradeToGroup, btnUpgrade, kGuideFingerToList);
}

void MainWindow::ShowBtnGuide(const DayInfo& info) {
  // The tutorial follows the days of the person with id 0; the other people's days start nothing
  // here.
  if (info.PersonId() != 0) return;
  switch (info.CurrentDay()) {
    case GameConst::TapCountDay:
      // The toggle sits on the exercise list: with the group list in front, the guide would point
      // at a hidden control.
      if (isShowGroupUpgrade) ChangeUpgradePanel(false, false);
      MainScreenLinks::ShowGuide(GuideId::UpgradeCount, btnTapCount);
      break;
    case GameConst::GiftActiveDay:
      MainScreenLinks::ShowGuide(GuideId::Gift, btnGift, kGuideFingerSideways);
      break;
    case GameConst::AutoClickActiveDay:
      MainScreenLinks::ShowGuide(GuideId::AutoClick, btnAutoClick);
      break;
    case GameConst::AddEnergyActiveDay:
      MainScreenLinks::ShowGuide(GuideId::AddEnergy, btnAddEnergy);
      break;
    case GameConst::DoubleEnergyActiveDay:
      MainScreenLinks::ShowGuide(GuideId::DoubleEnergy, btnDoubleEnergy);
      break;
    case GameConst::SpinActiveDay:
      // The spin is paid before the step is shown, so the guided tap finds one to use. It is paid
      // whether or not the step starts, so call this once for that day.
      if (RewardData* spin = RewardMgr::Instance().GetRewardData(RewardType::Spin)) spin->AddReward(1);
      MainScreenLinks::ShowGuide(GuideId::Spin, btnSpin, kGuideFingerSideways);
      break;
    case GameConst::DailyRewardActiveDay:
      MainScreenLinks::ShowGuide(GuideId::Daily, btnDailyReward);
      break;
    default:
      break;
  }
}

// ---- messages -----------------------------------------------------------------------------------

void MainWindow::OnGoldChange(const Payload&) {
  TryShowGroupUpgradeGuide();
}

void MainWindow::OnExerciseLevelChange(const Payload& objs) {
  ExerciseData* exercise = PayloadAt<ExerciseData*>(objs, 0, nullptr);
  // Reaching the top level is what turns an unfinished row into a finished one, so the list is
  // rebuilt then and not at each level. The rebuild is for the person on show, whoever the
  // exercise belongs to.
  if (exercise && exercise->IsMaxLevel()) RefreshCommonUpgradeScrollView(PersonIndexOf(ShownPerson()));
  RefreshStatistics();
  RefreshDayInfo(currentShowPersonId);
}

void MainWindow::OnGiftStateChange(const Payload&) {
  RefreshGiftTimeObj();
  RefreshReadyDots();
}

void MainWindow::OnSignStateChange(const Payload&) {
  RefreshReadyDots();
}

void MainWindow::OnDayUp(const Payload& objs) {
  PersonData* person = PayloadAt<PersonData*>(objs, 0, nullptr);
  // The buttons and the skipped spin depend on this person alone. The day goal below is refreshed
  // in either case, for the person on show.
  if (person && person->Id() == 0) {
    GrantSpinOfSkippedDay(person->CurrentDayInfo().CurrentDay());
    RefreshBtnActive();
  }
  RefreshDayInfo(currentShowPersonId);
}

// Day 12 grants a spin when its window closes; one purchase can carry the first person past it
// without stopping there, and the spin comes all the same (the skipped day's guide step is not
// shown, as for any skipped day).
void MainWindow::GrantSpinOfSkippedDay(int day) {
  // The old day is taken and replaced before any test, so the same jump cannot be paid twice, and
  // the next day-up is measured from here.
  const int before = firstPersonDay;
  firstPersonDay = day;
  // With 12 as the spin day, 11 to 13 pays here. 11 to 12 does not, since ShowBtnGuide pays for a
  // stop on that day, and 12 to 13 does not, as the day was reached before. A previous day of 0 or
  // less means no known starting point.
  if (before <= 0 || before >= GameConst::SpinActiveDay || day <= GameConst::SpinActiveDay) return;
  if (RewardData* spin = RewardMgr::Instance().GetRewardData(RewardType::Spin)) spin->AddReward(1);
}

void MainWindow::OnGuideComplete(const Payload& objs) {
  // The default is another step, so a message without an id ends here as well.
  if (PayloadAt<GuideId>(objs, 0, GuideId::Energy) != GuideId::GroupUpgrade) return;
  if (!GuideNotStarted(GuideId::UpgradeToCommon)) return;
  // The list switch turns to whichever list is hidden, so the group list must be in front for the
  // guided tap to lead back to the exercises.
  if (!isShowGroupUpgrade) ChangeUpgradePanel(true, false);
  MainScreenLinks::ShowGuide(GuideId::UpgradeToCommon, btnUpgrade, kGuideFingerToList);
}
