// Editing and decoding of byte texts. Letter case is that of ASCII, whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace qm {

/// An owned text. Positions and counts beyond its end are cut to fit.
class CString {
 public:
  CString() = default;
  explicit CString(std::string_view text) : text_(text) {}

  [[nodiscard]] const char* c_str() const { return text_.c_str(); }
  /// Discards the text and lends room for `length` characters, to be written as a C string.
  char* GetBuffer(size_t length);

  [[nodiscard]] bool operator==(std::string_view other) const { return view() == other; }
  [[nodiscard]] bool IgnoreCaseCompare(std::string_view other) const;
  [[nodiscard]] CString operator+(std::string_view other) const;
  /// 0 beyond the end.
  [[nodiscard]] char operator[](size_t index) const;
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)

  /// -1 when absent.
  [[nodiscard]] int Find(char c) const { return static_cast<int>(view().find(c)); }
  [[nodiscard]] int ReverseFind(char c) const { return static_cast<int>(view().rfind(c)); }

  [[nodiscard]] CString Left(size_t count) const { return Mid(0, count); }
  [[nodiscard]] CString Right(size_t count) const;
  [[nodiscard]] CString Mid(size_t first, size_t count = std::string_view::npos) const;

  void MakeLower();
  void MakeUpper();
  void MakeReverse();
  // These remove spaces only.
  void TrimLeft();
  void TrimRight();
  void AllTrim();

  // As printf; the result is cut at 2,048 characters more than the format has.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  // Up to the first NUL, which a buffer's user may have placed anywhere.
  [[nodiscard]] std::string_view view() const { return text_.c_str(); }

  std::string text_;
};

/// Removes leading and trailing spaces in place.
char* alltrim(char* text);

/// The next token between spaces from `*position`, which moves behind it. Empty at the end.
std::string_view ParseStr(std::string_view text, size_t* position);
[[nodiscard]] std::string substr(std::string_view text, size_t first, size_t count);

/// Decodes "%41" and "+" in place.
void decodeHttpCode(char* text);

/// Splits "anything/host:port"; the host is cut to 20 characters. 0, and port 0, without a colon.
int parseAddress(std::string_view text, std::string* host, int* port);

/// Reads a length byte and that many characters, terminated, into 256 bytes. Returns how many.
int ReadFileStr(std::FILE* file, char* out);

// Packed decimal digits, the most significant first.

/// Of 1 or 2 bytes; any other size gives 1.
[[nodiscard]] int BCDToInt(const uint8_t* bcd, int bytes);
/// Of 1, 2 or 4 bytes. True when the value does not fit.
bool IntToBCD(uint8_t* bcd, int value, int bytes);

}  // namespace qm
