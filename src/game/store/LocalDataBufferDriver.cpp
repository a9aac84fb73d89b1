#include "game/store/LocalDataBufferDriver.h"

#include "engine/core/Time.h"
#include "game/frame/Send.h"
#include "game/store/LocalDataBuffer.h"

void LocalDataBufferDriver::Init() {
  Send::RegisterMsg(SendType::ShutDown, BroadcastCallBack::Of<&LocalDataBufferDriver::OnQuit>(this));
}

void LocalDataBufferDriver::OnQuit(const Payload&) {
  LocalDataBuffer::SaveAll();
}

void LocalDataBufferDriver::Update() {
  timer += engine::Time::DeltaTime();
  if (timer > autoSaveTime) {
    timer = 0.0f;
    LocalDataBuffer::SaveAll();
  }
}

void LocalDataBufferDriver::OnApplicationPause(bool paused) {
  if (paused) LocalDataBuffer::SaveAll();
}

void LocalDataBufferDriver::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) LocalDataBuffer::SaveAll();
}

void LocalDataBufferDriver::OnDestroy() {
  LocalDataBuffer::SaveAll();
  // The bus keeps handlers of objects that go away; this one must not be called after it is gone.
  if (Send::HasInstance()) {
    Send::UnregisterMsg(SendType::ShutDown, BroadcastCallBack::Of<&LocalDataBufferDriver::OnQuit>(this));
  }
}
