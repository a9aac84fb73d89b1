#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/economy/EconomySeams.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonData.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/Singleton.h"
#include "game/tables/GroupUpgradeType.h"

namespace engine {
class GameObject;
}

// Owns the people and the seven group upgrades, adds up everybody's income per second (Ips) and
// pays it out in one lump a little less often than once a second while the game runs (twice the
// amount while the double-energy boost has time left).
class PersonMgr : public Singleton<PersonMgr> {
 public:
  static constexpr engine::Vec3 idlePos{0.0f, 0.0f, 0.0f};
  static constexpr engine::Vec3 hidePos{-2.0f, 0.0f, 0.0f};
  // Seconds of each half of the slide when the shown person changes.
  static constexpr float kSlideSeconds = 0.3f;

  void Init();
  void InitData();
  void InitMsg();
  void ClearMsg();
  void Clear() { ClearMsg(); }
  void Tick();
  void RefreshIps();

  // The first person with that id, or null.
  PersonData* GetPersonData(int id) const;
  // The group upgrade of that type, or null before they are created.
  GroupUpgradesData* GetGroupUpgradesData(GroupUpgradeType type) const;
  // Slides the person root out and back in, showing only `data`'s figure from the turn on.
  void ChangePerson(PersonData* data);

  const std::vector<std::unique_ptr<PersonData>>& PersonDataList() const { return personDataList; }
  const std::vector<std::unique_ptr<GroupUpgradesData>>& GroupUpgradesDataList() const {
    return groupUpgradesDataList;
  }
  double Ips() const { return ips; }
  // The scene node all person figures hang under; made on first use ("PersonRoot", at idlePos).
  engine::Transform* TranPersonRoot();
  // The figures of the people, in PersonDataList order; null where a person has none.
  const std::vector<engine::Ref<engine::GameObject>>& PersonEntityList() const { return personEntityList; }

  void OnGroupsLevelChange(const Payload& objs);
  void OnExerciseLevelChange(const Payload& objs);

  EconomySeams seams;

 private:
  friend class Singleton<PersonMgr>;
  PersonMgr() = default;

  void CreateGroupUpgrades();
  void ShowOnlyFigure(int index);
  engine::Routine SlideOutAndIn(int shownIndex);

  std::vector<std::unique_ptr<PersonData>> personDataList;
  std::vector<std::unique_ptr<GroupUpgradesData>> groupUpgradesDataList;
  double ips = 0.0;
  std::vector<engine::Ref<engine::GameObject>> personEntityList;
  float timer = 0.0f;
  engine::Ref<engine::Transform> tranPersonRoot;
  engine::RoutineHandle slide;
  MsgSubscriptions subscriptions;
};
