/*
 * Claims a data folder in three steps (create it, open the lock file inside, take an exclusive
 * lock) and turns a failure at one of them into a sentence in `error` and a null result; on
 * success the returned object owns the open descriptor.
 */
#include "engine/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& folder) {
  return "\"" + folder.string() + "\"";
}

}  // namespace

std::unique_ptr<DataFolderLock> DataFolderLock::Claim(const fs::path& folder, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // An existing folder makes create_directories return false without an error, so `ec` and the
  // folder check decide, not the return value.
  if (ec || !fs::is_directory(folder, ec)) {
    error = "the data folder " + Quoted(folder) + " cannot be used: " +
            (fs::exists(folder) && !fs::is_directory(folder) ? std::string("it is a file, not a folder")
                                                             : "it cannot be created (" + ec.message() + ")");
    return nullptr;
  }
  const fs::path file = folder / kFileName;
  // No link is followed: the lock is taken on a file of this folder, nowhere else.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int code = errno;
    error =
        "the data folder " + Quoted(folder) + " cannot be written (" +
        (code == ELOOP ? std::string(kFileName) + " is a symbolic link" : std::string(std::strerror(code))) +
        ")";
    return nullptr;
  }
  // With LOCK_NB a held lock fails at once with EWOULDBLOCK instead of waiting. A second Claim
  // within this process fails too, because flock belongs to the open file.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Copied first, since close may overwrite errno.
    const int code = errno;
    ::close(fd);
    if (code == EWOULDBLOCK) {
      error = "the data folder " + Quoted(folder) +
              " is in use by another copy of Pulse Gym; close that one first, or give this one another "
              "--data-dir";
    } else {
      error = "the data folder " + Quoted(folder) + " cannot be locked (" + std::strerror(code) + ")";
    }
    return nullptr;
  }
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(folder, fd));
}

// Closing gives up the lock; the file stays, and its presence alone blocks nobody.
DataFolderLock::~DataFolderLock() {
  ::close(fd_);
}

}  // namespace engine
