/*
 * Formats log entries and passes them to the installed sink, or to standard error when there is
 * none. The one Log holds an atomic filter level, read without the lock, and a mutex that guards
 * the sink and keeps entries from mixing.
 */
#include "platform/log.h"

#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/clock.h"
#include "platform/internal/immortal.h"

namespace zq::platform {
namespace {

// Room for the longest entry, a dump of a whole parameter record or face feature.
constexpr size_t kMaxEntryBytes = 8192;

struct Log {
  std::atomic<int> filter_level{X_LOG_DETAIL};
  std::mutex mutex;
  LogSink sink;
};

void WriteToStandardError(int severity, const char* function, int line, std::string_view text) {
  const char letter = severity <= X_LOG_ERROR ? 'E' : severity <= X_LOG_INFO ? 'I' : 'D';
  const uint64_t now_ms = osal::get_tickcount64();
  // The format below ends the line itself, so an entry's own newline would leave a blank one.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::fprintf(stderr, "%" PRIu64 ".%03" PRIu64 " %c %s:%d %.*s\n", now_ms / 1000, now_ms % 1000,
               letter, function, line, static_cast<int>(text.size()), text.data());
}

}  // namespace

void SetLogSink(LogSink sink) {
  Log& log = Immortal<Log>();
  const std::lock_guard lock(log.mutex);
  log.sink = std::move(sink);
}

}  // namespace zq::platform

using zq::platform::Immortal;
using zq::platform::Log;

void x_log_entry(int severity, const char* function, int line, const char* format, ...) {
  Log& log = Immortal<Log>();
  // Tested first, so a dropped entry costs neither formatting nor the lock.
  if (severity > log.filter_level) return;

  char text[zq::platform::kMaxEntryBytes] = "";
  va_list arguments;
  va_start(arguments, format);
  // Cuts a longer entry to 8191 characters and the closing zero.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);

  // Held while the sink runs, so a sink must not log or call SetLogSink: it would wait for itself.
  const std::lock_guard lock(log.mutex);
  if (log.sink) {
    log.sink(severity, function, text);
  } else {
    zq::platform::WriteToStandardError(severity, function, line, text);
  }
}

void x_log_set_filter_level(int severity) { Immortal<Log>().filter_level = severity; }
