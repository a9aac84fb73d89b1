#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// A file this process appends lines to (the log, the analytics record), opened so that nothing placed
// in the data folder can redirect it: a symbolic link is never followed, and anything but a regular
// file is refused. Closed with the object.
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile() { Close(); }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens `path` (created when missing) for appending. On failure returns false and sets `error` to
  // the reason ("it is a symbolic link", "it is not a regular file", or the system's reason).
  bool Open(const std::filesystem::path& path, std::string& error);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Writes all of `text` at the end of the file; false when that failed.
  bool Append(std::string_view text);

 private:
  int fd_ = -1;
};

}  // namespace engine
