#include "src/common/print.h"

#include <atomic>

namespace qm {
namespace {

std::atomic<bool> g_bPrintf{false};

}  // namespace

void SetPrintf(bool on) { g_bPrintf = on; }

bool GetPrintf() { return g_bPrintf; }

}  // namespace qm
