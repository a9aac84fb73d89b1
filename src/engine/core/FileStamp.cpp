/*
 * Formats the current local time down to whole seconds; calls within one second return equal text.
 */
#include "engine/core/FileStamp.h"

#include <ctime>

namespace engine {

std::string LocalFileStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

}  // namespace engine
