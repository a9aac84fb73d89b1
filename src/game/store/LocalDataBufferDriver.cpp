#include "game/store/LocalDataBufferDriver.h"

#include "engine/core/Time.h"
#include "game/frame/Send.h"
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
  Send::RegisterMsg(SendType::ShutDown, BroadcastCallBack::Of<&LocalDataBufferDriver::OnQuit>(this));
  ForEachProgressMessage(true);
}

void LocalDataBufferDriver::ForEachProgressMessage(bool subscribe) {
  const BroadcastCallBack handler = BroadcastCallBack::Of<&LocalDataBufferDriver::OnProgress>(this);
  for (SendType type : kProgressMessages) {
    if (subscribe) {
      Send::RegisterMsg(type, handler);
    } else {
      Send::UnregisterMsg(type, handler);
    }
  }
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
  // The bus keeps handlers of objects that go away; these must not be called after it is gone.
  if (Send::HasInstance()) {
    Send::UnregisterMsg(SendType::ShutDown, BroadcastCallBack::Of<&LocalDataBufferDriver::OnQuit>(this));
    ForEachProgressMessage(false);
  }
}
