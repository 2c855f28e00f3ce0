#include "src/numeric/print.h"

#include <clocale>
#include <cstdarg>

namespace qm::detail {

void Print(FILE* stream, const char* format, ...) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const locale_t thread_locale = uselocale(c_locale);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stream, format, arguments);
  va_end(arguments);
  uselocale(thread_locale);
}

}  // namespace qm::detail
