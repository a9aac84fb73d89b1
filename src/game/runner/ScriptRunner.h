#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/AppEvents.h"
#include "game/runner/Script.h"
#include "game/runner/ScriptPointer.h"
#include "game/runner/ScriptQuery.h"

class GameHost;

struct ScriptRunnerOptions {
  // Rendering goes through the software renderer, so `screenshot` can draw without a display.
  bool offscreen = false;
};

// Plays a script against the game in this process, headless, and writes one JSON line per print,
// expect or failed command, then a closing line with the number of failures.
class ScriptRunner {
 public:
  // Frames a new run may take to finish starting before the script goes on regardless.
  static constexpr int kMaxStartUpFrames = 600;

  ScriptRunner(GameHost& host, std::ostream& out, ScriptRunnerOptions options = {});

  // Runs every command to the end of the script. Returns the number of failures.
  int Run(const Script& script);

  // Compares as numbers (relative tolerance 1e-9) when both sides are numbers, else as text.
  static bool Compare(const QueryValue& actual, const std::string& op, const std::string& expected);

  // A screenshot name a script may write: a relative path to a .png file that stays below the
  // current folder. Scripts come from bug reports too, so they must not write anywhere else.
  static bool IsSafeScreenshotPath(const std::string& file);

 private:
  struct Outcome {
    bool ok = true;
    std::string error;
  };

  Outcome Execute(const ScriptCommand& c);
  Outcome Print(const ScriptCommand& c);
  Outcome Expect(const ScriptCommand& c);
  Outcome MoveClock(const std::string& arg);
  Outcome Ads(const std::string& arg);
  Outcome Ad(const std::string& arg);
  Outcome Screenshot(const std::string& file);
  void QuitRun();
  void RestartRun();
  void WaitForStartUp();
  bool AllowedAfterQuit(const ScriptCommand& c) const;
  void ReportFailure(const ScriptCommand& c, const std::string& error);
  ScriptQuery Queries() const;

  GameHost& host_;
  std::ostream& out_;
  ScriptRunnerOptions options_;
  ScriptPointer pointer_;
  int failed_ = 0;
  // The analytics record of the run that quit last; `event` reads it until the next run boots.
  std::vector<engine::AppEvent> endedRunEvents_;
};
