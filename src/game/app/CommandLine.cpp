/*
 * Turns the program's arguments into a CommandLine in one pass from left to right. Parse stops at
 * the first argument it cannot accept and returns with error set, so a caller has to look at error
 * before using the rest. Options read before that point keep their values. When an option is
 * repeated, the later value replaces the earlier one.
 */
#include "game/app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/CharConv.h"
#include "engine/core/DateTime.h"

namespace {

// Gives nothing unless the whole text is one finite number of at least 0: "2.5" gives 2.5, while
// "5s" fails because reading stops before the "s".
std::optional<double> ParseSeconds(const std::string& text) {
  double value = 0.0;
  auto result = engine::FromChars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  // The finite test is needed as well: a NaN compares false with everything, so value < 0.0 would
  // let it through.
  if (!std::isfinite(value) || value < 0.0) return std::nullopt;
  return value;
}

}  // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it as an option. It takes whatever comes next, even text starting with "--"; after the last
    // argument there is nothing to take.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--data-dir") {
      auto v = value();
      if (!v || v->empty()) {
        cl.error = "--data-dir needs a folder";
        return cl;
      }
      cl.dataDir = *v;
      cl.dataDirGiven = true;
    } else if (a == "--fresh") {
      cl.fresh = true;
    } else if (a == "--offscreen") {
      cl.offscreen = true;
    } else if (a == "--timing") {
      cl.timing = true;
    } else if (a == "--script" || a == "--resources" || a == "--screenshot") {
      auto v = value();
      if (!v || v->empty()) {
        cl.error = a + " needs a path";
        return cl;
      }
      (a == "--script" ? cl.script : a == "--resources" ? cl.resources : cl.screenshot) = *v;
    } else if (a == "--clock") {
      auto v = value();
      // Parsed only as a check; the text itself is what is kept.
      if (!v || !engine::DateTime::Parse(*v)) {
        cl.error = "--clock needs a local time \"YYYY-MM-DD HH:MM:SS\"";
        return cl;
      }
      cl.clock = *v;
    } else if (a == "--seed") {
      auto v = value();
      unsigned seed = 0;
      // Without a value the empty result is just a filler, and !v below rejects it before v is
      // dereferenced. For an unsigned target, from_chars refuses a minus sign and reports a number
      // too large for the type, so "-1" and "12x" both end in the error.
      auto r = v ? std::from_chars(v->data(), v->data() + v->size(), seed) : std::from_chars_result{};
      if (!v || r.ec != std::errc{} || r.ptr != v->data() + v->size()) {
        cl.error = "--seed needs a whole number";
        return cl;
      }
      cl.seed = seed;
    } else if (a == "--seconds") {
      auto v = value();
      auto s = v ? ParseSeconds(*v) : std::nullopt;
      if (!s) {
        cl.error = "--seconds needs a number of seconds (0 or more)";
        return cl;
      }
      cl.seconds = s;
    } else {
      cl.error = "unknown argument: " + a;
      return cl;
    }
  }
  // An empty folder was refused above, so empty here means the option was absent. Error returns
  // skip this step and may leave dataDir empty.
  if (cl.dataDir.empty()) cl.dataDir = DefaultDataDir();
  return cl;
}

// Written by hand, not built from Parse: an option added or changed there has to be changed here
// too.
std::string CommandLine::Usage() {
  return "Pulse Gym - a little idle gym game\n"
         "\n"
         "usage: pulsegym [options]\n"
         "  --headless          run without a window, as fast as the machine allows\n"
         "  --seconds N         quit after N seconds (game time headless, real time in a window;\n"
         "                      as the game quits: saves first)\n"
         "  --script FILE       play a script of taps, waits and checks headless (see docs/SCRIPTS.md)\n"
         "  --fresh             start from an empty save (deletes the save in the data folder; the\n"
         "                      default folder's save is moved into a before-fresh-<time> folder)\n"
         "  --clock \"YYYY-MM-DD HH:MM:SS\"  the wall clock's starting local time (headless)\n"
         "  --seed N            seed of every random choice, so a run repeats exactly\n"
         "  --offscreen         render without a display, in memory (screenshots, timing)\n"
         "  --screenshot FILE   save the last frame shown as PNG when the run ends\n"
         "  --timing            print the time to the first frame, the frame times and the share\n"
         "                      of screen pixels redrawn per frame on exit\n"
         "  --resources DIR     the game's resource folder\n"
         "  --data-dir DIR      where the save and the log live\n"
         "                      (default: $XDG_DATA_HOME/pulsegym or ~/.local/share/pulsegym)\n"
         "  --version           print the version\n"
         "  --help              print this help\n";
}

std::filesystem::path CommandLine::DefaultDataDir() {
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "pulsegym";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "pulsegym";
  }
  return std::filesystem::current_path() / "pulsegym-data";
}
