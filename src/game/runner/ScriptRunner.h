#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/runner/Script.h"

class GameHost;
namespace engine {
class Transform;
}

// What a query reports: a number, a text or a truth value.
struct QueryValue {
  enum class Kind { Number, Text, Bool };
  Kind kind = Kind::Text;
  double number = 0.0;
  std::string text;
  bool flag = false;

  static QueryValue Number(double v) { return {Kind::Number, v, {}, false}; }
  static QueryValue Text(std::string v) { return {Kind::Text, 0.0, std::move(v), false}; }
  static QueryValue Bool(bool v) { return {Kind::Bool, 0.0, {}, v}; }
  std::string ToText() const;
};

// Plays a script against the game in this process, headless, and writes one JSON line per print,
// expect or failed command, then a closing line with the number of failures.
class ScriptRunner {
 public:
  ScriptRunner(GameHost& host, std::ostream& out);

  // Runs every command to the end of the script. Returns the number of failures.
  int Run(const Script& script);

  // Compares as numbers (relative tolerance 1e-9) when both sides are numbers, else as text.
  static bool Compare(const QueryValue& actual, const std::string& op, const std::string& expected);

 private:
  struct Outcome {
    bool ok = true;
    std::string error;
  };

  Outcome Execute(const ScriptCommand& c);
  Outcome Print(const ScriptCommand& c);
  Outcome Expect(const ScriptCommand& c);
  Outcome Tap(const std::string& target);
  Outcome Drag(const std::string& target, float dx, float dy);
  Outcome MoveClock(const std::string& arg);
  Outcome Ads(const std::string& arg);
  Outcome Ad(const std::string& arg);
  Outcome Screenshot(const std::string& file);

  std::optional<QueryValue> Query(const std::vector<std::string>& args, std::string& error);
  engine::Transform* ResolveTarget(const std::string& target, std::string& error);
  bool AllowedAfterQuit(const ScriptCommand& c) const;

  GameHost& host_;
  std::ostream& out_;
  int failed_ = 0;
};
