/*
 * Converts the text cells of one table row into typed values for a record. LoadByLine points the
 * shared lineValue at the row, the readers fetch cells through it, and a rejected row leaves its
 * reason in the shared rowFailure, which LoadGenericLineBySelf checks before it stores the record.
 * Both are static, so only one record can load at a time, and a record class must have the base
 * LoadByLine run before it reads cells.
 */
#include "game/tables/RefBase.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <typeinfo>

#include "engine/core/CharConv.h"

namespace ref_parse {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

template <typename N>
std::optional<N> Integer(std::string_view text, std::string* why) {
  text = Trim(text);
  // from_chars accepts a leading minus but not a plus, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  N value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (why) *why = "the number is out of range";
    return std::nullopt;
  }
  // The whole text has to be consumed: "12.5" stops at the dot and is refused rather than read as
  // 12.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    if (why) *why = "not a whole number";
    return std::nullopt;
  }
  return value;
}

template <typename N>
std::optional<N> Real(std::string_view text, std::string* why) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  N value{};
  auto [end, ec] =
      engine::FromChars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (why) *why = "the number is out of range";
    return std::nullopt;
  }
  // The finite check keeps infinities and NaN out of the records, even if the conversion accepts
  // them.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value)) {
    if (why) *why = "not a number";
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int> Int(std::string_view text, std::string* why) {
  return Integer<int>(text, why);
}
std::optional<long long> Long(std::string_view text, std::string* why) {
  return Integer<long long>(text, why);
}
std::optional<float> Float(std::string_view text, std::string* why) {
  return Real<float>(text, why);
}
std::optional<double> Double(std::string_view text, std::string* why) {
  return Real<double>(text, why);
}

// Only the two words count, in any letter case; "1", "0" and empty text are refused.
std::optional<bool> Bool(std::string_view text, std::string* why) {
  text = Trim(text);
  if (enum_text_detail::SameIgnoringCase(text, "true")) return true;
  if (enum_text_detail::SameIgnoringCase(text, "false")) return false;
  if (why) *why = "neither true nor false";
  return std::nullopt;
}

}  // namespace ref_parse

void RefBase::LoadByLine(const RowMap& _value, int _line) {
  // Only the address is kept, so the row must stay alive while cells are read; the loader resets
  // the pointer to null afterwards.
  lineValue = &_value;
  line = _line;
}

// The result points into the current row and is also null when no row is set.
const std::string* RefBase::Cell(const std::string& key) const {
  if (!lineValue) return nullptr;
  auto found = lineValue->find(key);
  return found == lineValue->end() ? nullptr : &found->second;
}

void RefBase::LogCellError(const std::string& key, std::string_view cell) const {
  engine::Log::Error("表\"" + FullName() + "\"：第" + std::to_string(line) + "行第" + key +
                     "列数据填写错误: " + std::string(cell));
}

void RefBase::FailRow(std::string failure) const {
  // The first failure is kept as the cause. The text must not be empty, because RowFailed takes an
  // empty string to mean no failure.
  if (rowFailure.empty()) rowFailure = std::move(failure);
}

std::string RefBase::FullName() const {
  // RefBase has virtual methods, so typeid gives the derived record class, not RefBase.
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free; if it fails, the mangled
  // name is returned.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? demangled.get() : mangled;
}

// A missing column is logged, while text that does not convert gives 0 without a log; neither
// fails the row. GetFloat and GetDouble work the same way.
int RefBase::GetInt(const std::string& key) const {
  if (RowFailed()) return 0;
  const std::string* cell = Cell(key);
  if (!cell) {
    LogCellError(key, "");
    return 0;
  }
  return ref_parse::Int(*cell).value_or(0);
}

float RefBase::GetFloat(const std::string& key) const {
  if (RowFailed()) return 0.0f;
  const std::string* cell = Cell(key);
  if (!cell) {
    LogCellError(key, "");
    return 0.0f;
  }
  return ref_parse::Float(*cell).value_or(0.0f);
}

double RefBase::GetDouble(const std::string& key) const {
  if (RowFailed()) return 0.0;
  const std::string* cell = Cell(key);
  if (!cell) {
    LogCellError(key, "");
    return 0.0;
  }
  return ref_parse::Double(*cell).value_or(0.0);
}

double RefBase::GetPrice(const std::string& key) const {
  if (RowFailed()) return 0.0;
  const std::string* cell = Cell(key);
  if (!cell) {
    LogCellError(key, "");
    return 0.0;
  }
  if (cell->empty()) return 0.0;
  const std::optional<double> value = ref_parse::Double(*cell);
  // "-5" or "abc" is logged and gives 0, while "-0" passes because it is not below 0.
  if (!value || *value < 0.0) {
    LogCellError(key, *cell);
    return 0.0;
  }
  return *value + 0.0;  // a written "-0" is a plain 0
}

float RefBase::GetDivisor(const std::string& key, float fallback) const {
  if (RowFailed()) return fallback;
  const std::string* cell = Cell(key);
  const std::optional<float> value = cell ? ref_parse::Float(*cell) : std::nullopt;
  // A missing column, unreadable text, 0 and negatives all end here. The fallback is returned
  // unchecked, so the caller must pass one above 0.
  if (!value || !(*value > 0.0f)) {
    LogCellError(key, cell ? *cell : std::string());
    return fallback;
  }
  return *value;
}

bool RefBase::GetBool(const std::string& key) const {
  if (RowFailed()) return false;
  const std::string* cell = Cell(key);
  if (!cell) {
    LogCellError(key, "");
    return false;
  }
  // An empty cell is a plain false without a log; this must precede Bool, which refuses empty
  // text.
  if (cell->empty()) return false;
  if (std::optional<bool> value = ref_parse::Bool(*cell)) return *value;
  LogCellError(key, *cell);
  return false;
}

std::string RefBase::GetString(const std::string& key) const {
  if (RowFailed()) return {};
  const std::string* cell = Cell(key);
  if (!cell) {
    LogCellError(key, "");
    return {};
  }
  // Returns a copy, so the record's text outlives the row.
  return *cell;
}
