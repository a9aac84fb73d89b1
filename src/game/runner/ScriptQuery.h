#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Transform;
struct AppEvent;
}  // namespace engine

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
  // A whole script word as a number ("+5", "1e3"; never a locale's decimal comma), else none.
  static std::optional<double> ParseNumber(const std::string& text);
};

// Answers the queries of a play script from the running game. Every answer is read through the
// subsystems' public state; asking never creates a manager or loads a window that was not there.
class ScriptQuery {
 public:
  // The events of the run that ended last, for `event` after `quit` (the record of a run is
  // cleared when it is torn down). Null while a run is going.
  explicit ScriptQuery(const std::vector<engine::AppEvent>* endedRunEvents)
      : endedRunEvents_(endedRunEvents) {}

  // `args` starts with the query's name. None (and `error` set) when there is no answer.
  std::optional<QueryValue> Evaluate(const std::vector<std::string>& args, std::string& error) const;

  // Words a query takes, its name included ("gold": 1, "level 0 WarmUp": 3).
  static std::size_t Length(const std::string& name);

  // `WindowClass/path/below/the/root`, each `#N` segment the N-th child. The window is one the
  // window manager has loaded, else a root object of the scene with that name.
  static engine::Transform* ResolveTarget(const std::string& target, std::string& error);

 private:
  std::optional<QueryValue> Pref(const std::string& key, std::string& error) const;
  std::optional<QueryValue> Currency(const std::string& name, std::string& error) const;
  std::optional<QueryValue> Control(const std::string& name, const std::string& target,
                                    std::string& error) const;
  std::optional<QueryValue> Person(const std::vector<std::string>& args, std::string& error) const;
  std::optional<QueryValue> Reward(const std::string& type, std::string& error) const;
  std::optional<QueryValue> Guide(const std::string& id, std::string& error) const;
  std::optional<QueryValue> Event(const std::string& name) const;
  static QueryValue OpenWindows();

  const std::vector<engine::AppEvent>* endedRunEvents_;
};
