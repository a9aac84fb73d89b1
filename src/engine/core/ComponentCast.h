#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
namespace detail {

enum class CastAnswer : std::uint8_t { Unknown, Yes, No };

// For one target type: whether each component class (by its ClassIndex) is one. The answer never
// changes for a class, so it is worked out once per class with a real dynamic_cast.
template <typename Target>
std::vector<CastAnswer>& CastAnswers() {
  static std::vector<CastAnswer> answers;
  return answers;
}

}  // namespace detail

// dynamic_cast<T*>(component), minus the cost: the frame's lookups (GetComponent in layout, hit
// tests, canvas walks) ask the same few questions of the same few classes thousands of times a
// frame, and a failing dynamic_cast compares type names all the way up the hierarchy.
template <typename T>
T* ComponentCast(Component* component) {
  if (!component) return nullptr;
  using Target = std::remove_cv_t<T>;
  std::vector<detail::CastAnswer>& answers = detail::CastAnswers<Target>();
  const std::size_t index = component->ClassIndex();
  if (index >= answers.size()) answers.resize(index + 1, detail::CastAnswer::Unknown);
  switch (answers[index]) {
    case detail::CastAnswer::No:
      return nullptr;
    case detail::CastAnswer::Yes:
      if constexpr (std::is_base_of_v<Component, Target>) {
        return static_cast<T*>(component);
      } else {
        return dynamic_cast<T*>(component);  // an interface beside Component: rarely asked
      }
    case detail::CastAnswer::Unknown:
      break;
  }
  T* result = dynamic_cast<T*>(component);
  answers[index] = result ? detail::CastAnswer::Yes : detail::CastAnswer::No;
  return result;
}

template <typename T>
const T* ComponentCast(const Component* component) {
  return ComponentCast<const T>(const_cast<Component*>(component));
}

}  // namespace engine
