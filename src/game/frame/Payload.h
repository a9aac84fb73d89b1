#pragma once

#include <any>
#include <cstddef>
#include <typeinfo>
#include <utility>
#include <vector>

// A message payload: positional values whose meaning is fixed per message id.
using Payload = std::vector<std::any>;

// The one shared payload of messages that carry nothing.
const Payload& EmptyPayload();

namespace detail {
// Error lines for a read that falls back: a handler and its sender disagree about the payload.
void LogPayloadMissing(std::size_t index, std::size_t size, const std::type_info& expected);
void LogPayloadMismatch(std::size_t index, const std::type_info& expected, const std::type_info& held);

template <typename T>
T PayloadElement(const Payload& payload, std::size_t index, T fallback) {
  if (const T* value = std::any_cast<T>(&payload[index])) return *value;
  LogPayloadMismatch(index, typeid(T), payload[index].type());
  return fallback;
}
}  // namespace detail

// The element at `index` as T. An element that is missing or of another type means the sender and
// this handler disagree: that is logged as an error and `fallback` is returned.
template <typename T>
T PayloadAt(const Payload& payload, std::size_t index, T fallback = T{}) {
  if (index >= payload.size()) {
    detail::LogPayloadMissing(index, payload.size(), typeid(T));
    return fallback;
  }
  return detail::PayloadElement<T>(payload, index, std::move(fallback));
}

// For an element a sender may leave out: `fallback` when it is missing, without a log line. An
// element that is there but of another type is still logged, as with PayloadAt.
template <typename T>
T PayloadAtOr(const Payload& payload, std::size_t index, T fallback) {
  if (index >= payload.size()) return fallback;
  return detail::PayloadElement<T>(payload, index, std::move(fallback));
}
