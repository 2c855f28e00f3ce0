#pragma once

#include <cstdint>

namespace sim {

/// What this process holds and has used.
struct Footprint {
  static Footprint Now();

  int64_t resident_bytes;
  int64_t heap_bytes;  // allocated and not yet freed
  int pool_blocks;
  int threads;
  int descriptors;
  double others_cpu_s;  // of all threads but the caller's
};

}  // namespace sim
