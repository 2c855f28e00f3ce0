// The service's log. Any thread. C++ only.

#pragma once

#include <functional>
#include <string_view>

#include "adas/export.h"

enum { X_LOG_ERROR = 300, X_LOG_INFO = 400, X_LOG_DETAIL = 600 };

extern "C" {
ADAS_API void x_log_entry(int severity, const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
/// Entries with a higher severity number are dropped.
ADAS_API void x_log_set_filter_level(int severity);
}

#define ZQ_LOG(severity, ...) x_log_entry(severity, __func__, __LINE__, __VA_ARGS__)
#define ZQ_LOG_ERROR(...) ZQ_LOG(X_LOG_ERROR, __VA_ARGS__)
#define ZQ_LOG_INFO(...) ZQ_LOG(X_LOG_INFO, __VA_ARGS__)
#define ZQ_LOG_DETAIL(...) ZQ_LOG(X_LOG_DETAIL, __VA_ARGS__)

namespace zq::platform {

using LogSink = std::function<void(int severity, std::string_view function, std::string_view text)>;

/// Sends entries to `sink`, one at a time, in place of standard error. Null restores that.
ADAS_API void SetLogSink(LogSink sink);

}  // namespace zq::platform
