/*
 * Fills one entry's icon and name from a person record and passes a tap on to the main window.
 * Init has to run before Refresh, which otherwise finds neither a marker to switch nor a person to
 * compare.
 */
#include "game/screens/PersonItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/PersonData.h"
#include "game/scene/Util.h"
#include "game/screens/MainWindow.h"

void PersonItem::Init(PersonData* person) {
  data = person;
  goSelect = Util::GetChildControl<engine::GameObject>(this, "Selected");
  imgIcon = Util::GetChildControl<engine::Image>(this, "icn");
  txtName = Util::GetChildControl<engine::Text>(this, "name");
  // A repeated Init keeps the button and its listener; the tap reads data when it happens, so it
  // reports the latest person.
  if (!btnSelect) {
    btnSelect = gameObject()->GetComponent<engine::Button>();
    if (btnSelect) btnSelect->onClick.AddListener([this] { OnBtnSelect(); });
  }
  if (!data) return;
  if (imgIcon) imgIcon->sprite = ObjectPool::GetSprite("People", data->Data().ImageName);
  Util::SetText(txtName, data->Data().PersonName);
}

void PersonItem::Refresh(int id) {
  if (goSelect) goSelect->SetActive(data && data->Id() == id);
}

void PersonItem::OnBtnSelect() {
  if (!data) return;
  if (MainWindow* window = MainWindow::Instance()) window->OnSelectPerson(data);
}
