#include "game/runner/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "game/frame/GameHost.h"
#include "game/store/LocalDataBuffer.h"

namespace {

std::optional<double> AsNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  if (*begin == '+') ++begin;
  double value = 0;
  auto r = std::from_chars(begin, text.data() + text.size(), value);
  if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

nlohmann::ordered_json ToJson(const QueryValue& v) {
  switch (v.kind) {
    case QueryValue::Kind::Number:
      // Whole numbers print without a fraction, as a reader expects ("value":100).
      if (std::isfinite(v.number) && std::fabs(v.number) < 9e15 && v.number == std::floor(v.number)) {
        return static_cast<std::int64_t>(v.number);
      }
      if (!std::isfinite(v.number)) return v.ToText();
      return v.number;
    case QueryValue::Kind::Bool:
      return v.flag;
    case QueryValue::Kind::Text:
      return v.text;
  }
  return nullptr;
}

std::string JoinQuery(const std::vector<std::string>& args, std::size_t count) {
  std::string q;
  for (std::size_t i = 0; i < count && i < args.size(); ++i) q += (i ? " " : "") + args[i];
  return q;
}

std::size_t QueryLength(const std::string& name) {
  if (name == "gold" || name == "diamond" || name == "ips" || name == "open") return 1;
  if (name == "level") return 3;
  return 2;
}

double Num(const std::string& text) { return AsNumber(text).value_or(0.0); }

QueryValue FromText(const std::string& text) {
  if (auto n = AsNumber(text)) return QueryValue::Number(*n);
  return QueryValue::Text(text);
}

}  // namespace

std::string QueryValue::ToText() const {
  switch (kind) {
    case Kind::Number: {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, number);
      return std::string(buf, r.ptr);
    }
    case Kind::Bool:
      return flag ? "true" : "false";
    case Kind::Text:
      return text;
  }
  return text;
}

ScriptRunner::ScriptRunner(GameHost& host, std::ostream& out) : host_(host), out_(out) {}

int ScriptRunner::Run(const Script& script) {
  failed_ = 0;
  for (const ScriptCommand& c : script.commands) {
    if (!host_.IsRunning() && !AllowedAfterQuit(c)) {
      ++failed_;
      out_ << nlohmann::ordered_json{{"line", c.line}, {"cmd", c.name}, {"ok", false},
                             {"error", "the game has quit; only restart, pref, log and event work now"}}
                  .dump()
           << "\n";
      continue;
    }
    Outcome o = Execute(c);
    if (!o.ok && c.name != "print" && c.name != "expect") {
      ++failed_;
      nlohmann::ordered_json line{{"line", c.line}, {"cmd", c.name}, {"ok", false}, {"error", o.error}};
      if (!c.args.empty()) line["args"] = c.args;
      out_ << line.dump() << "\n";
    }
  }
  out_ << nlohmann::ordered_json{{"done", true}, {"failed", failed_}}.dump() << "\n";
  out_.flush();
  return failed_;
}

bool ScriptRunner::AllowedAfterQuit(const ScriptCommand& c) const {
  if (c.name == "restart") return true;
  if (c.name != "print" && c.name != "expect") return false;
  const std::string& q = c.args.empty() ? std::string() : c.args.front();
  return q == "pref" || q == "log" || q == "event";
}

ScriptRunner::Outcome ScriptRunner::Execute(const ScriptCommand& c) {
  const auto& a = c.args;
  if (c.name == "wait") {
    host_.Advance(Num(a[0]));
    return {};
  }
  if (c.name == "frames") {
    host_.Frames(static_cast<int>(Num(a[0])));
    return {};
  }
  if (c.name == "tap") return Tap(a[0]);
  if (c.name == "drag") return Drag(a[0], static_cast<float>(Num(a[1])), static_cast<float>(Num(a[2])));
  if (c.name == "clock") return MoveClock(a[0]);
  if (c.name == "focus") {
    host_.App().SetFocus(a[0] == "gained");
    return {};
  }
  if (c.name == "quit") {
    host_.Quit();
    return {};
  }
  if (c.name == "restart") {
    host_.Restart();
    host_.Frames(1);
    return {};
  }
  if (c.name == "ads") return Ads(a[0]);
  if (c.name == "ad") return Ad(a[0]);
  if (c.name == "screenshot") return Screenshot(a[0]);
  if (c.name == "print") return Print(c);
  if (c.name == "expect") return Expect(c);
  return {false, "unknown command"};
}

ScriptRunner::Outcome ScriptRunner::Print(const ScriptCommand& c) {
  std::string error;
  auto value = Query(c.args, error);
  nlohmann::ordered_json line{{"line", c.line}, {"cmd", "print"}, {"query", JoinQuery(c.args, c.args.size())}};
  if (value) {
    line["value"] = ToJson(*value);
    line["ok"] = true;
  } else {
    line["value"] = nullptr;
    line["ok"] = false;
    line["error"] = error;
    ++failed_;
  }
  out_ << line.dump() << "\n";
  return {value.has_value(), error};
}

ScriptRunner::Outcome ScriptRunner::Expect(const ScriptCommand& c) {
  const std::size_t n = QueryLength(c.args[0]);
  const std::string& op = c.args[n];
  const std::string& expected = c.args[n + 1];
  std::string error;
  auto value = Query(c.args, error);
  bool ok = value && Compare(*value, op, expected);
  nlohmann::ordered_json line{{"line", c.line}, {"cmd", "expect"}, {"query", JoinQuery(c.args, n)}};
  line["value"] = value ? ToJson(*value) : nlohmann::ordered_json(nullptr);
  line["op"] = op;
  line["expected"] = expected;
  line["ok"] = ok;
  if (!value) line["error"] = error;
  if (!ok) ++failed_;
  out_ << line.dump() << "\n";
  return {ok, error};
}

bool ScriptRunner::Compare(const QueryValue& actual, const std::string& op, const std::string& expected) {
  std::optional<double> a = actual.kind == QueryValue::Kind::Number ? std::optional<double>(actual.number)
                                                                    : AsNumber(actual.ToText());
  std::optional<double> e = AsNumber(expected);
  if (op == "~") return actual.ToText().find(expected) != std::string::npos;
  if (a && e && actual.kind != QueryValue::Kind::Bool) {
    const double scale = std::max({std::fabs(*a), std::fabs(*e), 1e-300});
    const bool equal = std::fabs(*a - *e) <= 1e-9 * scale;
    if (op == "==") return equal;
    if (op == "!=") return !equal;
    if (op == "<") return *a < *e && !equal;
    if (op == "<=") return *a < *e || equal;
    if (op == ">") return *a > *e && !equal;
    if (op == ">=") return *a > *e || equal;
    return false;
  }
  const std::string text = actual.ToText();
  if (op == "==") return text == expected;
  if (op == "!=") return text != expected;
  if (op == "<") return text < expected;
  if (op == "<=") return text <= expected;
  if (op == ">") return text > expected;
  if (op == ">=") return text >= expected;
  return false;
}

std::optional<QueryValue> ScriptRunner::Query(const std::vector<std::string>& args, std::string& error) {
  const std::string& name = args[0];
  if (name == "pref") {
    const std::string& key = args[1];
    auto kind = engine::Prefs::Store().KindOf(key);
    if (!kind) {
      error = "no stored value under " + key;
      return std::nullopt;
    }
    switch (*kind) {
      case engine::PrefsStore::Kind::Int:
        return QueryValue::Number(engine::Prefs::GetInt(key, 0));
      case engine::PrefsStore::Kind::Float:
        return QueryValue::Number(engine::Prefs::GetFloat(key, 0.0f));
      case engine::PrefsStore::Kind::String:
        return FromText(engine::Prefs::GetString(key, ""));
    }
  }
  if (name == "buffer") {
    if (auto text = LocalDataBuffer::TextOf(args[1])) return FromText(*text);
    error = "the buffered store has nothing under " + args[1];
    return std::nullopt;
  }
  if (name == "log") return QueryValue::Number(static_cast<double>(engine::Log::CountContaining(args[1])));
  if (name == "visible") {
    engine::Transform* t = ResolveTarget(args[1], error);
    if (!t) {
      // A control that does not exist is not visible; that is an answer, not a failure.
      error.clear();
      return QueryValue::Bool(false);
    }
    return QueryValue::Bool(t->gameObject()->activeInHierarchy());
  }
  error = "the query " + name + " is not available in this build";
  return std::nullopt;
}

engine::Transform* ScriptRunner::ResolveTarget(const std::string& target, std::string& error) {
  engine::Scene* scene = engine::Scene::Active();
  if (!scene) {
    error = "no game is running";
    return nullptr;
  }
  std::size_t slash = target.find('/');
  const std::string windowClass = target.substr(0, slash);
  engine::Transform* node = nullptr;
  for (const auto& root : scene->Roots()) {
    if (root->name() == windowClass) node = root->transform();
  }
  if (!node) {
    error = "no window " + windowClass;
    return nullptr;
  }
  std::string rest = slash == std::string::npos ? "" : target.substr(slash + 1);
  while (!rest.empty()) {
    std::size_t next = rest.find('/');
    std::string segment = rest.substr(0, next);
    rest = next == std::string::npos ? "" : rest.substr(next + 1);
    engine::Transform* child = nullptr;
    if (segment.size() > 1 && segment[0] == '#') {
      int index = -1;
      auto r = std::from_chars(segment.data() + 1, segment.data() + segment.size(), index);
      if (r.ec == std::errc{}) child = node->GetChild(index);
    } else {
      child = node->Find(segment);
    }
    if (!child) {
      error = "no control " + segment + " in " + target;
      return nullptr;
    }
    node = child;
  }
  return node;
}

ScriptRunner::Outcome ScriptRunner::Tap(const std::string& target) {
  std::string error;
  if (!ResolveTarget(target, error)) return {false, error};
  return {false, "tapping needs the interface, which this build does not have"};
}

ScriptRunner::Outcome ScriptRunner::Drag(const std::string& target, float, float) {
  std::string error;
  if (!ResolveTarget(target, error)) return {false, error};
  return {false, "dragging needs the interface, which this build does not have"};
}

ScriptRunner::Outcome ScriptRunner::MoveClock(const std::string& arg) {
  if (arg.front() == '+' || arg.front() == '-') {
    engine::Clock::Advance(Num(arg));
    return {};
  }
  auto when = engine::DateTime::Parse(arg);
  if (!when) return {false, "not a date-time: " + arg};
  engine::Clock::Set(*when);
  return {};
}

ScriptRunner::Outcome ScriptRunner::Ads(const std::string&) { return {false, "this build has no ad network"}; }
ScriptRunner::Outcome ScriptRunner::Ad(const std::string&) { return {false, "no advertisement is being shown"}; }
ScriptRunner::Outcome ScriptRunner::Screenshot(const std::string&) {
  return {false, "screenshots need --offscreen rendering, which this build does not have"};
}
