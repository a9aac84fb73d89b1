// Writes the late save (LateSave.h) into a data folder of its own, for scripts/bench.sh:
//
//   pulsegym_late_save --data-dir DIR [--resources DIR] [--level-share F] [--group-level N]
//
// Whatever save DIR held is replaced. There is no default folder, so the player's own save is never
// touched. Prints the summary line and exits 0 when the save holds everything asked for, 1 when the
// game refused a step, 2 for bad arguments, 3 when the game cannot start there, 4 when saving failed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LateSave.h"
#include "engine/core/Clock.h"
#include "engine/res/Resources.h"
#include "game/app/GameHost.h"

namespace {

struct Arguments {
  std::filesystem::path dataDir;
  std::filesystem::path resources;
  LateSave::Shape shape;
  std::string error;
};

bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

Arguments Parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      args.error = "unknown or incomplete argument " + arg;
      break;
    }
    const char* value = argv[++i];
    double number = 0.0;
    if (arg == "--data-dir") {
      args.dataDir = value;
    } else if (arg == "--resources") {
      args.resources = value;
    } else if (arg == "--level-share" && ParseNumber(value, number) && number >= 0.0 && number <= 1.0) {
      args.shape.levelShare = static_cast<float>(number);
    } else if (arg == "--group-level" && ParseNumber(value, number) && number >= 1.0) {
      args.shape.groupLevel = static_cast<int>(number);
    } else {
      args.error = "bad argument " + arg + " " + value;
      break;
    }
  }
  if (args.error.empty() && args.dataDir.empty()) args.error = "--data-dir is needed";
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = Parse(argc, argv);
  if (!args.error.empty()) {
    std::fprintf(stderr,
                 "pulsegym_late_save: %s\nusage: pulsegym_late_save --data-dir DIR [--resources DIR] "
                 "[--level-share 0..1] [--group-level N]\n",
                 args.error.c_str());
    return 2;
  }
  engine::Resources::SetRoot(args.resources.empty() ? engine::Resources::FindDefaultRoot(argv[0])
                                                    : args.resources);
  if (const std::string missing = GameHost::CheckResources(); !missing.empty()) {
    std::fprintf(stderr, "pulsegym_late_save: cannot start: %s\n", missing.c_str());
    return 3;
  }
  // Game time runs as fast as the frames go, and the wall clock with it, as in a headless run.
  engine::Clock::SetVirtual(true);
  GameOptions options;
  options.dataDir = args.dataDir;
  options.fresh = true;
  options.logToStderr = false;
  GameHost host(options);
  if (!host.StartError().empty()) {
    std::fprintf(stderr, "pulsegym_late_save: cannot start: %s\n", host.StartError().c_str());
    return 3;
  }
  host.Boot();
  const LateSave::Summary summary = LateSave::Make(host, args.shape);
  host.Quit();
  std::printf("late save: %s\n", summary.Describe().c_str());
  if (host.FailedSaves() > 0) {
    std::fprintf(stderr, "pulsegym_late_save: %d save(s) failed; see %s\n", host.FailedSaves(),
                 (args.dataDir / "pulsegym.log").string().c_str());
    return 4;
  }
  return summary.error.empty() ? 0 : 1;
}
