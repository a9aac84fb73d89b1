#pragma once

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
};
