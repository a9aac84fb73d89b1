#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/tables/RefBase.h"
#include "game/tables/RefMap.h"
#include "game/tables/SystemLanguage.h"

// The text table. Every shown text passes through GetValue, which shows the key itself: the keys
// are the game's English texts.
class RefLanguage : public RefBase {
 public:
  using KeyType = std::string;
  static inline RefMap<std::string, RefLanguage> cacheMap;

  std::string Key;
  std::string CN;

  std::string GetFirstKeyName() const override { return "Key"; }
  void LoadByLine(const RowMap& _value, int _line) override;

  static std::string GetValue(std::string_view _key);
  // `_key` with "{0}", "{1}" … filled from `_obj` ("{{" and "}}" stand for braces); nothing when
  // `_key` is null. A placeholder without an argument is left as written and logged.
  static std::optional<std::string> GetValueParam(const char* _key, const std::vector<std::string>& _obj);

  static SystemLanguage CurLang();
  // Stores the language and broadcasts LangChange; not kept between runs.
  static void SetCurLang(SystemLanguage lang);

 private:
  static inline SystemLanguage curLang = SystemLanguage::English;
  static inline bool curLangResetRegistered = false;
};
