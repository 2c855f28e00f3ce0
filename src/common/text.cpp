#include "src/common/text.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "src/common/print.h"

namespace qm {
namespace {

locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

// The text behind opening parenthesis number `index`, or null.
const char* FindPair(const char* text, int index) {
  for (int seen = 0; (text = std::strchr(text, '(')) != nullptr; ++seen) {
    ++text;
    if (seen == index) return text;
    if (*text != '\0') ++text;  // "((" opens one pair, not two.
  }
  return nullptr;
}

}  // namespace

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

int getHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int myatoi(const char* text) {
  if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return MyStrToInt(text);
  uint32_t value = 0;
  for (text += 2; getHexValue(*text) >= 0; ++text) {
    value = value * 16 + static_cast<uint32_t>(getHexValue(*text));
  }
  return static_cast<int>(value);
}

int MyStrToInt(const char* text) {
  return static_cast<int>(std::clamp<int64_t>(strtoll_l(text, nullptr, 10, CLocale()),
                                              std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

double MyStrToFloat(const char* text) { return strtod_l(text, nullptr, CLocale()); }

bool TrueFalse2bool(const char* text) { return std::strncmp(text, "true", 4) == 0; }

int StrExtractPoint(const char* text, int index, _QM_FLOAT_POINT* out) {
  if (text == nullptr || out == nullptr) {
    QM_PRINT("Invalid Paramter!\n");
    return -1;
  }
  const char* pair = FindPair(text, index);
  const char* comma = pair == nullptr ? nullptr : std::strchr(pair, ',');
  if (comma != nullptr && std::strchr(comma, ')') != nullptr) {
    *out = {static_cast<float>(MyStrToFloat(pair)), static_cast<float>(MyStrToFloat(comma + 1))};
  }
  return 0;
}

int CopyText(std::string_view text, char* out, size_t size) {
  if (size == 0) return 0;
  const size_t length = text.copy(out, size - 1);
  out[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace qm
