#include "game/runner/Script.h"

#include <charconv>
#include <cmath>
#include <set>

namespace {

bool IsNumber(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  if (!text.empty() && text.front() == '+') ++begin;
  auto r = std::from_chars(begin, text.data() + text.size(), value);
  return r.ec == std::errc{} && r.ptr == text.data() + text.size() && std::isfinite(value);
}

bool IsWholeNumber(const std::string& text) {
  long long value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc{} && r.ptr == text.data() + text.size() && value >= 0;
}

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

std::string CheckCommand(const ScriptCommand& c) {
  const auto& a = c.args;
  auto count = [&](std::size_t n) -> std::string {
    return a.size() == n ? "" : c.name + " takes " + std::to_string(n) + " argument(s)";
  };
  if (c.name == "wait") {
    if (auto e = count(1); !e.empty()) return e;
    return IsNumber(a[0]) && std::stod(a[0]) >= 0 ? "" : "wait needs seconds (0 or more)";
  }
  if (c.name == "frames") {
    if (auto e = count(1); !e.empty()) return e;
    return IsWholeNumber(a[0]) ? "" : "frames needs a whole number";
  }
  if (c.name == "tap") return count(1);
  if (c.name == "drag") {
    if (auto e = count(3); !e.empty()) return e;
    return IsNumber(a[1]) && IsNumber(a[2]) ? "" : "drag needs a target and two numbers";
  }
  if (c.name == "clock") {
    if (auto e = count(1); !e.empty()) return e;
    if (a[0].empty()) return "clock takes +S, -S or \"YYYY-MM-DD HH:MM:SS\"";
    if ((a[0].front() == '+' || a[0].front() == '-') && IsNumber(a[0].substr(1))) return "";
    return a[0].size() == 19 ? "" : "clock takes +S, -S or \"YYYY-MM-DD HH:MM:SS\"";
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
    return used == a.size() ? "" : "print takes one query";
  }
  if (c.name == "expect") {
    std::size_t used = 0;
    if (auto e = CheckQuery(a, 0, used); !e.empty()) return e;
    if (a.size() != used + 2) return "expect takes a query, an operator and a value";
    static const std::set<std::string> ops = {"==", "!=", "<", "<=", ">", ">=", "~"};
    return ops.count(a[used]) ? "" : "unknown operator: " + a[used];
  }
  return "unknown command: " + c.name;
}

}  // namespace

bool Script::Tokenize(std::string_view line, std::vector<std::string>& out) {
  out.clear();
  std::string current;
  bool inQuotes = false;
  bool hasToken = false;
  for (char ch : line) {
    if (inQuotes) {
      if (ch == '"') {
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
  int lineNo = 0;
  while (!text.empty() || lineNo == 0) {
    ++lineNo;
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    std::vector<std::string> tokens;
    if (!Tokenize(line, tokens)) {
      script.error = "unterminated quote";
      script.errorLine = lineNo;
      return script;
    }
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
