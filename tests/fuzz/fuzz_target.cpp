/*
 * Runs the target's `Run` once for each call of the libFuzzer entry point, on an environment that
 * the first call builds and the process then keeps. That environment turns a failed expectation
 * into an abort, passes log lines to `WatchLog` and holds the clock at a fixed tick.
 */
#include "tests/fuzz/fuzz_target.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <opencv2/core/utility.hpp>
#include <string_view>

#include "platform/clock_control.h"
#include "platform/log.h"
#include "sim/device/scratch_device.h"

namespace fuzz {
namespace {

constexpr uint64_t kStartTickUs = 1'000'000'000;

/// Only a crash tells libFuzzer to keep the input.
class AbortOnFailure : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed()) return;
    std::cerr << result << std::endl;
    std::abort();
  }
};

void WatchLog(int /*severity*/, std::string_view function, std::string_view text) {
  const bool guards_the_thread = function == "ProcRpcData" || function == "OnException";
  EXPECT_FALSE(guards_the_thread) << text;
}

struct Environment {
  Environment() {
    testing::UnitTest::GetInstance()->listeners().Append(new AbortOnFailure);
    // Only stdout is dropped; the failure that `AbortOnFailure` prints goes to stderr and stays
    // visible.
    EXPECT_NE(std::freopen("/dev/null", "w", stdout), nullptr);
    zq::platform::SetLogSink(WatchLog);
    zq::platform::HoldClock();
    zq::platform::SetClock(kStartTickUs);
    // Zero makes OpenCV run its parallel loops in the calling thread.
    cv::setNumThreads(0);
  }

  sim::ScratchDevice device;
};

}  // namespace
}  // namespace fuzz

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Environment environment;
  fuzz::Input input(data, size);
  fuzz::Run(input);
  return 0;
}
