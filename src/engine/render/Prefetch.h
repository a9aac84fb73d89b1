#pragma once

#include <cstddef>

namespace engine {

// Asks for the `bytes` from `object` on to be brought into cache, without waiting for them. The
// rasteriser's threads push the interface's objects out of cache between frames: a walk that
// knows what it reads next fetches it a few steps ahead.
inline void Prefetch(const void* object, std::size_t bytes) {
  const auto* p = static_cast<const char*>(object);
  for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(p + offset);
}

}  // namespace engine
