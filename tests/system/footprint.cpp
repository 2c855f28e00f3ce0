/*
 * Builds a snapshot of the process from the kernel's counters, the allocator and the platform's
 * count of live blocks, for callers to compare with a later one.
 */
#include "tests/system/footprint.h"

#include <malloc.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/testing.h"
#include "sim/desk/quiescence.h"

// Null unless a sanitizer has replaced the allocator.
extern "C" [[gnu::weak]] size_t __sanitizer_get_current_allocated_bytes();

namespace sim {
namespace {

int64_t ResidentBytes() {
  int64_t mapped_pages = 0, resident_pages = 0;
  std::ifstream("/proc/self/statm") >> mapped_pages >> resident_pages;
  return resident_pages * sysconf(_SC_PAGESIZE);
}

int64_t HeapBytes() {
  if (__sanitizer_get_current_allocated_bytes != nullptr) {
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
  }
  // Blocks that malloc maps separately are missing from `uordblks`, so `hblkhd` is added.
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<int64_t>(heap.uordblks + heap.hblkhd);
}

int Descriptors() {
  using std::filesystem::directory_iterator;
  // The iterator's own descriptor is counted too, equally in every snapshot, so differences stay
  // right.
  return static_cast<int>(std::distance(directory_iterator("/proc/self/fd"), directory_iterator()));
}

double Seconds(clockid_t clock) {
  timespec time{};
  clock_gettime(clock, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

}  // namespace

Footprint Footprint::Now() {
  // The process clock covers all threads, so subtracting the caller's own time leaves that of the
  // others.
  return {ResidentBytes(),
          HeapBytes(),
          zq::platform::testing::LiveBlocks(),
          ThreadCount(),
          Descriptors(),
          Seconds(CLOCK_PROCESS_CPUTIME_ID) - Seconds(CLOCK_THREAD_CPUTIME_ID)};
}

}  // namespace sim
