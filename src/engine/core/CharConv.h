#pragma once
// Floating-point numbers to and from text in the "C" form, with the contract of std::from_chars and
// std::to_chars. Where the standard library has the floating-point overloads these are they; the
// WebAssembly build's library has only the integer ones, and there a stand-in over the C library
// gives the same text and the same results.

#include <charconv>

namespace engine {

std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format = std::chars_format::general);
std::from_chars_result FromChars(const char* first, const char* last, float& value,
                                 std::chars_format format = std::chars_format::general);

// The shortest text that reads back as the same value.
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
// As printf's %e, %f or %g with that precision.
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision);

// The stand-in itself, built everywhere so that it can be checked against the standard library.
// It knows the general, fixed and scientific formats (not hex).
namespace charconv_fallback {

std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format);
std::from_chars_result FromChars(const char* first, const char* last, float& value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision);

}  // namespace charconv_fallback

}  // namespace engine
