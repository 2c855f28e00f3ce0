// The algorithm layer's diagnostics. They go to standard output, from any thread.
#pragma once

#include <cstdio>

#include "src/numeric/print.h"

namespace qm {

/// The debug-print switch. Off at load.
void SetPrintf(bool on);
[[nodiscard]] bool GetPrintf();

}  // namespace qm

/// Always printed: start-up, stop and refusal texts.
#define QM_PRINT(...) ::qm::detail::Print(stdout, __VA_ARGS__)

/// Printed only while the debug-print switch is on: per-frame diagnostics.
#define QM_DEBUG(...)                             \
  do {                                            \
    if (::qm::GetPrintf()) QM_PRINT(__VA_ARGS__); \
  } while (false)

/// Always printed, behind a severity word and a source tag. `module` and `format` are literals:
/// QM_INFO("src/QmCommon", "len %d\n", n) gives "INFO [FILE:src/QmCommon FUNC:f LINE:7 ] len 3".
#define QM_INFO(module, format, ...) QM_INFO_AT(module, __func__, __LINE__, format, ##__VA_ARGS__)
#define QM_ERR(module, format, ...) \
  QM_TAGGED("ERR", module, __func__, __LINE__, format, ##__VA_ARGS__)
/// QM_INFO with a tag of the caller's choosing, for lines that log readers find by a fixed tag.
#define QM_INFO_AT(module, function, line, format, ...) \
  QM_TAGGED("INFO", module, function, line, format, ##__VA_ARGS__)
#define QM_TAGGED(severity, module, function, line, format, ...) \
  QM_PRINT(severity " [FILE:" module " FUNC:%s LINE:%d ] " format, function, line, ##__VA_ARGS__)
