// Speed is stated as a ratio to a reference timed in the same run, so that it means the same on
// every machine: the median ratio of pairs of runs, each benchmark right beside its reference. The
// usual reference is the yardstick: a bilinear cv::resize of one NV12 frame from 1280 x 720 to 1024
// x 512, on one thread.
//
//   void Scaler(benchmark::State& state) { ...; for (auto _ : state) ...; }
//   const bench::Case kScaler("scaler", Scaler, 1.2);

#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

using Function = void (*)(benchmark::State&);

inline constexpr char kYardstick[] = "yardstick";

/// Registers a benchmark that may take `limit` times as long as `reference`, both timed by the
/// processor time of the thread that runs them.
struct Case {
  Case(const char* name, Function function, double limit, const char* reference = kYardstick);
};

/// A case whose time includes what its thread waits for: it and the yardstick in its pairs are
/// timed by the wall clock.
struct WallClockCase {
  WallClockCase(const char* name, Function function, double limit);
};

/// A case that times one event per run by itself, and tells `state.SetIterationTime`. Its
/// yardstick is timed by the wall clock.
struct SelfTimedCase {
  SelfTimedCase(const char* name, Function function, double limit);
};

/// Registers a reference other than the yardstick.
struct Reference {
  Reference(const char* name, Function function);
};

/// Calls of operator new in this process so far.
uint64_t Allocations();

/// Construct just before the timed loop: fails the benchmark when the loop allocates.
class ExpectNoAllocation {
 public:
  explicit ExpectNoAllocation(benchmark::State& state) : state_(state), before_(Allocations()) {}
  ~ExpectNoAllocation() {
    if (Allocations() != before_) state_.SkipWithError("allocates per frame");
  }

 private:
  benchmark::State& state_;
  uint64_t before_;
};

}  // namespace bench
