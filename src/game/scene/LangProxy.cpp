#include "game/scene/LangProxy.h"

#include "game/frame/SendType.h"
#include "game/scene/Util.h"

void LangProxy::Awake() {
  txt = GetComponent<engine::Text>();
  langKey = !key.empty() ? key : (txt ? txt->text : std::string());
  Util::SetText(txt, langKey);
  subscriptions.Add(SendType::LangChange, BroadcastCallBack::Of<&LangProxy::OnLangChange>(this));
}

// A label lives as long as its window, but pooled rows and ended runs do go away; a handler left
// behind would be called on a freed object.
void LangProxy::OnDestroy() {
  subscriptions.Clear();
}

void LangProxy::OnLangChange(const Payload& /*objs*/) {
  txt = GetComponent<engine::Text>();
  Util::SetText(txt, langKey);
}
