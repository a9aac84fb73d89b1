#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/WindowRunner.h"
#include "engine/res/Resources.h"
#include "game/app/CommandLine.h"
#include "game/app/GameHost.h"
#include "game/runner/Script.h"
#include "game/runner/ScriptRunner.h"

#ifdef __EMSCRIPTEN__
#include <memory>
#include <optional>

#include "engine/platform/web/WebPage.h"
#include "game/runner/ScriptQuery.h"
#include "game/services/SdkSettings.h"
#endif

#ifndef PULSEGYM_VERSION
#define PULSEGYM_VERSION "dev"
#endif

namespace {

constexpr double kDefaultHeadlessSeconds = 3.0;
constexpr int kExitNoWindow = 1;
constexpr int kExitScriptUnreadable = 2;
constexpr int kExitCannotStart = 3;
constexpr int kExitSaveFailed = 4;

bool ShowsAWindow(const CommandLine& cl) {
  return cl.script.empty() && !cl.headless && !cl.offscreen;
}

// What stops the game before it starts is said on stderr and, for a player who started it from a
// desktop, in a message box.
int RefuseStart(const CommandLine& cl, const std::string& why) {
  const std::string text = "Pulse Gym cannot start: " + why + ".";
  std::fprintf(stderr, "pulsegym: cannot start: %s\n", why.c_str());
  if (ShowsAWindow(cl)) engine::ShowErrorBox("Pulse Gym", text);
  return kExitCannotStart;
}

// A run whose progress did not all reach the disk must not end like one that did.
int ExitStatus(const GameHost& host, int status) {
  if (host.FailedSaves() == 0) return status;
  std::fprintf(stderr, "pulsegym: %d save(s) of this run failed; see the log in the data folder\n",
               host.FailedSaves());
  return kExitSaveFailed;
}

GameOptions OptionsFrom(const CommandLine& cl, bool headless = true) {
  GameOptions options;
  options.dataDir = cl.dataDir;
  options.headless = headless;
  options.fresh = cl.fresh;
  options.keepAsideOnFresh = !cl.dataDirGiven;
  return options;
}

// Settings that hold for every kind of run: where the resources are, and the random seed.
void ApplyProcessSettings(const CommandLine& cl, const char* argv0) {
  engine::Resources::SetRoot(cl.resources.empty() ? engine::Resources::FindDefaultRoot(argv0) : cl.resources);
  if (cl.seed) engine::Random::SetSeed(*cl.seed);
}

// Headless there is no frame on screen; the screenshot draws the scene as it stands, off screen.
void SaveHeadlessScreenshot(const CommandLine& cl, GameHost& host) {
  if (cl.screenshot.empty() || !host.App().HasRun()) return;
  engine::Screenshot::Capture(host.App().GetScene(), cl.screenshot);
}

// Headless runs keep their own wall clock: it starts at --clock (or now) and moves with the frames.
void StartHeadlessClock(const CommandLine& cl) {
  engine::Clock::SetVirtual(true);
  if (cl.clock) engine::Clock::Set(*engine::DateTime::Parse(*cl.clock));
}

int RunScript(const CommandLine& cl) {
  std::ifstream file(cl.script, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "pulsegym: cannot read the script %s\n", cl.script.string().c_str());
    return kExitScriptUnreadable;
  }
  std::stringstream text;
  text << file.rdbuf();
  Script script = Script::Parse(text.str());
  if (!script.Ok()) {
    std::fprintf(stderr, "pulsegym: %s:%d: %s\n", cl.script.string().c_str(), script.errorLine,
                 script.error.c_str());
    return kExitScriptUnreadable;
  }
  StartHeadlessClock(cl);
  GameHost host(OptionsFrom(cl));
  if (!host.StartError().empty()) return RefuseStart(cl, host.StartError());
  host.Boot();
  host.Frames(1);
  ScriptRunnerOptions runnerOptions;
  runnerOptions.offscreen = cl.offscreen;
  ScriptRunner runner(host, std::cout, runnerOptions);
  const int failed = runner.Run(script);
  SaveHeadlessScreenshot(cl, host);
  host.Quit();
  return ExitStatus(host, failed == 0 ? 0 : 1);
}

int RunHeadless(const CommandLine& cl) {
  StartHeadlessClock(cl);
  GameHost host(OptionsFrom(cl));
  if (!host.StartError().empty()) return RefuseStart(cl, host.StartError());
  engine::Log::Info("data folder: " + cl.dataDir.string());
  host.Boot();
  host.Advance(cl.seconds.value_or(kDefaultHeadlessSeconds));
  SaveHeadlessScreenshot(cl, host);
  host.Quit();
  return ExitStatus(host, 0);
}

#ifndef __EMSCRIPTEN__
// Plays in a window on the real clock, or with --offscreen in memory without a display (which,
// having no close button, stops after --seconds or a few seconds).
int RunWindow(const CommandLine& cl, std::chrono::steady_clock::time_point programStart) {
  GameHost host(OptionsFrom(cl, false));
  if (!host.StartError().empty()) return RefuseStart(cl, host.StartError());
  engine::Log::Info("data folder: " + cl.dataDir.string());
  engine::WindowRunner window(host.App());
  engine::WindowOptions options;
  options.offscreen = cl.offscreen;
  options.programStart = programStart;
  if (!window.Open(options)) {
    std::fputs(
        "pulsegym: the game window could not be opened (is there a display?); "
        "--headless or --offscreen run without one\n",
        stderr);
    return kExitNoWindow;
  }
  host.Boot();
  const double seconds = cl.seconds.value_or(cl.offscreen ? kDefaultHeadlessSeconds : 0.0);
  const engine::FrameTiming timing = window.Run(seconds);
  if (!cl.screenshot.empty()) window.SaveScreenshot(cl.screenshot);
  host.Quit();
  if (cl.timing) {
    std::printf("timing: %s\n", timing.Describe().c_str());
    std::printf("timing: pixels redrawn per frame: %s\n", timing.redrawn.Describe().c_str());
  }
  return ExitStatus(host, 0);
}
#endif

#ifdef __EMSCRIPTEN__
// A play-script query asked by the page (tests read the game's state so): the value's text, or
// "error: " and why.
std::string AnswerPageQuery(const std::string& question) {
  std::vector<std::string> words;
  if (!Script::Tokenize(question, words) || words.empty()) return "error: no query";
  std::string error;
  const std::optional<QueryValue> value = ScriptQuery(nullptr).Evaluate(words, error);
  return value ? value->ToText() : "error: " + error;
}

// A host on the save folder the page prepared; when the browser's folder cannot hold the save, the
// game still plays, on a folder in memory, and the page says so.
std::unique_ptr<GameHost> OpenPageHost(CommandLine& cl) {
  cl.dataDir = engine::WebPage::SaveFolder();
  cl.dataDirGiven = true;
  auto host = std::make_unique<GameHost>(OptionsFrom(cl, false));
  if (host->StartError().empty() || !engine::WebPage::SaveIsKept()) return host;
  const std::string why = host->StartError();
  host.reset();
  engine::WebPage::KeepNothing("the save in the browser's storage cannot be used");
  engine::Log::Error("web: " + why + "; the game plays without keeping its progress");
  cl.dataDir = engine::WebPage::SaveFolder();
  return std::make_unique<GameHost>(OptionsFrom(cl, false));
}

// In a browser page: a window that fills the page's canvas, and the browser's animation frames as
// the frame loop. Returns only when the game cannot start.
int RunInPage(CommandLine cl, std::chrono::steady_clock::time_point programStart) {
  // The page names the store page; a services file in the save folder may still name another.
  if (const std::string page = engine::WebPage::StorePage(); !page.empty()) {
    SdkSettings::Current().Set("store_page", page);
  }
  std::unique_ptr<GameHost> host = OpenPageHost(cl);
  if (!host->StartError().empty()) {
    engine::WebPage::Notice("Pulse Gym cannot start: " + host->StartError() + ".");
    return RefuseStart(cl, host->StartError());
  }
  engine::Log::Info("data folder: " + cl.dataDir.string());
  auto window = std::make_unique<engine::WindowRunner>(host->App());
  if (!window->Open(engine::WebPage::CanvasWindow(programStart))) {
    engine::WebPage::Notice("Pulse Gym cannot draw in this browser (see the console).");
    return kExitNoWindow;
  }
  host->Boot();
  engine::WebPage::Run(std::move(window), std::shared_ptr<GameHost>(std::move(host)), AnswerPageQuery);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const auto programStart = std::chrono::steady_clock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine cl = CommandLine::Parse(args);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "pulsegym: %s\n\n%s", cl.error.c_str(), CommandLine::Usage().c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("pulsegym %s\n", PULSEGYM_VERSION);
    return 0;
  }
  ApplyProcessSettings(cl, argc > 0 ? argv[0] : nullptr);
  // Before the data folder is touched: a game without its data must not open, let alone change, a save.
  if (std::string missing = GameHost::CheckResources(); !missing.empty()) return RefuseStart(cl, missing);
  if (!cl.script.empty()) return RunScript(cl);
  if (cl.headless) return RunHeadless(cl);
#ifdef __EMSCRIPTEN__
  return RunInPage(cl, programStart);
#else
  return RunWindow(cl, programStart);
#endif
}
