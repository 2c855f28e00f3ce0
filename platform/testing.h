// What tests may see of the platform, and do to it. The library never includes this.

#pragma once

#include "adas/export.h"

namespace zq::platform::testing {

ADAS_API int LiveBlocks();
ADAS_API int OpenNetworks();

enum class Call {
  kGetBlock,
  kBlockAddress,
  kMap,
  kScale,
  kEngineInit,
  kNetSet,
  kNetGet,
  kNetOpen,
  kNetStart,
  kNetProc,
  kFileWrite,  // ReplaceFile writes half its data and fails, as on a full disk
  kSetSystemTime,
  kCount,
};

inline constexpr int kForever = -1;

/// Lets `after` more such calls succeed, then fails `times` of them.
ADAS_API void Fail(Call call, int after = 0, int times = 1);
ADAS_API void ClearFailures();

}  // namespace zq::platform::testing
