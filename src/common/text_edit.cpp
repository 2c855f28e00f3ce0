#include "src/common/text_edit.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "src/common/text.h"

namespace qm {
namespace {

std::string Formatted(const char* format, va_list arguments) {
  constexpr size_t kRoomForValues = 2048;
  std::string text(std::strlen(format) + kRoomForValues, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace

char* CString::GetBuffer(size_t length) { return text_.assign(length, '\0').data(); }

bool CString::IgnoreCaseCompare(std::string_view other) const {
  return EqualIgnoringCase(view(), other);
}

CString CString::operator+(std::string_view other) const {
  return CString(std::string(view()).append(other));
}

char CString::operator[](size_t index) const { return index < view().size() ? text_[index] : '\0'; }

CString CString::Right(size_t count) const {
  return Mid(view().size() - std::min(count, view().size()));
}

CString CString::Mid(size_t first, size_t count) const {
  return CString(substr(view(), first, count));
}

void CString::MakeLower() { std::transform(text_.begin(), text_.end(), text_.begin(), AsciiLower); }

void CString::MakeUpper() {
  for (char& c : text_) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void CString::MakeReverse() { std::reverse(text_.data(), text_.data() + view().size()); }

void CString::TrimLeft() { text_.erase(0, view().find_first_not_of(' ')); }

void CString::TrimRight() { text_.resize(view().find_last_not_of(' ') + 1); }

void CString::AllTrim() {
  TrimLeft();
  TrimRight();
}

void CString::Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  text_ = Formatted(format, arguments);
  va_end(arguments);
}

void CString::Append(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  *this = *this + Formatted(format, arguments);
  va_end(arguments);
}

char* alltrim(char* text) {
  CString trimmed(text);
  trimmed.AllTrim();
  CopyText(trimmed, text, std::strlen(text) + 1);
  return text;
}

std::string_view ParseStr(std::string_view text, size_t* position) {
  const size_t first = std::min(text.find_first_not_of(' ', *position), text.size());
  *position = std::min(text.find(' ', first), text.size());
  return text.substr(first, *position - first);
}

std::string substr(std::string_view text, size_t first, size_t count) {
  return std::string(text.substr(std::min(first, text.size()), count));
}

void decodeHttpCode(char* text) {
  for (const char* in = text; *in != '\0'; ++in, ++text) {
    if (in[0] == '%' && getHexValue(in[1]) >= 0 && getHexValue(in[2]) >= 0) {
      *text = static_cast<char>(getHexValue(in[1]) * 16 + getHexValue(in[2]));
      in += 2;
    } else {
      *text = *in == '+' ? ' ' : *in;
    }
  }
  *text = '\0';
}

int parseAddress(std::string_view text, std::string* host, int* port) {
  constexpr size_t kMaxHostLength = 20;
  text.remove_prefix(text.find('/') + 1);
  const size_t colon = text.find(':');
  const bool has_port = colon != std::string_view::npos;
  *host = text.substr(0, std::min(colon, kMaxHostLength));
  *port = has_port ? MyStrToInt(std::string(text.substr(colon + 1)).c_str()) : 0;
  return has_port;
}

int ReadFileStr(std::FILE* file, char* out) {
  const int length = std::fgetc(file);
  const size_t count = length == EOF ? 0 : std::fread(out, 1, static_cast<size_t>(length), file);
  out[count] = '\0';
  return static_cast<int>(count);
}

int BCDToInt(const uint8_t* bcd, int bytes) {
  if (bytes != 1 && bytes != 2) return 1;
  int value = 0;
  for (int i = 0; i < bytes; ++i) value = value * 100 + (bcd[i] >> 4) * 10 + (bcd[i] & 0xF);
  return value;
}

bool IntToBCD(uint8_t* bcd, int value, int bytes) {
  if (value < 0 || (bytes != 1 && bytes != 2 && bytes != 4)) return true;
  for (int i = bytes - 1; i >= 0; --i, value /= 100) {
    bcd[i] = static_cast<uint8_t>((value / 10 % 10) << 4 | value % 10);
  }
  return value != 0;
}

}  // namespace qm
