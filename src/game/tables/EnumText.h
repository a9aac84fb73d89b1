#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// Member names of an enum whose values run 0, 1, 2 … without gaps. Specialised next to every enum
// that a table cell or a stored key names:
//   template <> struct EnumTraits<ExercisesType> {
//     static constexpr std::string_view typeName = "ExercisesType";
//     static constexpr std::array<std::string_view, 9> names = {"WarmUp", ...};
//   };
template <typename E>
struct EnumTraits;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
  { EnumTraits<E>::typeName } -> std::convertible_to<std::string_view>;
  EnumTraits<E>::names.size();
};

template <NamedEnum E>
constexpr int EnumCount() {
  return static_cast<int>(EnumTraits<E>::names.size());
}

template <NamedEnum E>
constexpr bool EnumIsMember(E value) {
  const int i = static_cast<int>(value);
  return i >= 0 && i < EnumCount<E>();
}

// The member's name as written in the enum ("WarmUp"); a value that names no member is written as
// its number, so a stored key never comes out empty.
template <NamedEnum E>
std::string EnumName(E value) {
  if (EnumIsMember(value)) return std::string(EnumTraits<E>::names[static_cast<std::size_t>(value)]);
  return std::to_string(static_cast<int>(value));
}

namespace enum_text_detail {

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

inline std::string_view TrimBlank(std::string_view text) {
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace enum_text_detail

// A member from its name in any letter case or from its decimal number. A number that names no
// member is refused as well: code indexes by these values, so an undefined one must not get in.
template <NamedEnum E>
std::optional<E> EnumFromText(std::string_view text) {
  text = enum_text_detail::TrimBlank(text);
  if (text.empty()) return std::nullopt;
  for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i) {
    if (enum_text_detail::SameIgnoringCase(text, EnumTraits<E>::names[i])) return static_cast<E>(i);
  }
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  int number = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  const E value = static_cast<E>(number);
  if (!EnumIsMember(value)) return std::nullopt;
  return value;
}
