/*
 * Splits text into lines, first at newlines and then, given a positive width and a measure,
 * greedily at spaces. A word too wide for a line of its own is cut between characters, and its
 * last piece stays open so that the next word can join it.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>

namespace engine {
namespace {

// Length of the UTF-8 sequence starting with this byte (1 for stray continuation bytes).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Breaks one word that does not fit on a line by itself.
void BreakWord(std::string_view word, float maxWidth, const TextLayout::Measure& measure,
               std::vector<std::string>& lines, std::string& current) {
  std::size_t i = 0;
  while (i < word.size()) {
    // The minimum keeps a sequence cut short at the word's end from stepping past it.
    const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(word[i])), word.size() - i);
    const std::string candidate = current + std::string(word.substr(i, n));
    // A line takes at least one character even when that is wider than the box, so the loop always
    // moves on.
    if (!current.empty() && measure(candidate) > maxWidth) {
      lines.push_back(current);
      current.assign(word.substr(i, n));
    } else {
      current = candidate;
    }
    i += n;
  }
}

// With a width of 5 and one unit a character, "ab cdefghi j" gives "ab", "cdefg" and "hi j".
void BreakParagraph(std::string_view paragraph, float maxWidth, const TextLayout::Measure& measure,
                    std::vector<std::string>& lines) {
  std::string current;
  std::size_t pos = 0;
  bool first = true;
  // The bound includes the end so that an empty paragraph still yields one empty line.
  while (pos <= paragraph.size()) {
    std::size_t space = paragraph.find(' ', pos);
    if (space == std::string_view::npos) space = paragraph.size();
    const std::string_view word = paragraph.substr(pos, space - pos);
    const std::string joined = first ? std::string(word) : current + " " + std::string(word);
    if (first || measure(joined) <= maxWidth) {
      current = joined;
    } else {
      lines.push_back(current);
      current.assign(word);
    }
    // Only a word standing alone can be too wide here, since a joined line was measured before it
    // was kept. A single byte cannot be split further.
    if (measure(current) > maxWidth && current.size() > 1) {
      std::string rest;
      BreakWord(current, maxWidth, measure, lines, rest);
      current = rest;
    }
    first = false;
    pos = space + 1;
  }
  lines.push_back(current);
}

}  // namespace

std::vector<std::string> TextLayout::BreakLines(std::string_view text, float maxWidth,
                                                const Measure& measure) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // Reaching the end itself counts as a paragraph: empty text gives one empty line, and "a\n"
  // gives "a" and an empty line.
  while (pos <= text.size()) {
    std::size_t newline = text.find('\n', pos);
    if (newline == std::string_view::npos) newline = text.size();
    std::string_view paragraph = text.substr(pos, newline - pos);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    if (maxWidth > 0 && measure) {
      BreakParagraph(paragraph, maxWidth, measure, lines);
    } else {
      lines.emplace_back(paragraph);
    }
    pos = newline + 1;
  }
  return lines;
}

}  // namespace engine
