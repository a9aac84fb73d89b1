/*
 * Keeps one reward's amount both in memory and in the buffered store. The constructor reads it,
 * and adding, using and ticking all change it through SetRewardValue, which writes the store and
 * then tells listeners. Adding and using also request a save; a countdown second only updates the
 * buffer.
 */
#include "game/rewards/RewardData.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/CharConv.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/rewards/StoredKey.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/LocalDataBufferDriver.h"

namespace {

std::string FloatText(float value) {
  char buf[32];
  auto result = engine::ToChars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

bool IsBoost(RewardCategory category) {
  return category == RewardCategory::Time;
}

// Minutes of a boost as seconds, kept inside int so a huge table value cannot wrap around.
int ToAddedAmount(RewardType type, RewardCategory category, int value) {
  if (!IsBoost(category)) return value;
  // Widened before multiplying: 40,000,000 minutes are 2,400,000,000 seconds, above int's
  // 2,147,483,647, and are cut to that.
  const std::int64_t seconds = static_cast<std::int64_t>(value) * 60;
  constexpr std::int64_t most = std::numeric_limits<int>::max();
  constexpr std::int64_t least = std::numeric_limits<int>::min();
  if (seconds > most || seconds < least) {
    engine::Log::Error("reward " + EnumName(type) + " of " + std::to_string(value) +
                       " minutes is out of range; it is cut to the largest amount");
    return static_cast<int>(seconds > most ? most : least);
  }
  return static_cast<int>(seconds);
}

}  // namespace

RewardData::RewardData(::RewardType type, ::RewardCategory category) : type(type), category(category) {
  const float stored = LocalDataBuffer::GetFloat(Key(), 0.0f);
  if (!std::isfinite(stored)) {
    engine::Log::Error("stored reward " + EnumName(type) + " is not a number (" + FloatText(stored) +
                       "); it starts from 0");
  } else if (stored < 0.0f) {
    // Nothing is ever used below zero; a negative count would swallow every spin that arrives.
    engine::Log::Error("stored reward " + EnumName(type) + " is below zero (" + FloatText(stored) +
                       "); it starts from 0");
  } else {
    // Set directly rather than through SetRewardValue, since the amount came from the store and no
    // listener can be attached yet.
    rewardValue = stored;
  }
}

std::string RewardData::Key() const {
  return FillKey(RewardTimeKey, EnumName(type));
}

void RewardData::SetRewardValue(float value) {
  if (!std::isfinite(value)) {
    engine::Log::Error("reward " + EnumName(type) + " refused the amount " + FloatText(value) +
                       "; it stays at " + FloatText(rewardValue));
    return;
  }
  // The field and the store change before the callback, so a listener that reads the amount sees
  // the new one.
  rewardValue = value;
  LocalDataBuffer::SetFloat(Key(), value);
  RewardValueChange.Invoke(value);
}

void RewardData::AddReward(int value) {
  const int added = ToAddedAmount(type, category, value);
  // RewardValueChange fires inside this call, so its listeners run before those of RewardAdd.
  SetRewardValue(RewardValue() + static_cast<float>(added));
  LocalDataBufferDriver::RequestSave();
  RewardAdd.Invoke(added);
}

void RewardData::UseReward(int count) {
  // Using exactly what is left is allowed and leaves 0; asking for 3 with 2 left logs and changes
  // nothing.
  if (RewardValue() < static_cast<float>(count)) {
    engine::Log::Error("Use Fail! left:" + FloatText(RewardValue()) + "  to use:" + std::to_string(count));
    return;
  }
  SetRewardValue(RewardValue() - static_cast<float>(count));
  LocalDataBufferDriver::RequestSave();
  RewardUse.Invoke(count);
}

void RewardData::Tick() {
  // Counts are never run down by time, and a boost at zero stops gathering time.
  if (!IsBoost(category) || !IsReward()) return;
  timer += engine::Time::DeltaTime();
  if (timer > 1.0f) {
    timer = 0.0f;
    SetRewardValue(RewardValue() - 1.0f);
  }
}
