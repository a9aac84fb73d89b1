#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"

// The log of the input being tried (stderr is muted while fuzzing), for the report of a failed check.
inline void PrintLogOfThisInput() {
  for (const engine::LogLine& line : engine::Log::Lines())
    std::fprintf(stderr, "log: %s\n", line.text.c_str());
}

// What every target shares: a broken promise of the code under test stops the run with a message
// and the input's log, so libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition, message)                                                      \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      PrintLogOfThisInput();                                                                \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", message, __FILE__, __LINE__); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

inline std::string_view AsText(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
