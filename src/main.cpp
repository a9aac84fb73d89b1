#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/frame/CommandLine.h"
#include "game/frame/GameHost.h"
#include "game/runner/Script.h"
#include "game/runner/ScriptRunner.h"

#ifndef PULSEGYM_VERSION
#define PULSEGYM_VERSION "dev"
#endif

namespace {

constexpr double kDefaultHeadlessSeconds = 3.0;
constexpr int kExitScriptUnreadable = 2;

GameOptions OptionsFrom(const CommandLine& cl) {
  GameOptions options;
  options.dataDir = cl.dataDir;
  options.headless = true;
  options.fresh = cl.fresh;
  return options;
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
  host.Boot();
  host.Frames(1);
  ScriptRunner runner(host, std::cout);
  const int failed = runner.Run(script);
  host.Quit();
  return failed == 0 ? 0 : 1;
}

int RunHeadless(const CommandLine& cl) {
  StartHeadlessClock(cl);
  GameHost host(OptionsFrom(cl));
  engine::Log::Info("data folder: " + cl.dataDir.string());
  host.Boot();
  host.Advance(cl.seconds.value_or(kDefaultHeadlessSeconds));
  host.Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
  if (!cl.script.empty()) return RunScript(cl);
  if (!cl.headless) {
    std::fputs("pulsegym: the game window is not available in this build yet; running a short headless session\n",
               stderr);
  }
  return RunHeadless(cl);
}
