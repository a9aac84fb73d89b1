#include "game/screens/CompleteWindow.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/scene/Util.h"

void CompleteWindow::InitCtrl() {
  imgIcon = Util::GetChildControl<engine::Image>(this, "icn");
  btnYes = Util::GetChildControl<engine::Button>(this, "BtnYes");
  if (!imgIcon || !btnYes) engine::Log::Error("CompleteWindow: the template lacks \"icn\" or \"BtnYes\"");
  if (btnYes) btnYes->onClick.AddListener([this] { CloseWindow(); });
}

void CompleteWindow::Open(PersonData& data) {
  const std::string picture = data.Data().ImageName + kPictureSuffix;
  const engine::Sprite* sprite = ObjectPool::GetSprite(kAtlas, picture);
  if (!sprite) engine::Log::Error("CompleteWindow: no picture \"" + picture + "\" in the atlas \"Big\"");
  if (imgIcon) imgIcon->sprite = sprite;
  WindowMgr::Instance().OpenWindow<CompleteWindow>();
}

void CompleteWindow::ServePersonMgr() {
  PersonMgr::Instance().seams.openCompleteWindow = [](PersonData& data) {
    if (CompleteWindow* window = CompleteWindow::Instance()) window->Open(data);
  };
}
