#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/frame/CommandLine.h"
#include "game/frame/GameHost.h"

#ifndef PULSEGYM_VERSION
#define PULSEGYM_VERSION "dev"
#endif

namespace {

constexpr double kDefaultHeadlessSeconds = 3.0;

int RunHeadless(const CommandLine& cl) {
  GameOptions options;
  options.dataDir = cl.dataDir;
  options.headless = true;
  GameHost host(options);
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
  if (!cl.headless) {
    std::fputs("pulsegym: the game window is not available in this build yet; running a short headless session\n",
               stderr);
  }
  return RunHeadless(cl);
}
