#pragma once

#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
}  // namespace engine

// Asks the player for a rating. "Yes" takes them to the store's rating page; "No" only closes.
class RateWindow : public BaseWindowWrapper<RateWindow> {
 public:
  engine::Button* btnYes = nullptr;
  engine::Button* btnNo = nullptr;

  // Lets the rating manager see when a tutorial step covers the screen. Call once per run.
  static void ServeRateMgr();

  void InitCtrl() override;
  void OnBtnYes();
  void OnBtnNo();
};
