/*
 * Links the rating manager to the windows through two callbacks, and turns the two buttons into a
 * rating request or a plain close.
 */
#include "game/screens/RateWindow.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/scene/Util.h"
#include "game/screens/GuideWindow.h"
#include "game/services/RateMgr.h"
#include "game/windows/WindowMgr.h"

void RateWindow::ServeRateMgr() {
  RateMgr* rate = RateMgr::Instance();
  if (!rate) return;
  // Evaluated at each call, not once here; with no guide window the prompt counts as not blocked.
  rate->isPromptBlocked = [] {
    const GuideWindow* guide = GuideWindow::Instance();
    return guide && guide->isGuiding;
  };
  rate->openRateWindow = [] { WindowMgr::Instance().OpenWindow("RateWindow"); };
}

void RateWindow::InitCtrl() {
  btnYes = Util::GetChildControl<engine::Button>(this, "BtnYes");
  btnNo = Util::GetChildControl<engine::Button>(this, "BtnNo");
  if (!btnYes || !btnNo) engine::Log::Error("RateWindow: the template lacks \"BtnYes\" or \"BtnNo\"");
  if (btnYes) btnYes->onClick.AddListener([this] { OnBtnYes(); });
  if (btnNo) btnNo->onClick.AddListener([this] { OnBtnNo(); });
}

void RateWindow::OnBtnYes() {
  // The close does not depend on the manager, so the window goes even when there is none.
  CloseWindow();
  if (RateMgr* rate = RateMgr::Instance()) rate->Rate();
}

void RateWindow::OnBtnNo() {
  CloseWindow();
}
