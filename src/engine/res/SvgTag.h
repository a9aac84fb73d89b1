#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

// White space as SVG's attribute syntax knows it.
bool IsSvgSpace(char c);

// Where attribute `name` of one start tag begins (at the space before it) and ends (past its closing
// quote), and its value without the quotes.
struct SvgAttribute {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string_view value;
};

// Attribute `name` of the start tag `tag`; nothing when the tag has no such attribute or its value
// is not closed.
std::optional<SvgAttribute> FindSvgAttribute(std::string_view tag, std::string_view name);

}  // namespace engine
