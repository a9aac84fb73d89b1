#pragma once

#include <string>
#include <string_view>

// A stored key from its pattern: "{0}" is replaced by the owner's identity ("GuideStateKey_id{0}"
// with "Energy" gives "GuideStateKey_idEnergy").
inline std::string FillKey(std::string_view pattern, std::string_view identity) {
  std::string key(pattern);
  constexpr std::string_view slot = "{0}";
  for (std::size_t at = key.find(slot); at != std::string::npos; at = key.find(slot, at + identity.size())) {
    key.replace(at, slot.size(), identity);
  }
  return key;
}
