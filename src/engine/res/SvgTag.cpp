/*
 * Finds one attribute by searching the text of a start tag, giving both its value and the range it
 * takes up there.
 */
#include "engine/res/SvgTag.h"

namespace engine {

bool IsSvgSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::optional<SvgAttribute> FindSvgAttribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    // Without white space required in front, "width" would match inside "stroke-width".
    if (at == 0 || !IsSvgSpace(tag[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < tag.size() && IsSvgSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && IsSvgSpace(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const std::size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // With the space at 4 before width="24", begin is 4, end is 15 and the value is 24.
    return SvgAttribute{at - 1, close + 1, tag.substr(i + 1, close - i - 1)};
  }
  return std::nullopt;
}

}  // namespace engine
