// Reading the texts of configuration files. Nothing here depends on the host's locale.
#pragma once

#include <cstddef>
#include <string_view>

#include "src/common/geometry_types.h"

namespace qm {

/// Control characters count as blanks; bytes above 127 are text.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
[[nodiscard]] std::string_view SkipBlanks(std::string_view text);

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
[[nodiscard]] bool EqualIgnoringCase(std::string_view a, std::string_view b);

/// 0 to 15 for a hexadecimal digit of either case, else -1.
[[nodiscard]] int getHexValue(char c);

/// Hexadecimal after "0x" or "0X" (wrapping at 32 bits), else decimal. 0 for anything else.
[[nodiscard]] int myatoi(const char* text);

/// The leading decimal integer, saturated; 0 without one.
[[nodiscard]] int MyStrToInt(const char* text);

/// The leading real number, as `strtod` reads it in the C locale; 0 without one.
[[nodiscard]] double MyStrToFloat(const char* text);

/// True when the text begins with "true".
[[nodiscard]] bool TrueFalse2bool(const char* text);

/// Reads pair number `index` of a list like "(1,2)(3.5,4)". Without such a pair `out` is left
/// alone. -1 for a null argument, else 0.
int StrExtractPoint(const char* text, int index, _QM_FLOAT_POINT* out);

/// Copies as much of `text` as fits into `size` bytes, terminated. Returns the length copied.
int CopyText(std::string_view text, char* out, size_t size);

/// The text in a fixed-size field that may lack its terminator.
template <size_t N>
[[nodiscard]] std::string_view FieldText(const char (&field)[N]) {
  const std::string_view whole(field, N);
  return whole.substr(0, whole.find('\0'));
}

}  // namespace qm
