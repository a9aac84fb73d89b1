// The number text the WebAssembly build uses in place of the standard library's floating-point
// from_chars/to_chars, checked against the standard library itself: same text out, same values,
// same errors and stopping points in.

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/CharConv.h"

namespace {

namespace fallback = engine::charconv_fallback;

// Comparing bits tells -0 from 0, which == does not. Copying with memcpy reads the representation
// without breaking the aliasing rules, and a float's 32 bits are widened so both types share one
// result type.
template <typename T>
std::uint64_t Bits(T value) {
  if constexpr (sizeof(T) == 4) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  } else {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }
}

template <typename T>
T FromBits(std::uint64_t bits) {
  T value;
  // For a float only the low 32 bits are used; the upper half of a random number is dropped.
  if constexpr (sizeof(T) == 4) {
    const auto narrow = static_cast<std::uint32_t>(bits);
    std::memcpy(&value, &narrow, sizeof value);
  } else {
    std::memcpy(&value, &bits, sizeof value);
  }
  return value;
}

// Values where shortest text is easy to get wrong: zeros, the ends of the range, subnormals,
// powers of two (uneven gaps), powers of ten, integers beyond 2^53, the save's 15-digit edge.
template <typename T>
std::vector<T> EdgeValues() {
  using L = std::numeric_limits<T>;
  std::vector<T> values = {T(0),
                           -T(0),
                           L::min(),
                           L::max(),
                           L::lowest(),
                           L::denorm_min(),
                           L::epsilon(),
                           T(0.1),
                           T(1) / T(3),
                           T(2) / T(3),
                           T(1e21),
                           T(1e22),
                           T(123456789.125),
                           T(9007199254740993.0),
                           T(123456789012345677877.0),
                           T(1e-5),
                           T(0.0001),
                           T(5e-324),
                           T(1e15),
                           T(1e16),
                           T(1e17),
                           T(123456789.123),
                           T(0.3),
                           T(100),
                           T(1.5)};
  // The first exponent gives the smallest subnormal: for double -1021 - 53 = -1074. The last,
  // 1024, is past the largest power a double holds, so ldexp returns infinity and that joins the
  // values too.
  for (int e = L::min_exponent - L::digits; e <= L::max_exponent; e += 1)
    values.push_back(std::ldexp(T(1), e));
  // Computed as long double and then rounded to T; the range stays within the powers of ten T
  // holds as normal numbers.
  for (int e = L::min_exponent10; e <= L::max_exponent10; ++e) {
    values.push_back(static_cast<T>(std::pow(10.0L, e)));
  }
  std::vector<T> withNeighbours;
  // Each value brings the next one up and the next one towards zero. Adjacent values need
  // different texts, which shows up a digit too few or a wrong rounding. Repeated values do no
  // harm.
  for (T v : values) {
    withNeighbours.push_back(v);
    withNeighbours.push_back(std::nextafter(v, L::infinity()));
    withNeighbours.push_back(std::nextafter(v, T(0)));
  }
  return withNeighbours;
}

template <typename T>
std::vector<T> SampleValues() {
  std::vector<T> values = EdgeValues<T>();
  // A fixed seed gives the same values in each run, so a mismatch can be reproduced.
  std::mt19937_64 random(20261226);
  // Any bit pattern (every exponent alike), and numbers such as a game shows.
  for (int i = 0; i < 20000; ++i) {
    const T v = FromBits<T>(random());
    // Random bits can also form infinities and NaNs. A NaN's payload is not part of its text, so
    // it could not read back to the same bits as the callers demand.
    if (std::isfinite(v)) values.push_back(v);
  }
  std::uniform_real_distribution<double> amount(0, 1e7);
  // Rounding and then dividing by 100 gives amounts from 0 to 100000 with at most two decimals.
  for (int i = 0; i < 5000; ++i) values.push_back(static_cast<T>(std::round(amount(random)) / 100));
  return values;
}

template <typename T>
std::string StandardShortest(T value) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminating zero, so the end comes from the returned pointer.
  return std::string(buf, r.ptr);
}

template <typename T>
std::string FallbackShortest(T value) {
  char buf[128];
  auto r = fallback::ToChars(buf, buf + sizeof buf, value);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// Holds the fallback to two rules for each sample: its text equals the standard library's, and
// reading that text back restores the exact bits, including the sign of -0.
template <typename T>
void ExpectSameShortestText() {
  int mismatches = 0;
  for (T v : SampleValues<T>()) {
    const std::string expected = StandardShortest(v);
    const std::string got = FallbackShortest(v);
    // The counter moves only when the texts differ. The first ten mismatches are printed and later
    // ones just counted, so a broken algorithm does not flood the output.
    if (got != expected && ++mismatches <= 10)
      ADD_FAILURE() << "bits " << std::hex << Bits(v) << ": " << got << " != " << expected;
    // And it reads back as the very same value.
    T back = 0;
    fallback::FromChars(got.data(), got.data() + got.size(), back, std::chars_format::general);
    EXPECT_EQ(Bits(back), Bits(v)) << got;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CharConvTest, ShortestTextOfDoublesIsTheStandardLibrarysText) {
  ExpectSameShortestText<double>();
}

TEST(CharConvTest, ShortestTextOfFloatsIsTheStandardLibrarysText) {
  ExpectSameShortestText<float>();
}

TEST(CharConvTest, TextWithAPrecisionIsTheStandardLibrarysText) {
  const std::vector<double> values = SampleValues<double>();
  struct Case {
    std::chars_format format;
    int precision;
  };
  // General with 15 digits is how the save writes doubles.
  const Case cases[] = {{std::chars_format::general, 15},   {std::chars_format::general, 1},
                        {std::chars_format::general, 17},   {std::chars_format::fixed, 2},
                        {std::chars_format::scientific, 6}, {std::chars_format::fixed, 0}};
  for (const Case& c : cases) {
    int mismatches = 0;
    // Fixed text of a large double runs to 309 digits before the point, so the fixed cases take
    // every seventh value while the other formats take them all.
    for (std::size_t i = 0; i < values.size(); i += (c.format == std::chars_format::fixed ? 7 : 1)) {
      // The longest text here is the lowest double with two decimals: a sign, 309 digits, the
      // point and two more make 313 characters.
      char expected[400];
      char got[400];
      auto e = std::to_chars(expected, expected + sizeof expected, values[i], c.format, c.precision);
      auto g = fallback::ToChars(got, got + sizeof got, values[i], c.format, c.precision);
      ASSERT_EQ(e.ec, std::errc());
      ASSERT_EQ(g.ec, std::errc());
      if (std::string(got, g.ptr) != std::string(expected, e.ptr) && ++mismatches <= 5) {
        ADD_FAILURE() << values[i] << " precision " << c.precision << ": " << std::string(got, g.ptr)
                      << " != " << std::string(expected, e.ptr);
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(CharConvTest, InfinityAndNanAreWrittenAsTheStandardLibraryWritesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double v : {inf, -inf, nan, -nan}) {
    EXPECT_EQ(FallbackShortest(v), StandardShortest(v));
    // Narrowing to float keeps infinity and NaN what they are, so this covers the float overload
    // as well.
    EXPECT_EQ(FallbackShortest(static_cast<float>(v)), StandardShortest(static_cast<float>(v)));
    char expected[32];
    char got[32];
    auto e = std::to_chars(expected, expected + sizeof expected, v, std::chars_format::general, 15);
    auto g = fallback::ToChars(got, got + sizeof got, v, std::chars_format::general, 15);
    EXPECT_EQ(std::string(got, g.ptr), std::string(expected, e.ptr));
  }
}

TEST(CharConvTest, ATooSmallBufferReportsValueTooLargeAsTheStandardLibraryDoes) {
  // None of the values fits in four characters: 123456 needs six, -0.015625 nine and 1e+300 six.
  char buf[4];
  for (double v : {123456.0, -0.015625, 1e300}) {
    auto e = std::to_chars(buf, buf + sizeof buf, v);
    auto g = fallback::ToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(g.ec, std::errc::value_too_large);
    EXPECT_EQ(g.ec, e.ec);
    // On failure the standard returns the end of the buffer and leaves its contents unspecified,
    // so the pointers are compared and the text is not.
    EXPECT_EQ(g.ptr, e.ptr);
    g = fallback::ToChars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    EXPECT_EQ(g.ec, std::errc::value_too_large);
  }
}

// Good, bad and half-good input: the result, where reading stopped and the value (untouched on an
// error) must all be the standard library's.
const char* const kInputs[] = {"0",
                               "-0",
                               "1",
                               "-1",
                               "1.5",
                               "-2.25",
                               "1.",
                               ".5",
                               "-.5",
                               ".",
                               "-",
                               "+1",
                               " 1",
                               "",
                               "e5",
                               "1e5",
                               "1E+5",
                               "1e-5",
                               "1e",
                               "1e+",
                               "1e-",
                               "1e5x",
                               "1.5e-3f",
                               "00012",
                               "0x1A",
                               "0x1p3",
                               "1e400",
                               "-1e400",
                               "1e-400",
                               "4e-320",
                               "1e-45",
                               "1e-46",
                               "3.4028236e38",
                               "1e39",
                               "2.4703282292062328e-324",
                               "2.4703282292062327e-324",
                               "1.7976931348623157e308",
                               "1.7976931348623159e308",
                               "inf",
                               "-inf",
                               "INF",
                               "Infinity",
                               "-infinity",
                               "infx",
                               "infinit",
                               "nan",
                               "NaN",
                               "-nan",
                               "nan(abc_1)",
                               "nan(",
                               "nan()",
                               "nan(a b)",
                               "in",
                               "na",
                               "123456789.123",
                               "0.1000000000000000055511151231257827",
                               "1000000000000000000000000000000000000000000000000000000000000000000000001",
                               "0.000000000000000000000000000000000000000000000000000000000000000000001e69",
                               "12,5",
                               "١",
                               "9007199254740993",
                               "1e+0000000000000000000000000002",
                               "1e-99999999999999999999"};

// Reads each input with the standard library, the fallback and engine::FromChars, and takes the
// standard library's result as the right one. For example, "1e+" in general format is read as 1
// and stops after one character, because the exponent has no digits.
template <typename T>
void ExpectSameReading(std::chars_format format) {
  for (const char* input : kInputs) {
    const char* end = input + std::strlen(input);
    // The starting 7 shows whether a failed read wrote anything: for "1e400" the error is out of
    // range and the value must still be 7.
    T expected = T(7);
    T got = T(7);
    T front = T(7);
    auto e = std::from_chars(input, end, expected, format);
    auto g = fallback::FromChars(input, end, got, format);
    auto f = engine::FromChars(input, end, front, format);
    SCOPED_TRACE(std::string("\"") + input + "\"");
    EXPECT_EQ(g.ec, e.ec);
    // Offsets are compared rather than pointers, so a failure prints the position where reading
    // stopped.
    EXPECT_EQ(g.ptr - input, e.ptr - input);
    EXPECT_EQ(std::isnan(got), std::isnan(expected));
    // NaNs may differ in payload bits, so for them only the sign has to agree; other values must
    // match bit for bit.
    if (std::isnan(expected)) {
      EXPECT_EQ(std::signbit(got), std::signbit(expected));
    } else {
      EXPECT_EQ(Bits(got), Bits(expected)) << got << " != " << expected;
    }
    EXPECT_EQ(f.ec, e.ec);
    EXPECT_EQ(f.ptr, e.ptr);
  }
}

TEST(CharConvTest, ReadingIsTheStandardLibrarysReading) {
  // The format changes what counts as a number: "1e5" stops after the 1 in fixed format, and "1.5"
  // is an error in scientific format, which requires an exponent.
  for (std::chars_format format :
       {std::chars_format::general, std::chars_format::fixed, std::chars_format::scientific}) {
    SCOPED_TRACE(static_cast<int>(format));
    ExpectSameReading<double>(format);
    ExpectSameReading<float>(format);
  }
}

TEST(CharConvTest, TheCFormIsUsedWhateverTheLocale) {
  // Passing null only asks for the current locale. The name is copied because a later setlocale
  // call may overwrite the returned string.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // German writes a decimal comma, so code that followed the locale would produce "1234,5" and
  // stop reading "2.5" at the point. Without that locale installed there is nothing to test.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
  const std::string text = FallbackShortest(1234.5);
  char buf[32];
  auto r = fallback::ToChars(buf, buf + sizeof buf, 0.25, std::chars_format::general, 15);
  const std::string precise(buf, r.ptr);
  double value = 0;
  const char input[] = "2.5";
  fallback::FromChars(input, input + 3, value, std::chars_format::general);
  // The locale belongs to the whole process, so it is restored once the three results are gathered
  // and before they are checked.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(text, "1234.5");
  EXPECT_EQ(precise, "0.25");
  EXPECT_EQ(value, 2.5);
}

}  // namespace
