#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Line breaking for text boxes, apart from any font library: `measure` gives a string's width.
class TextLayout {
 public:
  using Measure = std::function<float(std::string_view)>;

  // Splits at newlines; with a positive maxWidth also breaks between words, and inside a word
  // (between characters, never inside a UTF-8 sequence) that is wider than the box on its own.
  static std::vector<std::string> BreakLines(std::string_view text, float maxWidth, const Measure& measure);
};

}  // namespace engine
