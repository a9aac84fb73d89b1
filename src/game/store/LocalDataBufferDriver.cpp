#include "game/store/LocalDataBufferDriver.h"

#include "engine/core/Time.h"
#include "game/frame/SendType.h"
#include "game/store/LocalDataBuffer.h"

namespace {

// What the economy, the rewards and the guide already announce when a player's progress changes.
constexpr SendType kProgressMessages[] = {
    SendType::GoldChange,           SendType::DiamondChange,      SendType::ExerciseLevelChange,
    SendType::ExerciseUnlock,       SendType::GroupsLevelChange,  SendType::DayUp,
    SendType::PersonUnlock,         SendType::SignStateChange,    SendType::SignDayChange,
    SendType::GiftStateChange,      SendType::GuideStateChange,   SendType::GuideComplete,
    SendType::OfflineCollect,       SendType::UpgradeCountChange, SendType::MusicStateChange,
    SendType::VibrationStateChange,
};

}  // namespace

void LocalDataBufferDriver::Init() {
  subscriptions.Add(SendType::ShutDown, BroadcastCallBack::Of<&LocalDataBufferDriver::OnQuit>(this));
  const BroadcastCallBack onProgress = BroadcastCallBack::Of<&LocalDataBufferDriver::OnProgress>(this);
  for (SendType type : kProgressMessages) subscriptions.Add(type, onProgress);
}

void LocalDataBufferDriver::OnQuit(const Payload&) {
  Save();
}

void LocalDataBufferDriver::OnProgress(const Payload&) {
  savePending_ = true;
}

void LocalDataBufferDriver::RequestSave() {
  // Never creates the driver: this may be called while a run is being torn down.
  if (HasInstance()) Instance()->savePending_ = true;
}

void LocalDataBufferDriver::SaveNow() {
  if (HasInstance()) {
    Instance()->Save();
  } else {
    LocalDataBuffer::SaveAll();
  }
}

void LocalDataBufferDriver::Update() {
  sinceSave_ += engine::Time::UnscaledDeltaTime();
  timer += engine::Time::DeltaTime();
  if (timer > autoSaveTime) {
    timer = 0.0f;
    Save();
  }
}

// Late in the frame, so a save holds what this frame's updates changed.
void LocalDataBufferDriver::LateUpdate() {
  if (savePending_ && sinceSave_ >= kProgressSaveGap) Save();
}

void LocalDataBufferDriver::Save() {
  sinceSave_ = 0.0;
  // A failed save keeps its changes pending; trying again in a second is how they still get out.
  savePending_ = !LocalDataBuffer::SaveAll();
}

void LocalDataBufferDriver::OnApplicationPause(bool paused) {
  if (paused) Save();
}

void LocalDataBufferDriver::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) Save();
}

void LocalDataBufferDriver::OnDestroy() {
  Save();
  subscriptions.Clear();
}
