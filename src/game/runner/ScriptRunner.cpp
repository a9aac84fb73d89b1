/*
 * Plays a parsed script against the hosted game and reports the results as JSON lines. Run waits
 * for start-up, then passes the commands one by one to Execute, which does the work itself or
 * hands it to the pointer, the queries or a helper. A failure is counted and the script goes on,
 * so one run shows all its failures. Quitting saves the event record in endedRunEvents_, which
 * queries read until a restart boots a new run and clears it.
 */
#include "game/runner/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Clock.h"
#include "engine/core/RunReset.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/SimulatedAdNetwork.h"
#include "game/app/GameHost.h"
#include "game/app/Launch.h"

namespace {

nlohmann::ordered_json ToJson(const QueryValue& v) {
  switch (v.kind) {
    case QueryValue::Kind::Number:
      // Whole numbers print without a fraction, as a reader expects ("value":100).
      if (std::isfinite(v.number) && std::fabs(v.number) < 9e15 && v.number == std::floor(v.number)) {
        // Below 9e15 a double holds every whole number exactly, and the value fits a 64-bit
        // integer, so the cast loses nothing. 100.0 is written as 100.
        return static_cast<std::int64_t>(v.number);
      }
      // JSON has no infinity or NaN and the library would write null for them, so they are
      // reported as text.
      if (!std::isfinite(v.number)) return v.ToText();
      return v.number;
    case QueryValue::Kind::Bool:
      return v.flag;
    case QueryValue::Kind::Text:
      return v.text;
  }
  return nullptr;
}

// A report line. Script words are checked to be UTF-8, but a value read from the game (a text on
// screen, a stored string) might not be; such bytes are written as U+FFFD instead of stopping the run.
std::string JsonLine(const nlohmann::ordered_json& line) {
  // An indent of -1 keeps the object on a single line, which the one-line-per-result output
  // depends on.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string JoinQuery(const std::vector<std::string>& args, std::size_t count) {
  std::string q;
  for (std::size_t i = 0; i < count && i < args.size(); ++i) q += (i ? " " : "") + args[i];
  return q;
}

// A word that does not parse counts as 0, and no error is raised here.
double Num(const std::string& text) {
  return QueryValue::ParseNumber(text).value_or(0.0);
}

bool IsStartedUp() {
  Launch* launch = Launch::HasInstance() ? Launch::Instance() : nullptr;
  return launch && launch->isInit;
}

}  // namespace

ScriptRunner::ScriptRunner(GameHost& host, std::ostream& out, ScriptRunnerOptions options)
    : host_(host), out_(out), options_(options), pointer_(host) {}

// The failure count restarts with each call. Commands that cannot work after a quit are reported
// and skipped, so a later restart in the same script is still reached.
int ScriptRunner::Run(const Script& script) {
  failed_ = 0;
  WaitForStartUp();
  for (const ScriptCommand& c : script.commands) {
    if (!host_.IsRunning() && !AllowedAfterQuit(c)) {
      ReportFailure(c, "the game has quit; only restart, pref, log and event work now");
      continue;
    }
    Outcome o = Execute(c);
    // Print and Expect write their own line and count their own failure; reporting them here too
    // would count each one twice.
    if (!o.ok && c.name != "print" && c.name != "expect") ReportFailure(c, o.error);
  }
  out_ << JsonLine({{"done", true}, {"failed", failed_}}) << "\n";
  out_.flush();
  return failed_;
}

void ScriptRunner::ReportFailure(const ScriptCommand& c, const std::string& error) {
  ++failed_;
  nlohmann::ordered_json line{{"line", c.line}, {"cmd", c.name}, {"ok", false}, {"error", error}};
  if (!c.args.empty()) line["args"] = c.args;
  out_ << JsonLine(line) << "\n";
}

bool ScriptRunner::AllowedAfterQuit(const ScriptCommand& c) const {
  if (c.name == "restart") return true;
  if (c.name != "print" && c.name != "expect") return false;
  const std::string& q = c.args.empty() ? std::string() : c.args.front();
  return q == "pref" || q == "log" || q == "event";
}

// Built anew for each query because a quit or restart between two commands changes which event
// record applies.
ScriptQuery ScriptRunner::Queries() const {
  return ScriptQuery(host_.IsRunning() ? nullptr : &endedRunEvents_);
}

// Ends as soon as the game has started or quit, or after the frame limit. Reaching the limit is
// not counted as a failure.
void ScriptRunner::WaitForStartUp() {
  for (int i = 0; i < kMaxStartUpFrames && host_.IsRunning() && !IsStartedUp(); ++i) host_.Frames(1);
}

void ScriptRunner::QuitRun() {
  // A second quit returns here, which keeps the events saved by the first one.
  if (!host_.IsRunning()) return;
  // Tearing the run down clears its analytics record; keep a copy for `event` after the quit. The
  // copy is taken by the newest reset, so it runs before the record's own reset clears it.
  engine::AppEvents::Sent();
  // The lambda holds this runner's address, so the runner must still exist when the resets run.
  engine::RunReset::Register([this] { endedRunEvents_ = engine::AppEvents::Sent(); });
  host_.Quit();
}

void ScriptRunner::RestartRun() {
  // Does nothing when the game has already quit, so restart works both during a run and after one.
  QuitRun();
  host_.Boot();
  endedRunEvents_.clear();
  WaitForStartUp();
}

// Arguments are indexed without a check, so each command must already carry the words it needs.
ScriptRunner::Outcome ScriptRunner::Execute(const ScriptCommand& c) {
  const auto& a = c.args;
  if (c.name == "wait") {
    host_.Advance(Num(a[0]));
    return {};
  }
  if (c.name == "frames") {
    // The cast drops a fraction: "2.7" runs 2 frames.
    host_.Frames(static_cast<int>(Num(a[0])));
    return {};
  }
  if (c.name == "tap" || c.name == "drag") {
    const std::string error =
        c.name == "tap" ? pointer_.Tap(a[0])
                        : pointer_.Drag(a[0], {static_cast<float>(Num(a[1])), static_cast<float>(Num(a[2]))});
    // A gesture that went to a covering control has an error text and so counts as failed, even
    // though it was played.
    return {error.empty(), error};
  }
  if (c.name == "clock") return MoveClock(a[0]);
  if (c.name == "focus") {
    host_.App().SetFocus(a[0] == "gained");
    return {};
  }
  if (c.name == "quit") {
    QuitRun();
    return {};
  }
  if (c.name == "restart") {
    RestartRun();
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
  auto value = Queries().Evaluate(c.args, error);
  nlohmann::ordered_json line{
      {"line", c.line}, {"cmd", "print"}, {"query", JoinQuery(c.args, c.args.size())}};
  line["value"] = value ? ToJson(*value) : nlohmann::ordered_json(nullptr);
  line["ok"] = value.has_value();
  if (!value) {
    line["error"] = error;
    ++failed_;
  }
  out_ << JsonLine(line) << "\n";
  return {value.has_value(), error};
}

ScriptRunner::Outcome ScriptRunner::Expect(const ScriptCommand& c) {
  // The words are the query, the operator and the expected value. For "gold >= 100" n is 1, so the
  // operator is word 1 and the expected value word 2.
  const std::size_t n = ScriptQuery::Length(c.args[0]);
  const std::string& op = c.args[n];
  const std::string& expected = c.args[n + 1];
  std::string error;
  auto value = Queries().Evaluate(c.args, error);
  // A query without an answer fails the expectation whatever the operator is, "!=" included.
  const bool ok = value && Compare(*value, op, expected);
  nlohmann::ordered_json line{{"line", c.line}, {"cmd", "expect"}, {"query", JoinQuery(c.args, n)}};
  line["value"] = value ? ToJson(*value) : nlohmann::ordered_json(nullptr);
  line["ok"] = ok;
  line["op"] = op;
  line["expected"] = expected;
  if (!value) line["error"] = error;
  if (!ok) ++failed_;
  out_ << JsonLine(line) << "\n";
  return {ok, error};
}

bool ScriptRunner::Compare(const QueryValue& actual, const std::string& op, const std::string& expected) {
  std::optional<double> a = actual.kind == QueryValue::Kind::Number
                                ? std::optional<double>(actual.number)
                                : QueryValue::ParseNumber(actual.ToText());
  std::optional<double> e = QueryValue::ParseNumber(expected);
  // Tested before the numeric branch so that it searches the written form even of a number: 120
  // contains "2".
  if (op == "~") return actual.ToText().find(expected) != std::string::npos;
  if (a && e && actual.kind != QueryValue::Kind::Bool) {
    // The tolerance grows with the larger operand. For values near 1000000 it is about 0.001, so a
    // difference of 0.0005 counts as equal. The strict operators below also require "not equal",
    // so "<" and ">=" cannot both hold for one pair.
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
  // Texts and truth values are compared character by character, so "10" sorts before "9a".
  const std::string text = actual.ToText();
  if (op == "==") return text == expected;
  if (op == "!=") return text != expected;
  if (op == "<") return text < expected;
  if (op == "<=") return text <= expected;
  if (op == ">") return text > expected;
  if (op == ">=") return text >= expected;
  return false;
}

ScriptRunner::Outcome ScriptRunner::MoveClock(const std::string& arg) {
  // A leading sign makes the argument an offset from the current clock; anything else is read as a
  // complete date-time. The argument must not be empty, because front() needs a character.
  if (arg.front() == '+' || arg.front() == '-') {
    engine::Clock::Advance(Num(arg));
    return {};
  }
  auto when = engine::DateTime::Parse(arg);
  if (!when) return {false, "not a date-time: " + arg};
  engine::Clock::Set(*when);
  return {};
}

ScriptRunner::Outcome ScriptRunner::Ads(const std::string& arg) {
  engine::SimulatedAdNetwork* network = engine::SimulatedAdNetwork::Current();
  if (!network) return {false, "the ad network of this run is not the simulated one"};
  network->SetRewardedAvailable(arg == "on");
  // The network tells the game on its next update, as a real one would.
  host_.Frames(1);
  return {};
}

ScriptRunner::Outcome ScriptRunner::Ad(const std::string& arg) {
  engine::SimulatedAdNetwork* network = engine::SimulatedAdNetwork::Current();
  if (!network || !network->IsShowing()) return {false, "no advertisement is being shown"};
  if (arg == "watch") {
    network->FinishShowingWatched();
  } else if (arg == "close") {
    network->FinishShowingClosedEarly();
  } else {
    network->FailShowing();
  }
  host_.Frames(1);
  return {};
}

bool ScriptRunner::IsSafeScreenshotPath(const std::string& file) {
  // Five characters is the shortest accepted name, such as "a.png"; ".png" alone is refused. The
  // ending is case-sensitive, so "a.PNG" is refused too.
  if (file.empty() || file.size() < 5 || file.compare(file.size() - 4, 4, ".png") != 0) return false;
  // Characters are taken as unsigned so that the bytes of non-ASCII UTF-8 names are not negative
  // and mistaken for control characters. The backslash is refused on every platform because
  // Windows treats it as a separator.
  if (std::any_of(file.begin(), file.end(),
                  [](unsigned char ch) { return ch < 0x20 || ch == 0x7f || ch == '\\'; })) {
    return false;
  }
  const std::filesystem::path path(file);
  // The root name is tested separately because on Windows "C:a.png" has a drive yet is not
  // absolute.
  if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
  // Whole path parts are compared, so "../a.png" is refused while "a..b.png" is allowed.
  return std::none_of(path.begin(), path.end(),
                      [](const std::filesystem::path& part) { return part == ".."; });
}

ScriptRunner::Outcome ScriptRunner::Screenshot(const std::string& file) {
  if (!options_.offscreen) return {false, "screenshot needs --offscreen"};
  if (!IsSafeScreenshotPath(file)) {
    return {false, "a screenshot goes to a relative .png path below the current folder, not " + file};
  }
  const std::filesystem::path path(file);
  std::error_code ec;
  // With an error code passed in, a folder that cannot be created does not throw; the result of
  // Capture decides the outcome.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (!engine::Screenshot::Capture(host_.App().GetScene(), path))
    return {false, "the screenshot could not be written to " + file};
  return {};
}
