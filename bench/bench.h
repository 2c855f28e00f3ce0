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
#include <ctime>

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

/// A case that is timed iteration by iteration beside its reference in one run, for work whose time
/// the memory's load moves: its function times both through `Interleaved`, and each pair's ratio is
/// the one that its run states. `reference` names that reference in the report only.
struct InterleavedCase {
  InterleavedCase(const char* name, Function function, double limit, const char* reference);
};

/// Times a case and its reference in turns, a few iterations of each, by the processor time of the
/// thread, and states the ratio of their total times. So both meet the same moments of the
/// machine's load in the same measure; timed in runs of their own, one of them can meet a busy
/// moment of the memory that the other misses. Each turn begins with an iteration that is not
/// timed: it brings back into the caches what the other one's turn took out, as a run of its own
/// would have it.
///
///   bench::Interleaved timer(state);
///   for (auto _ : state) timer.Time(bird_view, remap);
class Interleaved {
 public:
  static constexpr char kRatio[] = "ratio";
  static constexpr char kCaseUs[] = "case_us";
  static constexpr char kReferenceUs[] = "reference_us";

  explicit Interleaved(benchmark::State& state) : state_(state) {}
  ~Interleaved() {
    if (!(case_us_ > 0 && reference_us_ > 0)) return;
    state_.counters[kRatio] = case_us_ / reference_us_;
    state_.counters[kCaseUs] = case_us_ / turns_;
    state_.counters[kReferenceUs] = reference_us_ / turns_;
  }
  Interleaved(const Interleaved&) = delete;
  Interleaved& operator=(const Interleaved&) = delete;

  /// One turn of each; which goes first alternates.
  template <typename Case, typename Reference>
  void Time(const Case& work, Reference& reference) {
    if (turns_++ % 2 == 0) {
      case_us_ += Turn(work);
      reference_us_ += Turn(reference);
    } else {
      reference_us_ += Turn(reference);
      case_us_ += Turn(work);
    }
  }

 private:
  static double ThreadUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
  }
  static constexpr int kTimedPerTurn = 4;

  // The time of one iteration of `work`, after one that warms the caches.
  template <typename Work>
  static double Turn(Work& work) {
    work();
    const double start_us = ThreadUs();
    for (int i = 0; i < kTimedPerTurn; ++i) work();
    return (ThreadUs() - start_us) / kTimedPerTurn;
  }

  benchmark::State& state_;
  double case_us_ = 0;
  double reference_us_ = 0;
  uint64_t turns_ = 0;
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
