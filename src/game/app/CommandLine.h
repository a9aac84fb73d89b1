#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<double> seconds;
  std::filesystem::path dataDir;
  bool dataDirGiven = false;  // false: dataDir is the player's own folder
  std::filesystem::path resources;
  std::filesystem::path script;
  std::filesystem::path screenshot;  // PNG of the last frame, written as the run ends
  bool fresh = false;
  bool offscreen = false;
  bool timing = false;
  std::optional<std::string> clock;  // "YYYY-MM-DD HH:MM:SS", local
  std::optional<unsigned> seed;
  std::string error;  // set when the arguments could not be understood

  static CommandLine Parse(const std::vector<std::string>& args);
  static std::string Usage();
  // $XDG_DATA_HOME/pulsegym, else ~/.local/share/pulsegym, else ./pulsegym-data.
  static std::filesystem::path DefaultDataDir();
};
