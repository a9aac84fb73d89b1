// Script text of any shape: the parser either names a line it refuses or gives commands whose words
// can all be echoed as JSON and whose numbers stay within the documented limits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "game/runner/Script.h"

namespace {

void CheckNumberWithin(const std::string& word, double lowest, double highest) {
  const std::optional<double> n = Script::Number(word);
  FUZZ_CHECK(n && std::isfinite(*n) && *n >= lowest && *n <= highest, "a number word is within its limits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Script script = Script::Parse(AsText(data, size));
  if (!script.Ok()) {
    FUZZ_CHECK(script.errorLine >= 1, "a refused script names its line");
    FUZZ_CHECK(script.commands.empty() || script.commands.back().line < script.errorLine,
               "the refused line is after every accepted one");
    return 0;
  }
  int lastLine = 0;
  for (const ScriptCommand& c : script.commands) {
    FUZZ_CHECK(c.line > lastLine, "commands keep their line order");
    lastLine = c.line;
    nlohmann::json words = c.args;
    words.push_back(c.name);
    // Throws (and so stops the fuzzer) when a word is not UTF-8: the report could not echo it.
    (void)words.dump();
    if (c.name == "wait") CheckNumberWithin(c.args.at(0), 0, Script::kMaxWaitSeconds);
    if (c.name == "frames") {
      CheckNumberWithin(c.args.at(0), 0, static_cast<double>(Script::kMaxFrames));
      FUZZ_CHECK(c.args.at(0).find_first_of(".eE") == std::string::npos, "frames are whole");
    }
    if (c.name == "clock" && (c.args.at(0).front() == '+' || c.args.at(0).front() == '-')) {
      FUZZ_CHECK(Script::Number(c.args.at(0)).has_value(), "a clock move is a number of seconds");
    }
    if (c.name == "drag") {
      CheckNumberWithin(c.args.at(1), -Script::kMaxDragPixels, Script::kMaxDragPixels);
      CheckNumberWithin(c.args.at(2), -Script::kMaxDragPixels, Script::kMaxDragPixels);
    }
  }
  return 0;
}
