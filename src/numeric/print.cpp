/*
 * Formats text under a C locale that is installed for the calling thread only and put back on
 * return, so other threads keep theirs.
 */
#include "src/numeric/print.h"

#include <clocale>
#include <cstdarg>

namespace qm::detail {
namespace {

/// Puts the calling thread into the C locale for as long as it lives.
class CLocaleScope {
 public:
  CLocaleScope() {
    // Created once, on first use, and shared by all later scopes, so it is not freed.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    previous_ = uselocale(c_locale);
  }
  ~CLocaleScope() { uselocale(previous_); }
  // A copy would restore the previous locale a second time.
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

void Print(FILE* stream, const char* format, ...) {
  // Must outlive the formatting call: it is what makes the decimal separator a point.
  const CLocaleScope scope;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stream, format, arguments);
  va_end(arguments);
}

void PrintTo(char* text, size_t size, const char* format, ...) {
  const CLocaleScope scope;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, size, format, arguments);
  va_end(arguments);
}

}  // namespace qm::detail
