#pragma once

#include <string>
#include <string_view>

// A stored key from its pattern: "{0}" and "{1}" are replaced by the owner's identity
// ("ExerciseLevel_Type{0}_Id{1}" with WarmUp and 0 gives "ExerciseLevel_TypeWarmUp_Id0").
inline std::string EconomyKey(std::string_view pattern, std::string_view first,
                              std::string_view second = {}) {
  std::string key;
  key.reserve(pattern.size() + first.size() + second.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.substr(i, 3) == "{0}") {
      key += first;
      i += 2;
    } else if (pattern.substr(i, 3) == "{1}") {
      key += second;
      i += 2;
    } else {
      key += pattern[i];
    }
  }
  return key;
}
