// What a fuzz target supplies and may rely on. It runs on a scratch device with a held clock, and
// whatever the library prints or logs is dropped. A sanitizer's report, a failed EXPECT_ and an
// exception, also one that the service catches and logs, each end the process.

#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/input.h"

namespace fuzz {

/// Tries one input, and leaves nothing behind that would change what the next one does.
void Run(Input& input);

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
