#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <opencv2/imgproc.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "sim/device/console.h"
#include "sim/device/scratch_device.h"

namespace bench {
namespace {

std::atomic<uint64_t> g_allocations{0};

struct Entry {
  Function function;
  double limit;
  const char* reference;  // null for a reference itself
  bool is_self_timed = false;
  // Else the time of the thread that runs it, which other programs' share of the processor leaves
  // out and their share of the memory does not.
  bool on_wall_clock = false;
  // Times its reference itself, in the same run (`Interleaved`).
  bool is_interleaved = false;
};

std::map<std::string, Entry>& Entries() {
  static std::map<std::string, Entry> entries;
  return entries;
}

void Yardstick(benchmark::State& state) {
  cv::Mat luma(720, 1280, CV_8UC1), chroma(360, 640, CV_8UC2), luma_out, chroma_out;
  cv::randu(luma, 0, 256);
  cv::randu(chroma, 0, 256);
  for (auto _ : state) {
    cv::resize(luma, luma_out, {1024, 512}, 0, 0, cv::INTER_LINEAR);
    cv::resize(chroma, chroma_out, {512, 256}, 0, 0, cv::INTER_LINEAR);
  }
}
const Reference kYardstickReference(kYardstick, Yardstick);

// Each benchmark is timed in pairs with its reference, one run right after the other, so that
// both meet the same load on the machine, and its ratio is the median of its pairs' ratios. Timed
// apart, a quiet moment can fall to one and not to the other. Which of the two runs first
// alternates from pair to pair, and the order of the benchmarks is shuffled anew for each round.
// An interleaved case is one run in each pair, in which it times its reference itself.
constexpr int kPairs = 9;
constexpr double kRunSeconds = 0.1;

/// One run of one benchmark, or the reason it failed.
struct Run {
  double cpu_us = 0;   // of the thread that ran it
  double wall_us = 0;  // or the time that it measured itself
  // What an interleaved case states of itself.
  double ratio = 0, case_us = 0, reference_us = 0;
  std::string error;
};

/// Keeps the one run that a call of the benchmark library makes.
class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        result.error = run.error_message;
      } else if (run.run_type == Run::RT_Iteration) {
        result.cpu_us = run.GetAdjustedCPUTime();
        result.wall_us = run.GetAdjustedRealTime();
        const auto stated = [&run](const char* name) {
          const auto counter = run.counters.find(name);
          return counter != run.counters.end() ? counter->second.value : 0.0;
        };
        result.ratio = stated(Interleaved::kRatio);
        result.case_us = stated(Interleaved::kCaseUs);
        result.reference_us = stated(Interleaved::kReferenceUs);
      }
    }
  }

  bench::Run result;
};

bench::Run RunOnce(const std::string& name) {
  Collector collector;
  // The library appends the run's settings to the name.
  if (benchmark::RunSpecifiedBenchmarks(&collector, "^" + name + "(/|$)") != 1) {
    collector.result.error = "did not run";
  }
  return collector.result;
}

/// What the pairs of one benchmark gave.
struct Pairs {
  std::vector<double> ratios, case_us, reference_us;
  std::string error;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// The benchmarks whose name holds `filter`, and the references that they are timed against.
std::vector<std::string> RegisterMatching(const std::string& filter) {
  std::vector<std::string> cases;
  std::set<std::string> names;
  for (const auto& [name, entry] : Entries()) {
    if (entry.reference == nullptr || name.find(filter) == std::string::npos) continue;
    cases.push_back(name);
    names.insert(name);
    if (!entry.is_interleaved) names.insert(entry.reference);
  }
  for (const std::string& name : names) {
    const Entry& entry = Entries().at(name);
    auto* const runs = benchmark::RegisterBenchmark(name.c_str(), entry.function);
    runs->Unit(benchmark::kMicrosecond)->Repetitions(1);
    if (entry.is_self_timed) {
      runs->UseManualTime()->Iterations(1);
    } else {
      runs->UseRealTime()->MinTime(kRunSeconds);
    }
  }
  return cases;
}

/// Adds one pair to `pairs`, or the reason that it failed.
void TimePair(const std::string& name, bool reference_first, Pairs& pairs) {
  const Entry& entry = Entries().at(name);
  if (entry.is_interleaved) {
    const Run run = RunOnce(name);
    if (!run.error.empty() || !(run.ratio > 0)) {
      pairs.error = run.error.empty() ? "took no time" : run.error;
      return;
    }
    pairs.ratios.push_back(run.ratio);
    pairs.case_us.push_back(run.case_us);
    pairs.reference_us.push_back(run.reference_us);
    return;
  }
  const std::string reference = entry.reference;
  const Run first = RunOnce(reference_first ? reference : name);
  const Run second = RunOnce(reference_first ? name : reference);
  const Run& of_case = reference_first ? second : first;
  const Run& of_reference = reference_first ? first : second;
  if (!of_case.error.empty() || !of_reference.error.empty()) {
    pairs.error = of_case.error.empty() ? reference + ": " + of_reference.error : of_case.error;
    return;
  }
  const double case_us = entry.on_wall_clock ? of_case.wall_us : of_case.cpu_us;
  const double reference_us = entry.on_wall_clock ? of_reference.wall_us : of_reference.cpu_us;
  if (!(case_us > 0 && reference_us > 0)) {
    pairs.error = "took no time";
    return;
  }
  pairs.ratios.push_back(case_us / reference_us);
  pairs.case_us.push_back(case_us);
  pairs.reference_us.push_back(reference_us);
}

std::map<std::string, Pairs> RunPairs(std::vector<std::string> cases) {
  std::map<std::string, Pairs> results;
  std::mt19937 random(1);  // one order for every run
  for (int pair = 0; pair < kPairs; ++pair) {
    std::shuffle(cases.begin(), cases.end(), random);
    for (const std::string& name : cases) {
      Pairs& pairs = results[name];
      if (pairs.error.empty()) TimePair(name, pair % 2 == 0, pairs);
    }
  }
  return results;
}

/// True when every benchmark ran and kept its limit.
bool PrintRatios(const std::map<std::string, Pairs>& results, sim::Console& console) {
  bool ok = !results.empty();
  for (const auto& [name, pairs] : results) {
    if (!pairs.error.empty()) {
      console.Print(cv::format("%s failed: %s", name.c_str(), pairs.error.c_str()));
      ok = false;
      continue;
    }
    const Entry& entry = Entries().at(name);
    const double ratio = Median(pairs.ratios);
    const auto [lowest, highest] = std::minmax_element(pairs.ratios.begin(), pairs.ratios.end());
    console.Print(cv::format(
        "%s ratio %.3f limit %g  (pairs %.3f to %.3f; %.1f us, %s %.1f us%s)%s", name.c_str(),
        ratio, entry.limit, *lowest, *highest, Median(pairs.case_us), entry.reference,
        Median(pairs.reference_us),
        entry.is_interleaved ? ", in turns" : (entry.on_wall_clock ? ", wall clock" : ""),
        ratio <= entry.limit ? "" : "  OVER"));
    ok = ok && ratio <= entry.limit;
  }
  return ok;
}

}  // namespace

Case::Case(const char* name, Function function, double limit, const char* reference) {
  Entries()[name] = {function, limit, reference};
}

WallClockCase::WallClockCase(const char* name, Function function, double limit) {
  Entries()[name] = {function, limit, kYardstick, false, true};
}

SelfTimedCase::SelfTimedCase(const char* name, Function function, double limit) {
  Entries()[name] = {function, limit, kYardstick, true, true};
}

InterleavedCase::InterleavedCase(const char* name, Function function, double limit,
                                 const char* reference) {
  Entries()[name] = {function, limit, reference, false, false, true};
}

Reference::Reference(const char* name, Function function) {
  Entries()[name] = {function, 0, nullptr};
}

uint64_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace bench

[[gnu::noinline]] void* operator new(std::size_t size) {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

int main(int argc, char** argv) {
  const sim::ScratchDevice device;
  cv::setNumThreads(0);
  sim::Console console;
  console.SendLibraryOutputTo("/dev/null");

  const auto results = bench::RunPairs(bench::RegisterMatching(argc > 1 ? argv[1] : ""));
  return bench::PrintRatios(results, console) ? EXIT_SUCCESS : EXIT_FAILURE;
}
