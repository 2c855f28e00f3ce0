#pragma once

#include <exception>

#include "src/common/print.h"

namespace qm {

/// Runs `work`, which returns a result code. An exception must not reach the host's C code or end
/// a thread, so it is printed and becomes -1.
template <typename Work>
int NoThrow(const char* name, Work work) noexcept {
  try {
    return work();
  } catch (const std::exception& error) {
    QM_PRINT("%s failed: %s\n", name, error.what());
  } catch (...) {  // A host's callback may throw anything.
    QM_PRINT("%s failed\n", name);
  }
  return -1;
}

}  // namespace qm
