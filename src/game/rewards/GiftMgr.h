#pragma once

#include <memory>
#include <vector>

#include "engine/core/DateTime.h"
#include "game/frame/CallbackList.h"
#include "game/frame/Singleton.h"
#include "game/rewards/GiftData.h"

// The chain of timed gifts: one gift at a time counts down, claiming it starts the next, and each new
// calendar day the chain starts over from the first gift.
class GiftMgr : public Singleton<GiftMgr> {
 public:
  static constexpr const char* IdKey = "CurrentGiftIdKey";
  static constexpr const char* RefreshTimeKey = "RefreshGiftTimeKey";

  // Told the new current id; the gift window follows the current gift with it.
  CallbackListOf<int> CurrentIdChange;

  void Init();
  void TryStart();
  void Tick();
  void Reset();
  // Null when no gift has that id.
  GiftData* GetGiftData(int id);
  void GetReward(GiftData* data, int times);
  bool HasCollect() const;

  // One gift per gift-table row, in row order.
  const std::vector<std::unique_ptr<GiftData>>& GiftDataList() const { return giftDataList; }

  int CurrentId() const { return currentId; }
  void SetCurrentId(int value);
  engine::DateTime RefreshTime() const { return refreshTime; }
  void SetRefreshTime(engine::DateTime value);

 private:
  friend class Singleton<GiftMgr>;
  GiftMgr() = default;

  std::vector<std::unique_ptr<GiftData>> giftDataList;
  int currentId = 0;
  engine::DateTime refreshTime;
};
