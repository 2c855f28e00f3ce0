#include "tests/support/own_process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/fresh_device.h"

namespace test {
namespace {

/// Runs `body` in the new run, where only what it writes to stderr reaches this run's report.
[[noreturn]] void RunAndExit(const std::function<void()>& body) {
  testing::TestPartResultArray results;
  {
    const testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    body();
  }
  bool failed = false;
  for (int i = 0; i < results.size(); ++i) {
    const testing::TestPartResult& result = results.GetTestPartResult(i);
    if (!result.failed()) continue;
    failed = true;
    std::fprintf(stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?",
                 result.line_number(), result.message());
  }
  RemoveScratchDevices();
  std::_Exit(failed ? 1 : 0);
}

}  // namespace

void RunInOwnProcess(const std::function<void()>& body) {
  // "threadsafe" runs the program anew, where "fast" would fork this process with all its state.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The new run makes its devices inside this test's, which goes with this test even when that run
  // crashes before it can remove them.
  const char* temporary = std::getenv("TMPDIR");
  const std::optional<std::string> saved_temporary =
      temporary != nullptr ? std::optional<std::string>(temporary) : std::nullopt;
  setenv("TMPDIR", (TestDeviceRoot() / "tmp").c_str(), 1);
  EXPECT_EXIT(RunAndExit(body), testing::ExitedWithCode(0), "")
      << "the body failed in a process of its own";
  if (saved_temporary) {
    setenv("TMPDIR", saved_temporary->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace test
