/*
 * Builds the people from their table and the group upgrades from a fixed list, keeps the summed
 * income and pays it as gold from Tick. Level-change broadcasts lead to RefreshIps, which replaces
 * the cached total that Tick and the offline earnings read. The seams have to be filled in before
 * Init, since creating the people already calls them. ChangePerson runs apart from the income, as
 * a coroutine that moves the shared figure root.
 */
#include "game/economy/PersonMgr.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/economy/CurrencyMgr.h"
#include "game/frame/CoDelegator.h"
#include "game/frame/SendType.h"
#include "game/tables/RefPersonData.h"

namespace {

struct GroupDefinition {
  GroupUpgradeType type;
  int defaultLevel;
  int maxLevel;
  double price;
  float priceCoef;
  int baseValue;
  float valueCoef;
  const char* name;  // null: the type's name
  const char* desc;  // null: "{0} group bonus" with the type's name
  bool enableAd;
  bool useForExercise;
};

// Row order is also the order of the group list on screen.
constexpr GroupDefinition kGroupDefinitions[] = {
    {GroupUpgradeType::Tap, 1, 100, 2000, 2.0f, 100, 1.5f, "ACTIVITY TAP", "Every click", true, false},
    {GroupUpgradeType::Offline, 1, 27, 2000, 1.9f, 60, 1.1f, "OFFLINE TIME BONUS", "Offline time bonus", true,
     false},
    {GroupUpgradeType::Bonus, 1, 27, 2000, 1.9f, 10, 1.1f, "OFFLINE EARNING", "Offline earning per min", true,
     false},
    {GroupUpgradeType::Stretching, 1, 27, 10000, 1.9f, 5, 1.1f, nullptr, nullptr, false, true},
    {GroupUpgradeType::Aerobic, 1, 27, 25000, 1.9f, 5, 1.1f, nullptr, nullptr, false, true},
    {GroupUpgradeType::Anaerobic, 1, 27, 50000, 1.9f, 5, 1.1f, nullptr, nullptr, false, true},
    {GroupUpgradeType::Shaping, 1, 27, 75000, 1.9f, 5, 1.1f, nullptr, nullptr, false, true},
};

engine::Vec3 Between(engine::Vec3 from, engine::Vec3 to, float t) {
  // The tweens' usual ease: quick start, soft stop.
  const float eased = 1.0f - (1.0f - t) * (1.0f - t);
  // Halfway through, t = 0.5 gives 1 - 0.25 = 0.75 of the way. t must stay within 0 to 1: past 1
  // the curve turns back, and t = 2 would give 0 again.
  return from + (to - from) * eased;
}

}  // namespace

void PersonMgr::Init() {
  InitData();
  InitMsg();
}

void PersonMgr::InitData() {
  for (const RefPersonData& record : RefPersonData::cacheMap.Values()) {
    personDataList.push_back(std::make_unique<PersonData>(record));
    PersonData& person = *personDataList.back();
    engine::GameObject* figure = seams.createPersonFigure(person, TranPersonRoot());
    // Added even when null, so that an index means the same person in both lists.
    personEntityList.emplace_back(figure);
    if (figure) seams.setPersonFigureActive(figure, person.Id() == 0);
  }
  if (personDataList.empty()) engine::Log::Error("the person table is empty; there is nobody to train");
  CreateGroupUpgrades();
  RefreshIps();
}

void PersonMgr::CreateGroupUpgrades() {
  for (const GroupDefinition& d : kGroupDefinitions) {
    const std::string typeName = EnumName(d.type);
    // The null tests come before the conversion because a std::string must not be built from a
    // null pointer.
    groupUpgradesDataList.push_back(std::make_unique<GroupUpgradesData>(
        d.type, d.defaultLevel, d.maxLevel, d.price, d.priceCoef, d.baseValue, d.valueCoef,
        d.name ? std::string(d.name) : typeName, d.desc ? std::string(d.desc) : typeName + " group bonus",
        d.enableAd, d.useForExercise));
  }
}

void PersonMgr::InitMsg() {
  subscriptions.Add(SendType::GroupsLevelChange,
                    BroadcastCallBack::Of<&PersonMgr::OnGroupsLevelChange>(this));
  subscriptions.Add(SendType::ExerciseLevelChange,
                    BroadcastCallBack::Of<&PersonMgr::OnExerciseLevelChange>(this));
}

void PersonMgr::ClearMsg() {
  subscriptions.Clear();
}

// The payload is not needed: the whole total is summed afresh, so no rounding error builds up from
// change to change.
void PersonMgr::OnGroupsLevelChange(const Payload&) {
  RefreshIps();
}

void PersonMgr::OnExerciseLevelChange(const Payload&) {
  RefreshIps();
}

void PersonMgr::Tick() {
  timer += engine::Time::DeltaTime();
  if (timer <= 1.0f) return;
  // The overshoot is dropped, not carried over: with frames of 0.3 seconds the timer passes 1 at
  // 1.2, and that lump still pays one second of income. The boost is asked about only at that
  // moment and doubles the whole lump.
  timer = 0.0f;
  if (ips <= 0.0) return;
  const bool doubled = seams.isEnergyDoubled();
  CurrencyMgr::Instance().AddGold(ips * (doubled ? 2.0 : 1.0));
}

void PersonMgr::RefreshIps() {
  double total = 0.0;
  for (const auto& person : personDataList) total += person->GetIps();
  ips = total;
}

PersonData* PersonMgr::GetPersonData(int id) const {
  for (const auto& person : personDataList) {
    if (person->Id() == id) return person.get();
  }
  return nullptr;
}

GroupUpgradesData* PersonMgr::GetGroupUpgradesData(GroupUpgradeType type) const {
  for (const auto& group : groupUpgradesDataList) {
    if (group->UpgradeType() == type) return group.get();
  }
  return nullptr;
}

engine::Transform* PersonMgr::TranPersonRoot() {
  if (!tranPersonRoot) {
    engine::GameObject* root = engine::GameObject::Create("PersonRoot");
    root->transform()->localPosition = idlePos;
    tranPersonRoot = root->transform();
  }
  return tranPersonRoot.Get();
}

void PersonMgr::ChangePerson(PersonData* data) {
  if (!data) return;
  // Two slides at once would both write the root's position every frame. The new one starts from
  // wherever the stopped one left the root.
  if (slide) CoDelegator::StopCoroutine(slide);
  // The id is passed on as an index into personEntityList, so ids have to match the row order of
  // the person table, counted from 0.
  slide = CoDelegator::StartCoroutine(SlideOutAndIn(data->Id()));
}

void PersonMgr::ShowOnlyFigure(int index) {
  for (std::size_t i = 0; i < personEntityList.size(); ++i) {
    if (engine::GameObject* figure = personEntityList[i].Get()) {
      seams.setPersonFigureActive(figure, static_cast<int>(i) == index);
    }
  }
}

engine::Routine PersonMgr::SlideOutAndIn(int shownIndex) {
  engine::Ref<engine::Transform> root = TranPersonRoot();
  for (const engine::Vec3 target : {hidePos, idlePos}) {
    const engine::Vec3 from = root ? root->localPosition : target;
    for (float elapsed = 0.0f; elapsed < kSlideSeconds;) {
      co_await engine::NextFrame{};
      elapsed += engine::Time::DeltaTime();
      // The root can be destroyed while the routine waits for a frame, so it is tested again after
      // every wait.
      if (!root) co_return;
      // The cap makes each half end exactly on its target: frames of 0.2 seconds give 0.2 / 0.3,
      // then 0.4 / 0.3 held at 1.
      root->localPosition = Between(from, target, std::min(elapsed / kSlideSeconds, 1.0f));
    }
    // Figures are swapped only once the root has reached hidePos, between the two halves.
    if (target == hidePos) ShowOnlyFigure(shownIndex);
  }
}
