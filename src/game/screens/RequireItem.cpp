/*
 * Looks up a name and a level text once and fills them on request; Init must come before SetData,
 * which has no texts to write otherwise.
 */
#include "game/screens/RequireItem.h"

#include "engine/ui/Text.h"
#include "game/scene/Util.h"

void RequireItem::Init() {
  if (isInit) return;
  isInit = true;
  txtName = Util::GetChildControl<engine::Text>(this, "TxtName");
  txtLevel = Util::GetChildControl<engine::Text>(this, "TxtLevel");
}

void RequireItem::SetData(const std::string& name, int level, bool isReach) {
  Util::SetText(txtName, name);
  Util::SetText(txtLevel, std::to_string(level));
  if (txtLevel) txtLevel->color = isReach ? engine::Color{0.0f, 1.0f, 0.0f, 1.0f} : engine::Color::White();
}
