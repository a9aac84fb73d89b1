/*
 * Records log lines in memory and passes them on to stderr and an optional file. Info, Warning and
 * Error all go through Write, which stores the line before it looks at the sinks. One
 * function-local state holds the record, the file and the stderr switch, and LogCapture works on
 * that same state.
 */
#include "engine/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "engine/core/AppendFile.h"

namespace engine {
namespace {

constexpr std::size_t kMaxRecordedLines = 1'000'000;

struct LogState {
  std::vector<LogLine> lines;
  AppendFile file;
  bool toStderr = true;
};

// Built on first use, so logging also works during the start-up of other static objects.
LogState& State() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Warning:
      return "WARN";
    case LogLevel::Error:
      return "ERROR";
  }
  return "INFO";
}

std::string TimePrefix() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

void Log::Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  // At 1,000,000 lines the oldest 500,000 go in one erase, so the remaining lines are not shifted
  // on every later write.
  if (s.lines.size() >= kMaxRecordedLines) {
    s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxRecordedLines / 2);
  }
  s.lines.push_back({level, std::string(text)});
  // With no sink to write to, the timestamp is never formatted.
  if (!s.toStderr && !s.file.IsOpen()) return;
  std::string line = TimePrefix() + " [" + LevelName(level) + "] " + std::string(text) + "\n";
  if (s.toStderr) std::fwrite(line.data(), 1, line.size(), stderr);
  if (s.file.IsOpen()) s.file.Append(line);
}

bool Log::OpenFile(const std::filesystem::path& path) {
  LogState& s = State();
  // The old file is closed even if the new one then fails to open.
  s.file.Close();
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::string error;
  if (s.file.Open(path, error)) return true;
  Warning("the log file " + path.string() + " cannot be used (" + error + "); this run logs to stderr only");
  return false;
}

void Log::CloseFile() {
  State().file.Close();
}
void Log::SetStderr(bool enabled) {
  State().toStderr = enabled;
}
bool Log::StderrEnabled() {
  return State().toStderr;
}
// Refers to the live record: a later Write can reallocate or trim it, so keep no iterators across
// logging calls.
const std::vector<LogLine>& Log::Lines() {
  return State().lines;
}
void Log::ClearLines() {
  State().lines.clear();
}

// Counts lines, not occurrences. An empty text matches every line.
std::size_t Log::CountContaining(std::string_view text) {
  std::size_t n = 0;
  for (const LogLine& line : State().lines) {
    if (line.text.find(text) != std::string::npos) ++n;
  }
  return n;
}

// Earlier lines are dropped, not saved, so an inner capture also empties the record of an outer
// one.
LogCapture::LogCapture() : wasStderr_(Log::StderrEnabled()) {
  Log::SetStderr(false);
  Log::ClearLines();
}

LogCapture::~LogCapture() {
  Log::SetStderr(wasStderr_);
  Log::ClearLines();
}

std::size_t LogCapture::Count(LogLevel level) const {
  std::size_t n = 0;
  for (const LogLine& line : Log::Lines()) {
    if (line.level == level) ++n;
  }
  return n;
}

}  // namespace engine
