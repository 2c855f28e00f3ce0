#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <opencv2/imgproc.hpp>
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

/// Keeps each benchmark's best time: other load on the machine only ever adds to it.
class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.error_occurred) {
        errors[name] = run.error_message;
      } else if (run.run_type == Run::RT_Iteration) {
        double& best = best_us.try_emplace(name, run.GetAdjustedRealTime()).first->second;
        best = std::min(best, run.GetAdjustedRealTime());
      }
    }
  }

  std::map<std::string, double> best_us;
  std::map<std::string, std::string> errors;
};

void RegisterMatching(const std::string& filter) {
  std::set<std::string> names;
  for (const auto& [name, entry] : Entries()) {
    if (entry.reference == nullptr || name.find(filter) == std::string::npos) continue;
    names.insert({name, entry.reference});
  }
  for (const std::string& name : names) {
    const Entry& entry = Entries().at(name);
    auto* const runs = benchmark::RegisterBenchmark(name.c_str(), entry.function);
    runs->Unit(benchmark::kMicrosecond)->Repetitions(5);
    if (entry.is_self_timed) {
      runs->UseManualTime()->Iterations(1);
    } else {
      runs->UseRealTime()->MinTime(0.2);
    }
  }
}

/// True when every benchmark ran and kept its limit.
bool PrintRatios(Collector& results, sim::Console& console) {
  bool ok = results.errors.empty() && !results.best_us.empty();
  for (const auto& [name, time_us] : results.best_us) {
    const Entry& entry = Entries().at(name);
    if (entry.reference == nullptr) continue;
    const double reference_us = results.best_us[entry.reference];
    const double ratio = time_us / reference_us;
    console.Print(cv::format("%s ratio %.3f limit %g  (%.1f us, %s %.1f us)%s", name.c_str(), ratio,
                             entry.limit, time_us, entry.reference, reference_us,
                             ratio <= entry.limit ? "" : "  OVER"));
    ok = ok && ratio <= entry.limit;
  }
  for (const auto& [name, text] : results.errors) {
    console.Print(cv::format("%s failed: %s", name.c_str(), text.c_str()));
  }
  return ok;
}

}  // namespace

Case::Case(const char* name, Function function, double limit, const char* reference) {
  Entries()[name] = {function, limit, reference};
}

SelfTimedCase::SelfTimedCase(const char* name, Function function, double limit) {
  Entries()[name] = {function, limit, kYardstick, true};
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

  bench::RegisterMatching(argc > 1 ? argv[1] : "");
  bench::Collector results;
  benchmark::RunSpecifiedBenchmarks(&results);
  return bench::PrintRatios(results, console) ? EXIT_SUCCESS : EXIT_FAILURE;
}
