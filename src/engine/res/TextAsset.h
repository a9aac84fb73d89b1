#pragma once

#include <string>

namespace engine {

// A text resource: its name (the last part of its path) and its whole text.
struct TextAsset {
  std::string name;
  std::string text;
};

}  // namespace engine
