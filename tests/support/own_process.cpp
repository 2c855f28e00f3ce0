#include "tests/support/own_process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/fresh_device.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADAS_TEST_LEAK_CHECK 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define ADAS_TEST_LEAK_CHECK 1
#endif
#ifdef ADAS_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace test {
namespace {

/// Sets an environment variable for what this scope starts, and puts the old value back after.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

/// The sanitizer options of `variable` with `option` added.
std::string WithOption(const char* variable, const char* option) {
  const char* options = std::getenv(variable);
  return options != nullptr && *options != '\0' ? std::string(options) + ":" + option : option;
}

/// Runs `body` in the new run, where only what it writes to stderr reaches this run's report.
/// That run ends with `std::_Exit`, which skips what the sanitizers check at exit, so the leaks are
/// looked for here.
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
#ifdef ADAS_TEST_LEAK_CHECK
  if (__lsan_do_recoverable_leak_check() != 0) failed = true;
#endif
  RemoveScratchDevices();
  std::_Exit(failed ? 1 : 0);
}

}  // namespace

void RunInOwnProcess(const std::function<void()>& body) {
  // "threadsafe" runs the program anew, where "fast" would fork this process with all its state.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    // The new run makes its devices inside this test's, which goes with this test even when that
    // run crashes before it can remove them.
    const ScopedVariable temporary("TMPDIR", (TestDeviceRoot() / "tmp").string());
    // A race ends that run at once: at its `std::_Exit` the thread sanitizer would not fail it.
    const ScopedVariable races("TSAN_OPTIONS", WithOption("TSAN_OPTIONS", "halt_on_error=1"));
    EXPECT_EXIT(RunAndExit(body), testing::ExitedWithCode(0), "")
        << "the body failed in a process of its own";
  }
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace test
