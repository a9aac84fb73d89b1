#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"

// A fixed label that shows its text through the text lookup, again whenever the language changes.
class LangProxy : public engine::Component {
 public:
  // The label's text key from the template; empty: the text the control shows at creation.
  std::string key;
  std::string langKey;
  engine::Text* txt = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void OnLangChange(const Payload& objs);

 private:
  MsgSubscriptions subscriptions;
};
