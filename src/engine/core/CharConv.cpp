/*
 * Converts floating-point numbers to and from text, through the standard library where it offers
 * this and otherwise through charconv_fallback, which is compiled either way. The fallback's
 * reading path has ScanNumber find where the number ends, then passes just that piece to the C
 * library. Its writing path prints with growing precision until the text reads back as the same
 * value, then picks the shorter notation. Both paths hold a ClassicLocale around their C library
 * calls, so the decimal point is a dot whatever the locale.
 */
#include "engine/core/CharConv.h"

#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine {

#if defined(__cpp_lib_to_chars)

std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format) {
  return std::from_chars(first, last, value, format);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value,
                                 std::chars_format format) {
  return std::from_chars(first, last, value, format);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision) {
  return std::to_chars(first, last, value, format, precision);
}

#else

std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format) {
  // The namespace must be spelled out, or this would call itself.
  return charconv_fallback::FromChars(first, last, value, format);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value,
                                 std::chars_format format) {
  return charconv_fallback::FromChars(first, last, value, format);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
  return charconv_fallback::ToChars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
  return charconv_fallback::ToChars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision) {
  return charconv_fallback::ToChars(first, last, value, format, precision);
}

#endif

namespace charconv_fallback {
namespace {

// The C library reads and writes numbers in the current locale; these always mean the "C" one.
class ClassicLocale {
 public:
  // uselocale changes the calling thread's locale only and returns the one it replaces, which the
  // destructor puts back.
  ClassicLocale() : previous_(uselocale(Classic())) {}
  ~ClassicLocale() { uselocale(previous_); }
  ClassicLocale(const ClassicLocale&) = delete;
  ClassicLocale& operator=(const ClassicLocale&) = delete;

 private:
  static locale_t Classic() {
    // Created on first use and kept for the life of the process, so conversions do not build a
    // locale each time.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic;
  }
  locale_t previous_;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `word` must be in lower case, because only the text is lowered before comparing.
bool StartsWithNoCase(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p) {
    if (p == last || Lower(*p) != *word) return false;
  }
  return true;
}

struct Scan {
  const char* end = nullptr;
  bool special = false;  // inf or nan
  bool nonzero = false;  // a digit of the number other than 0
};

// The longest start of [first, last) that is a number in `format`: an optional minus, then inf,
// infinity, nan, nan(chars), or digits with an optional point and, unless fixed, an exponent
// (required when scientific).
std::optional<Scan> ScanNumber(const char* first, const char* last, std::chars_format format) {
  const char* p = first;
  // A leading plus is not skipped, so "+1" matches nothing and is refused.
  if (p != last && *p == '-') ++p;
  if (StartsWithNoCase(p, last, "inf")) {
    p += 3;
    if (StartsWithNoCase(p, last, "inity")) p += 5;
    return Scan{p, true, false};
  }
  if (StartsWithNoCase(p, last, "nan")) {
    p += 3;
    // The bracketed part counts only when it is closed: "nan(ab)" is taken whole, while "nan(ab"
    // ends after "nan".
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    return Scan{p, true, false};
  }
  Scan scan;
  bool digits = false;
  for (; p != last && IsDigit(*p); ++p) {
    digits = true;
    scan.nonzero = scan.nonzero || *p != '0';
  }
  // Digits on either side of the point are enough: "5." and ".5" are numbers, "." alone is not.
  if (p != last && *p == '.') {
    const char* q = p + 1;
    for (; q != last && IsDigit(*q); ++q) {
      digits = true;
      scan.nonzero = scan.nonzero || *q != '0';
    }
    if (digits) p = q;
  }
  if (!digits) return std::nullopt;
  bool exponent = false;
  // The exponent is taken only if a digit follows. In general format "1e+" is therefore the number
  // 1, ending before the "e"; in scientific format it is no number.
  if (format != std::chars_format::fixed && p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && IsDigit(*q)) {
      while (q != last && IsDigit(*q)) ++q;
      p = q;
      exponent = true;
    }
  }
  if (format == std::chars_format::scientific && !exponent) return std::nullopt;
  scan.end = p;
  return scan;
}

template <typename T>
T ReadC(const char* text) {
  ClassicLocale classic;
  if constexpr (std::is_same_v<T, float>) {
    return std::strtof(text, nullptr);
  } else {
    return std::strtod(text, nullptr);
  }
}

template <typename T>
std::from_chars_result Parse(const char* first, const char* last, T& value, std::chars_format format) {
  if (format != std::chars_format::general && format != std::chars_format::fixed &&
      format != std::chars_format::scientific) {
    return {first, std::errc::invalid_argument};
  }
  const std::optional<Scan> scan = ScanNumber(first, last, format);
  if (!scan) return {first, std::errc::invalid_argument};
  // The input need not end in a null, which the C functions need. The copy also keeps them from
  // reading more than was scanned: of "0x10" they see just "0".
  const std::string text(first, scan->end);
  T read = ReadC<T>(text.c_str());
  // Not every C library keeps the sign of a NaN it reads.
  if (scan->special) read = std::copysign(read, *first == '-' ? T(-1) : T(1));
  // Too large or too small to be told from infinity or zero: out of range, the value untouched.
  if (!scan->special && (std::isinf(read) || (read == 0 && scan->nonzero))) {
    // A zero that was written as zero, such as "0e5", is not an error, whereas "1e-400" is. The
    // end still points past the number, so the caller can skip it.
    return {scan->end, std::errc::result_out_of_range};
  }
  value = read;
  return {scan->end, std::errc()};
}

// Writes no terminating null, and writes nothing at all when the text does not fit.
std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (text.size() > static_cast<std::size_t>(last - first)) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

template <typename... Args>
std::string PrintC(const char* format, Args... args) {
  ClassicLocale classic;
  // The first call only measures. The buffer then gets one extra byte for the null that snprintf
  // writes, and it is cut off again afterwards.
  const int size = std::snprintf(nullptr, 0, format, args...);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

// d.ddd times ten to the exponent; digits without trailing zeros.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// "1.500e+02" becomes digits "15" and exponent 2. At least one digit is kept, which ToScientific
// depends on when it reads the first.
Decimal FromScientific(const std::string& text) {
  Decimal d;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (IsDigit(text[i])) d.digits += text[i];
  }
  d.exponent = i + 1 < text.size() ? std::atoi(text.c_str() + i + 1) : 0;
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

std::string ToScientific(const Decimal& d) {
  std::string text(1, d.digits[0]);
  if (d.digits.size() > 1) text += "." + d.digits.substr(1);
  const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
  text += d.exponent < 0 ? "e-" : "e+";
  // Exponents have at least two digits, as printf writes them: "1.5e+02".
  if (magnitude < 10) text += '0';
  return text + std::to_string(magnitude);
}

// The decimal `step` (+1 or -1) units of its last digit away, with as many digits.
std::optional<Decimal> Neighbour(Decimal d, std::size_t width, int step) {
  // Restores the trailing zeros FromScientific removed, so that a step is one unit at this width:
  // "1" at width 3 becomes "100", and one step up gives "101".
  d.digits.resize(width, '0');
  int i = static_cast<int>(width) - 1;
  if (step > 0) {
    // A carry out of the front raises the exponent: 999 becomes "1000" with exponent 3, which the
    // trimming below reduces to "1".
    for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    } else {
      ++d.digits[i];
    }
  } else {
    for (; i >= 0 && d.digits[i] == '0'; --i) d.digits[i] = '9';
    if (i < 0) return std::nullopt;
    --d.digits[i];
    // The borrow used up the leading digit, so the result belongs to the next power of ten down:
    // at width 3, 100 becomes "999" with exponent 1, that is 99.9. With a single digit, nothing
    // but zero would be left.
    if (d.digits[0] == '0') {
      if (width == 1) return std::nullopt;
      d.digits.assign(width, '9');
      --d.exponent;
    }
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The fewest significant digits that read back as `value` (finite, positive); of several, the
// closest to it.
template <typename T>
Decimal Shortest(T value) {
  // 9 digits for float and 17 for double, enough for any value to read back exactly, so the loop
  // finds its answer by the last width.
  constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
  Decimal best;
  for (int width = 1; width <= kMaxDigits; ++width) {
    const std::string text = PrintC("%.*e", width - 1, static_cast<double>(value));
    best = FromScientific(text);
    // Read back as T, not as double: 0.1f is already matched by "1e-01", although the double
    // nearest to that text is a different number.
    const T read = ReadC<T>(text.c_str());
    if (read == value) return best;
    // The closest decimal of this width missed; where the gaps below and above the value differ
    // (at a power of two) the one on the value's other side may still read back.
    if (std::optional<Decimal> other =
            Neighbour(best, static_cast<std::size_t>(width), read < value ? 1 : -1)) {
      if (ReadC<T>(ToScientific(*other).c_str()) == value) return *other;
    }
  }
  return best;
}

template <typename T>
std::string ShortestText(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return std::signbit(value) ? "-inf" : "inf";
  // The sign comes from signbit because a comparison cannot tell -0.0 from 0.0; negative zero is
  // written "-0".
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0";
  const Decimal d = Shortest(std::fabs(value));
  const int count = static_cast<int>(d.digits.size());
  std::string fixed;
  // For 1500 the digits are "15" and the exponent 3, so there is no fraction to place a point
  // before.
  if (d.exponent >= count - 1) {
    // A whole number: written out exactly.
    fixed = PrintC("%.0f", static_cast<double>(std::fabs(value)));
  } else if (d.exponent >= 0) {
    // 12.5 has digits "125" and exponent 1, so the point goes after two digits.
    fixed = d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
  } else {
    // 0.00125 has digits "125" and exponent -3, so two zeros follow the point.
    fixed = "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  }
  const std::string scientific = ToScientific(d);
  // A tie goes to the fixed form: 0.001 stays "0.001", as long as "1e-03", while 0.0001 becomes
  // "1e-04" and 100000 becomes "1e+05".
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format) {
  return Parse(first, last, value, format);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value,
                                 std::chars_format format) {
  return Parse(first, last, value, format);
}

std::to_chars_result ToChars(char* first, char* last, double value) {
  return Put(first, last, ShortestText(value));
}

// The value must stay a float up to ShortestText: widened to double, 0.1f would need many more
// digits to read back.
std::to_chars_result ToChars(char* first, char* last, float value) {
  return Put(first, last, ShortestText(value));
}

std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision) {
  const char* spec = format == std::chars_format::fixed        ? "%.*f"
                     : format == std::chars_format::scientific ? "%.*e"
                     : format == std::chars_format::general    ? "%.*g"
                                                               : nullptr;
  // Formats without a matching printf conversion here, such as hex, are refused before anything is
  // written.
  if (!spec) return {first, std::errc::invalid_argument};
  return Put(first, last, PrintC(spec, precision, value));
}

}  // namespace charconv_fallback

}  // namespace engine
