/*
 * Loads text rows, fills numbered placeholders in texts, and holds the current language for the
 * run. GetValueParam walks the text once and leaves the parsing of each brace group to
 * ReadPlaceholder. SetCurLang changes the shared language and tells listeners through a message.
 */
#include "game/tables/RefLanguage.h"

#include <cstddef>

#include "engine/core/Log.h"
#include "engine/core/RunReset.h"
#include "game/frame/Send.h"

void RefLanguage::LoadByLine(const RowMap& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Key = GetString("Key");
  CN = GetString("CN");
}

std::string RefLanguage::GetValue(std::string_view _key) {
  return std::string(_key);
}

namespace {

// "{12}" or "{12:format}" at `open`; the index and the position after the closing brace.
std::optional<std::pair<std::size_t, std::size_t>> ReadPlaceholder(std::string_view text, std::size_t open) {
  std::size_t i = open + 1;
  std::size_t index = 0;
  const std::size_t digitsStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    index = index * 10 + static_cast<std::size_t>(text[i++] - '0');
  // "{}" and "{name}" end here, as a placeholder has to start with a digit.
  if (i == digitsStart) return std::nullopt;
  const std::size_t close = text.find('}', i);
  if (close == std::string_view::npos) return std::nullopt;
  // Rejects an index followed by other characters, such as "{1x}".
  if (close != i && text[i] != ':' && text[i] != ',') return std::nullopt;
  return std::make_pair(index, close + 1);
}

}  // namespace

std::optional<std::string> RefLanguage::GetValueParam(const char* _key,
                                                      const std::vector<std::string>& _obj) {
  if (!_key) return std::nullopt;
  const std::string_view text = _key;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // Doubled braces are tested before placeholders, so "{{0}}" comes out as the literal "{0}" and
    // takes no argument.
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      out += c;
      i += 2;
      continue;
    }
    if (c == '{') {
      if (auto placeholder = ReadPlaceholder(text, i); placeholder && placeholder->first < _obj.size()) {
        // The argument goes in unchanged: a format after the index, as in "{0:F2}", is skipped and
        // not applied.
        out += _obj[placeholder->first];
        i = placeholder->second;
        continue;
      }
      engine::Log::Error("GetValueParam: no argument for the placeholder in \"" + std::string(text) + "\"");
    }
    // After a failed placeholder just the brace is copied; the characters behind it follow as
    // plain text.
    out += c;
    ++i;
  }
  return out;
}

SystemLanguage RefLanguage::CurLang() {
  return curLang;
}

void RefLanguage::SetCurLang(SystemLanguage lang) {
  if (!curLangResetRegistered) {
    curLangResetRegistered = true;
    engine::RunReset::Register([] {
      curLang = SystemLanguage::English;
      curLangResetRegistered = false;
    });
  }
  // Stored before the broadcast, so a listener that asks CurLang gets the new language. Setting
  // the same language again still broadcasts.
  curLang = lang;
  Send::SendMsg(SendType::LangChange);
}
