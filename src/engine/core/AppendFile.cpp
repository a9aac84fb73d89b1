/*
 * Keeps one descriptor and appends text through it. Open judges the file by the descriptor it has
 * already opened, not by its path, so the file checked is the file written.
 */
#include "engine/core/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool AppendFile::Open(const std::filesystem::path& path, std::string& error) {
  // A failed Open therefore leaves the object closed, even if it held a file before.
  Close();
  // Non-blocking only for the open itself: a FIFO put there must not stall the game.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    error = errno == ELOOP ? "it is a symbolic link, which is never followed" : std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = "it is not a regular file";
    return false;
  }
  ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
  fd_ = fd;
  return true;
}

void AppendFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool AppendFile::Append(std::string_view text) {
  if (fd_ < 0) return false;
  while (!text.empty()) {
    // A write may take only part of the text, so the loop goes on with the rest. After a failure,
    // the part already written stays in the file.
    ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace engine
