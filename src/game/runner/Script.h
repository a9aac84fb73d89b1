#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of a play script: a command and its arguments (quotes removed).
struct ScriptCommand {
  int line = 0;
  std::string name;
  std::vector<std::string> args;
};

struct Script {
  // The most one command may ask for. Game time plays frame by frame as fast as the machine can,
  // so a longer stretch would keep the run busy for minutes; a day away is `clock` and `restart`.
  static constexpr double kMaxWaitSeconds = 3600;
  static constexpr long long kMaxFrames = 216000;  // an hour at 60 frames a second
  // A drag goes at most this far in reference pixels (the screen is 1080 x 1920).
  static constexpr double kMaxDragPixels = 10000;

  std::vector<ScriptCommand> commands;
  // Set when the text could not be parsed; errorLine names the line.
  std::string error;
  int errorLine = 0;

  bool Ok() const { return error.empty(); }

  // Parses and checks every line (command names, argument counts and forms) before anything runs.
  static Script Parse(std::string_view text);
  // Splits one line into arguments: spaces separate, double quotes group, a '#' that begins a word
  // outside quotes ends the line.
  // Returns false on an unterminated quote.
  static bool Tokenize(std::string_view line, std::vector<std::string>& out);
  // A script word as a finite number in the "C" form (an optional leading '+'), or nothing.
  static std::optional<double> Number(std::string_view text);
  // The shortest text that reads back as `value` ("3600", "0.5").
  static std::string NumberText(double value);
};
