#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "game/tables/EnumText.h"

// One row of a table: field name → trimmed cell text.
using RowMap = std::unordered_map<std::string, std::string>;

namespace ref_parse {

// Number and flag readers shared by the cell readers. On failure they return nothing and, when
// `why` is given, describe the failure there.
std::optional<int> Int(std::string_view text, std::string* why = nullptr);
std::optional<long long> Long(std::string_view text, std::string* why = nullptr);
std::optional<float> Float(std::string_view text, std::string* why = nullptr);
std::optional<double> Double(std::string_view text, std::string* why = nullptr);
std::optional<bool> Bool(std::string_view text, std::string* why = nullptr);
std::string_view Trim(std::string_view text);

template <typename T>
constexpr std::string_view TypeName() {
  if constexpr (NamedEnum<T>) {
    return EnumTraits<T>::typeName;
  } else if constexpr (std::is_same_v<T, int>) {
    return "int";
  } else if constexpr (std::is_same_v<T, long long>) {
    return "long";
  } else if constexpr (std::is_same_v<T, float>) {
    return "float";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else {
    static_assert(std::is_same_v<T, std::string>, "cells read as enums, numbers, bools or strings");
    return "string";
  }
}

}  // namespace ref_parse

// Base of every table record. While one record loads, `lineValue` points at its row and the
// readers below take their cells from it.
class RefBase {
 public:
  static inline const RowMap* lineValue = nullptr;
  // Set by a reader that rejects the whole row; the loader then drops the record.
  static inline std::string rowFailure;

  int line = 0;

  virtual ~RefBase() = default;
  virtual std::string GetFirstKeyName() const { return "refbase"; }
  virtual void LoadByLine(const RowMap& _value, int _line);

  // The text as the given type, or nothing (logged) when it does not convert.
  template <typename T>
  static std::optional<T> ParseValue(std::string_view _value);

 protected:
  int GetInt(const std::string& key) const;
  float GetFloat(const std::string& key) const;
  double GetDouble(const std::string& key) const;
  // A price column: an empty cell is 0; a cell that does not read as a number of 0 or more would
  // make a price negative or unreadable, so it is logged (the cell error) and reads as 0.
  double GetPrice(const std::string& key) const;
  // A price's growth divisor: only a number above 0 keeps the price readable. Anything else (an
  // empty cell included) is logged and reads as `fallback`.
  float GetDivisor(const std::string& key, float fallback) const;
  bool GetBool(const std::string& key) const;
  std::string GetString(const std::string& key) const;
  template <NamedEnum E>
  E GetEnum(const std::string& key) const;
  template <typename T>
  std::vector<T> GetList(const std::string& key) const;
  // Splits a given text, not a cell; elements that do not convert are left out.
  template <typename T>
  std::vector<T> GetList(std::string_view orgi, char separator) const;

  // Null when the row has no such column.
  const std::string* Cell(const std::string& key) const;
  void LogCellError(const std::string& key, std::string_view cell) const;
  void FailRow(std::string failure) const;
  // Once a row has failed, the readers give defaults without further logs.
  static bool RowFailed() { return !rowFailure.empty(); }
  // The record class's name ("RefExerciseData").
  std::string FullName() const;
};

template <typename T>
std::optional<T> RefBase::ParseValue(std::string_view _value) {
  if (_value.empty()) {
    if constexpr (std::is_same_v<T, std::string>) {
      return std::string();
    } else {
      return T{};
    }
  }
  const std::string_view trimmed = ref_parse::Trim(_value);
  std::string why;
  std::optional<T> result;
  if constexpr (NamedEnum<T>) {
    result = EnumFromText<T>(trimmed);
    if (!result) why = "no member of that name or number";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return std::string(trimmed);
  } else if constexpr (std::is_same_v<T, float>) {
    result = trimmed.empty() || trimmed == "0" ? std::optional<float>(0.0f) : ref_parse::Float(trimmed, &why);
  } else if constexpr (std::is_same_v<T, int>) {
    result = trimmed.empty() ? std::optional<int>(0) : ref_parse::Int(trimmed, &why);
  } else if constexpr (std::is_same_v<T, bool>) {
    result = ref_parse::Bool(trimmed, &why);
  } else if constexpr (std::is_same_v<T, long long>) {
    result = ref_parse::Long(trimmed, &why);
  } else {
    static_assert(sizeof(T) == 0, "ParseValue reads enums, strings, float, int, bool and long long");
  }
  if (!result) {
    engine::Log::Error("ParseValue type:" + std::string(ref_parse::TypeName<T>()) +
                       ", value:" + std::string(trimmed) + ", failed: " + why);
  }
  return result;
}

template <NamedEnum E>
E RefBase::GetEnum(const std::string& key) const {
  if (RowFailed()) return E{};
  const std::string* cell = Cell(key);
  if (!cell) {
    LogCellError(key, "");
    FailRow("the enum column \"" + key + "\" is missing");
    return E{};
  }
  if (cell->empty()) return E{};
  if (std::optional<E> value = EnumFromText<E>(*cell)) return *value;
  engine::Log::Error("字段名" + key + ":填写错误 " + std::string(EnumTraits<E>::typeName) + "枚举不存在" +
                     *cell + "这个值, 将返回一个默认值");
  return E{};
}

template <typename T>
std::vector<T> RefBase::GetList(const std::string& key) const {
  std::vector<T> list;
  if (RowFailed()) return list;
  const std::string* cell = Cell(key);
  if (!cell) {
    LogCellError(key, "");
    return list;
  }
  if (cell->empty()) return list;
  std::string_view rest = *cell;
  while (true) {
    const std::size_t cut = rest.find(';');
    const std::string_view piece = ref_parse::Trim(rest.substr(0, cut));
    std::optional<T> value = ParseValue<T>(piece);
    if (!value) {
      LogCellError(key, *cell);
      FailRow("the list column \"" + key + "\" holds an element that does not convert");
      return {};
    }
    list.push_back(std::move(*value));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return list;
}

template <typename T>
std::vector<T> RefBase::GetList(std::string_view orgi, char separator) const {
  std::vector<T> list;
  if (orgi.empty()) return list;
  while (true) {
    const std::size_t cut = orgi.find(separator);
    if (std::optional<T> value = ParseValue<T>(ref_parse::Trim(orgi.substr(0, cut))))
      list.push_back(std::move(*value));
    if (cut == std::string_view::npos) break;
    orgi.remove_prefix(cut + 1);
  }
  return list;
}
