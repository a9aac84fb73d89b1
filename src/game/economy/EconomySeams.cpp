/*
 * Gives every hook a callable default, because invoking an empty std::function throws. The hooks
 * for windows only log what would have been shown, while the others read the stored purchase mode,
 * toggle a figure or answer no. Owners overwrite single hooks later, and callers need no test for
 * whether that has happened.
 */
#include "game/economy/EconomySeams.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/economy/DayInfo.h"
#include "game/economy/PersonData.h"
#include "game/store/LocalDataBuffer.h"

EconomySeams::EconomySeams()
    : openDayWindow([](DayInfo& info) {
        engine::Log::Info("no day window to show day " + std::to_string(info.CurrentDay()) + " of person " +
                          std::to_string(info.PersonId()));
      }),
      openCompleteWindow([](PersonData& data) {
        engine::Log::Info("no completion window to show for person " + std::to_string(data.Id()));
      }),
      allUpgradeCount(
          [] { return static_cast<UpgradeCount>(LocalDataBuffer::GetInt("UpgradeCountKey", 0)); }),
      createPersonFigure([](PersonData& data, engine::Transform*) -> engine::GameObject* {
        engine::Log::Info("no figure in the gym for person " + std::to_string(data.Id()));
        // Null is a valid answer here, which is why the default of setPersonFigureActive tests the
        // figure before using it.
        return nullptr;
      }),
      setPersonFigureActive([](engine::GameObject* figure, bool active) {
        if (figure) figure->SetActive(active);
      }),
      openOfflineWindow([](double offlineReward) {
        engine::Log::Info("no offline window to offer " + LocalDataBuffer::FormatDouble(offlineReward) +
                          " gold");
      }),
      openCollectWindow([] { engine::Log::Info("no collect notice to show"); }),
      isEnergyDoubled([] { return false; }) {}
