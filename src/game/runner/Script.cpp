/*
 * Turns the text of a play script into commands that are checked before use. Parse takes it line
 * by line: CheckText refuses bytes that are not UTF-8, Tokenize splits the words, and CheckCommand
 * tests the name, the argument count and the argument forms. The first failure ends parsing and
 * leaves its message and line number in the script. Number decides what counts as a number, both
 * for the checks here and for callers.
 */
#include "game/runner/Script.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <system_error>

#include "engine/core/CharConv.h"

namespace {

bool IsNumber(const std::string& text) {
  return Script::Number(text).has_value();
}

// Length of the UTF-8 sequence starting at `text[at]`, or 0 when it is not one (overlong forms,
// surrogates and code points past U+10FFFF included).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would give
    // a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would pass
    // U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the later bytes are read: a sequence cut off by the end of the line would be
  // read past its end.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

// What makes a line unfit to be a script line, or nothing: a script is UTF-8 text without NUL bytes,
// so every word of it can be echoed in the JSON report as it was written.
std::string CheckText(std::string_view line) {
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] == '\0') return "the line holds a NUL byte";
    const std::size_t length = Utf8SequenceAt(line, at);
    if (length == 0) return "the line is not UTF-8 text";
    at += length;
  }
  return "";
}

// A name added here takes one argument unless QueryArity lists it with another number.
const std::set<std::string>& QueryNames() {
  static const std::set<std::string> names = {"gold",    "diamond", "ips",  "pref",  "buffer", "text",
                                              "visible", "sprite",  "open", "level", "day",    "unlocked",
                                              "reward",  "guide",   "log",  "event"};
  return names;
}

// Arguments a query takes after its name.
int QueryArity(const std::string& name) {
  if (name == "gold" || name == "diamond" || name == "ips" || name == "open") return 0;
  if (name == "level") return 2;
  return 1;
}

// Checks the query whose name stands at `from`. On success `used` is the number of words it takes,
// name included, so "level" gives 3; on failure `used` is left alone. Words after the query are
// the caller's to judge.
std::string CheckQuery(const std::vector<std::string>& args, std::size_t from, std::size_t& used) {
  if (from >= args.size()) return "a query is missing";
  const std::string& name = args[from];
  if (!QueryNames().count(name)) return "unknown query: " + name;
  const auto arity = static_cast<std::size_t>(QueryArity(name));
  if (from + 1 + arity > args.size())
    return "query " + name + " needs " + std::to_string(arity) + " argument(s)";
  used = 1 + arity;
  return "";
}

// Returns an empty text for a well-formed command, otherwise the message to show. Only the form is
// tested: a tap target or a screenshot name is accepted as any single word.
std::string CheckCommand(const ScriptCommand& c) {
  const auto& a = c.args;
  // Has to pass before arguments are read by index, since a[0] does not exist when none was given.
  auto count = [&](std::size_t n) -> std::string {
    return a.size() == n ? "" : c.name + " takes " + std::to_string(n) + " argument(s)";
  };
  if (c.name == "wait") {
    if (auto e = count(1); !e.empty()) return e;
    const std::optional<double> seconds = Script::Number(a[0]);
    if (seconds && *seconds >= 0 && *seconds <= Script::kMaxWaitSeconds) return "";
    return "wait needs seconds from 0 to " + Script::NumberText(Script::kMaxWaitSeconds);
  }
  if (c.name == "frames") {
    if (auto e = count(1); !e.empty()) return e;
    long long frames = 0;
    // from_chars stops at the first character that does not fit, so the end is compared too: "10x"
    // and "2.5" are refused. Unlike Number, it takes no leading '+'.
    auto r = std::from_chars(a[0].data(), a[0].data() + a[0].size(), frames);
    if (r.ec == std::errc{} && r.ptr == a[0].data() + a[0].size() && frames >= 0 &&
        frames <= Script::kMaxFrames)
      return "";
    return "frames needs a whole number from 0 to " + std::to_string(Script::kMaxFrames);
  }
  if (c.name == "tap") return count(1);
  if (c.name == "drag") {
    if (auto e = count(3); !e.empty()) return e;
    const auto inReach = [](const std::string& text) {
      const std::optional<double> pixels = Script::Number(text);
      return pixels && std::fabs(*pixels) <= Script::kMaxDragPixels;
    };
    if (inReach(a[1]) && inReach(a[2])) return "";
    return "drag needs a target and two distances from -" + Script::NumberText(Script::kMaxDragPixels) +
           " to " + Script::NumberText(Script::kMaxDragPixels);
  }
  if (c.name == "clock") {
    if (auto e = count(1); !e.empty()) return e;
    const std::string& arg = a[0];
    const std::string usage = "clock takes +S, -S or \"YYYY-MM-DD HH:MM:SS\"";
    if (arg.empty()) return usage;
    // A move is one sign and a number ("++5" or "+5x" would move no clock and still look done); a
    // date-time is checked when it runs, against the calendar.
    if (arg.front() == '+' || arg.front() == '-') {
      // Number steps over a leading '+', so the rest of "+-5" could still read as -5; the second
      // character is therefore tested here. A lone sign fails on its length.
      const bool oneSign = arg.size() > 1 && arg[1] != '+' && arg[1] != '-';
      return oneSign && IsNumber(arg) ? "" : usage;
    }
    // "YYYY-MM-DD HH:MM:SS" is 19 characters long. It holds a space, so it must be quoted in the
    // script to arrive as one argument.
    return arg.size() == 19 ? "" : usage;
  }
  if (c.name == "focus") {
    if (auto e = count(1); !e.empty()) return e;
    return a[0] == "lost" || a[0] == "gained" ? "" : "focus takes lost or gained";
  }
  if (c.name == "quit" || c.name == "restart") return count(0);
  if (c.name == "ads") {
    if (auto e = count(1); !e.empty()) return e;
    return a[0] == "on" || a[0] == "off" ? "" : "ads takes on or off";
  }
  if (c.name == "ad") {
    if (auto e = count(1); !e.empty()) return e;
    return a[0] == "watch" || a[0] == "close" || a[0] == "fail" ? "" : "ad takes watch, close or fail";
  }
  if (c.name == "screenshot") return count(1);
  if (c.name == "print") {
    std::size_t used = 0;
    if (auto e = CheckQuery(a, 0, used); !e.empty()) return e;
    // Words left over are refused: "print gold now" has 2 arguments, of which the query uses 1.
    return used == a.size() ? "" : "print takes one query";
  }
  if (c.name == "expect") {
    std::size_t used = 0;
    if (auto e = CheckQuery(a, 0, used); !e.empty()) return e;
    // Exactly an operator and a value must follow. In "expect level a b >= 5" the query uses 3 of
    // the 5 arguments, so the operator is a[3]. The value itself is not checked.
    if (a.size() != used + 2) return "expect takes a query, an operator and a value";
    static const std::set<std::string> ops = {"==", "!=", "<", "<=", ">", ">=", "~"};
    return ops.count(a[used]) ? "" : "unknown operator: " + a[used];
  }
  return "unknown command: " + c.name;
}

}  // namespace

std::optional<double> Script::Number(std::string_view text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (!text.empty() && text.front() == '+') ++begin;
  auto r = engine::FromChars(begin, end, value);
  // The whole word must be consumed, so "5x" gives nothing, and neither does a word that reads as
  // infinity or NaN. Callers can compare the result with limits without testing for those.
  if (r.ec != std::errc{} || r.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Script::NumberText(double value) {
  char buffer[32];
  auto r = engine::ToChars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

bool Script::Tokenize(std::string_view line, std::vector<std::string>& out) {
  out.clear();
  std::string current;
  bool inQuotes = false;
  // Set by an opening quote as well as by a character, so "" yields an empty argument instead of
  // vanishing.
  bool hasToken = false;
  for (char ch : line) {
    if (inQuotes) {
      if (ch == '"') {
        // Closing a quote does not end the word: a"b c"d becomes the single argument ab cd.
        inQuotes = false;
      } else {
        current += ch;
      }
    } else if (ch == '"') {
      inQuotes = true;
      hasToken = true;
    } else if (ch == '#' && !hasToken) {
      // Only a '#' that begins a word starts a comment: "#2" inside a target names a child.
      break;
    } else if (ch == ' ' || ch == '\t' || ch == '\r') {
      // A run of separators adds no empty words, and '\r' counts as one so that Windows line ends
      // leave nothing behind. The clear below is needed because a moved-from string has no
      // guaranteed content.
      if (hasToken) out.push_back(std::move(current));
      current.clear();
      hasToken = false;
    } else {
      current += ch;
      hasToken = true;
    }
  }
  if (inQuotes) return false;
  if (hasToken) out.push_back(std::move(current));
  return true;
}

Script Script::Parse(std::string_view text) {
  Script script;
  // An editor may start a UTF-8 file with a byte order mark; it is not part of the first command.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNo = 0;
  // A final newline leaves the text empty and ends the loop, so "quit\n" counts as one line.
  while (!text.empty() || lineNo == 0) {
    ++lineNo;
    std::size_t nl = text.find('\n');
    // On the last line `nl` is npos, and substr then takes all that is left.
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (std::string e = CheckText(line); !e.empty()) {
      // Commands from earlier lines stay in the script after a failure, so Ok() has to be asked
      // before they are used.
      script.error = e;
      script.errorLine = lineNo;
      return script;
    }
    std::vector<std::string> tokens;
    if (!Tokenize(line, tokens)) {
      script.error = "unterminated quote";
      script.errorLine = lineNo;
      return script;
    }
    // Blank and comment lines give no command but are still counted, which keeps line numbers
    // equal to those in the script's text.
    if (!tokens.empty()) {
      ScriptCommand command{lineNo, tokens.front(), {tokens.begin() + 1, tokens.end()}};
      if (std::string e = CheckCommand(command); !e.empty()) {
        script.error = e;
        script.errorLine = lineNo;
        return script;
      }
      script.commands.push_back(std::move(command));
    }
    if (nl == std::string_view::npos) break;
  }
  return script;
}
