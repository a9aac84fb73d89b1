#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The engine log: every line goes to stderr (unless muted), to the file sink when one is open, and
// into the in-memory record of this run that tests and the script runner read back.
class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Appends to `path` (created with its folder when missing); a symbolic link or anything but a regular
  // file there is refused. Returns false, with a warning saying why, when it cannot be opened.
  static bool OpenFile(const std::filesystem::path& path);
  static void CloseFile();
  static void SetStderr(bool enabled);
  static bool StderrEnabled();

  // The lines of this run. The record keeps the newest lines only once it grows very large.
  static const std::vector<LogLine>& Lines();
  static std::size_t CountContaining(std::string_view text);
  static void ClearLines();
};

// Test helper: mutes stderr and starts an empty record for the lifetime of the capture.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return Log::Lines(); }
  std::size_t Count(std::string_view text) const { return Log::CountContaining(text); }
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  std::size_t Count(LogLevel level) const;

 private:
  bool wasStderr_;
};

}  // namespace engine
