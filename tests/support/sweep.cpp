/*
 * Settles from the environment, read anew at each call, whether sweeps are sampled and with which
 * seed.
 */
#include "tests/support/sweep.h"

#include <cstdlib>
#include <cstring>

namespace test {

bool SweepIsSampled() {
  const char* mode = std::getenv("ADAS_SWEEP");
  if (mode != nullptr && std::strcmp(mode, "sample") == 0) return true;
  if (mode != nullptr && std::strcmp(mode, "full") == 0) return false;
  return ADAS_SWEEP_SAMPLED != 0;
}

uint32_t SweepSeed() {
  const char* text = std::getenv("ADAS_SWEEP_SEED");
  if (text == nullptr || *text == '\0') return 1;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  // Trailing characters void the number: "12x" gives 1, not 12.
  return *end == '\0' ? static_cast<uint32_t>(value) : 1;
}

}  // namespace test
