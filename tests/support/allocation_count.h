// Counts the program's heap allocations, for tests that a steady call allocates nothing.
//
// Every allocation function of the C library is counted, so operator new and OpenCV's buffers are
// too. A program has this only when it links `allocation_count`.
#pragma once

#include <cstdint>

namespace test {

/// Allocations on all threads since the program started.
uint64_t Allocations();

/// Null where every allocation is counted; otherwise why not, for a test to skip with.
const char* UncountedAllocations();

/// The allocations that `work` makes.
template <typename Work>
uint64_t AllocationsDuring(Work&& work) {
  const uint64_t before = Allocations();
  work();
  return Allocations() - before;
}

}  // namespace test
