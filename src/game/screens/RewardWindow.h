#pragma once

#include "game/tables/RewardType.h"
#include "game/services/ADType.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

// Offers one boost (a lump of energy, auto click or double energy) for a rewarded video. The first
// offer of each kind is a free gift that cannot be turned down; from the second one on it costs a
// video and the window can be closed.
class RewardWindow : public BaseWindowWrapper<RewardWindow> {
 public:
  static constexpr const char* AdCountKey = "AdCountKey_Type{0}";
  // Seconds of income the energy offer pays, and minutes of the two timed boosts.
  static constexpr int kEnergySeconds = 300;
  static constexpr int kAutoClickMinutes = 1;
  static constexpr int kDoubleEnergyMinutes = 2;
  // Seconds between refreshes of the watch button's look.
  static constexpr float kRefreshSeconds = 1.0f;

  engine::Button* btnAd = nullptr;
  engine::Image* imgBtn = nullptr;
  engine::GameObject* goFree = nullptr;
  engine::Button* btnClose = nullptr;
  engine::Image* imgIcon = nullptr;
  engine::Text* txtTittle = nullptr;
  engine::Text* txtDes = nullptr;
  RewardType rewardType = RewardType::AddEnergy;
  ADType adType = ADType::None;
  int adCount = 0;
  float timer = 0.0f;

  // How many offers of that kind were taken (stored).
  static int AdCount(RewardType type);
  static void SetAdCount(RewardType type, int value);

  // Shows the offer of `type` and opens the window.
  void Open(RewardType type);

  void InitCtrl() override;
  void Update() override;

  void OnBtnAd();
  // The offer is taken: counted, granted, and the window closes.
  void SuccessAd();
  void OnBtnClose();
  void RefreshBtn();

 private:
  void FindControls();
  // False (logged) for a kind that is not offered here.
  bool FillOffer();
};
