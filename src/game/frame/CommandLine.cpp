/*
 * Reads the arguments in one pass from left to right and stops at the first bad one, with the
 * error set and the options before it kept. The default data folder is filled in only after a full
 * pass, so a result with an error can have an empty dataDir.
 */
#include "game/frame/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

std::optional<double> ParseSeconds(const std::string& text) {
  double value = 0.0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number has to use up the whole text: "2.5" passes, while "2.5s" stops at the 's' and is
  // refused, as is empty text.
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  // from_chars also accepts "inf" and "nan", so those are turned away here along with negatives.
  if (!std::isfinite(value) || value < 0.0) return std::nullopt;
  return value;
}

}  // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the argument it returns, so the loop does not read it again as an option.
    // Whatever follows is taken: "--data-dir --headless" names a folder called "--headless".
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
  if (cl.dataDir.empty()) cl.dataDir = DefaultDataDir();
  return cl;
}

std::string CommandLine::Usage() {
  return "Pulse Gym - a little idle gym game\n"
         "\n"
         "usage: pulsegym [options]\n"
         "  --headless          run without a window, as fast as the machine allows\n"
         "  --seconds N         quit after N seconds of game time (as the game quits: saves first)\n"
         "  --data-dir DIR      where the save and the log live\n"
         "                      (default: $XDG_DATA_HOME/pulsegym or ~/.local/share/pulsegym)\n"
         "  --version           print the version\n"
         "  --help              print this help\n";
}

std::filesystem::path CommandLine::DefaultDataDir() {
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "pulsegym";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "pulsegym";
  }
  return std::filesystem::current_path() / "pulsegym-data";
}
