/*
 * Turns a failed payload read into an error line with readable type names, and holds the shared
 * empty payload. PayloadAt and PayloadAtOr call the log functions only after a read has failed, so
 * a successful read never pays for demangling.
 */
#include "game/frame/Payload.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Log.h"

namespace {

// "ExerciseData*" rather than the compiler's "P12ExerciseData".
std::string TypeName(const std::type_info& type) {
  // A std::any without a value reports typeid(void), so an empty element is logged as "nothing".
  if (type == typeid(void)) return "nothing";
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so the deleter has to be std::free.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

}  // namespace

const Payload& EmptyPayload() {
  static const Payload empty;
  return empty;
}

namespace detail {

void LogPayloadMissing(std::size_t index, std::size_t size, const std::type_info& expected) {
  engine::Log::Error("message payload: element " + std::to_string(index) + " is missing (the payload has " +
                     std::to_string(size) + "), the handler reads type " + TypeName(expected) +
                     "; the handler's fallback is used");
}

void LogPayloadMismatch(std::size_t index, const std::type_info& expected, const std::type_info& held) {
  engine::Log::Error("message payload: element " + std::to_string(index) + " holds type " + TypeName(held) +
                     ", the handler reads type " + TypeName(expected) + "; the handler's fallback is used");
}

}  // namespace detail
