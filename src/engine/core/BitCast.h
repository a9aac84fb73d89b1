#pragma once

#include <cstring>
#include <type_traits>

namespace engine {

// The bits of one trivially copyable value read as another type of the same size. The web
// compiler's library has no std::bit_cast yet; this is the same thing, spelled out.
template <class To, class From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "BitCast needs types of one size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace engine
