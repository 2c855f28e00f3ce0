#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <opencv2/core/utility.hpp>

#include "platform/clock_control.h"
#include "platform/log.h"
#include "platform/testing.h"
#include "sim/device/scratch_device.h"
#include "tests/support/fresh_device.h"

namespace {

constexpr const char* kDeviceVariables[] = {"ADAS_ROOT", "ADAS_CHANNEL_PORT"};

/// Lays out an empty device before each test and removes it after, putting the process's own
/// back; and gives each test a clock that runs, no log sink and a platform that fails nothing.
///
/// So that a program's tests pass in any order, run whole as one process or each in its own:
/// - files go to the device; a test finds only what it or its fixture wrote there;
/// - what the library keeps in memory, the test's fixture starts afresh through the entries that a
///   host or the service core uses: a stop and start, the host's setters back to their defaults
///   (as the algorithm, channel, parameter and layer fixtures do), and a test that sets such a
///   value for itself leaves it to its fixture to reset;
/// - state that the library keeps for the whole process by design, with no entry that starts it
///   afresh (a request made once, a number counted from the first, a manager made by the first
///   host), is tested, and changed, only inside `RunInOwnProcess`.
class FreshDevicePerTest : public testing::EmptyTestEventListener {
 private:
  void OnTestStart(const testing::TestInfo& /*test*/) override {
    zq::platform::testing::ClearFailures();
    zq::platform::SetLogSink(nullptr);
    // The clock runs from the load, and every test's end sets it running again; it is not touched
    // here, so that a test run alone meets the clock as a host's process first does.
    for (size_t i = 0; i < std::size(kDeviceVariables); ++i) {
      const char* value = std::getenv(kDeviceVariables[i]);
      saved_[i] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    saved_directory_ = std::filesystem::current_path();
    device_.emplace();
  }

  void OnTestEnd(const testing::TestInfo& /*test*/) override {
    device_.reset();
    for (size_t i = 0; i < std::size(kDeviceVariables); ++i) {
      if (saved_[i]) {
        setenv(kDeviceVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kDeviceVariables[i]);
      }
    }
    std::error_code ignored;
    std::filesystem::current_path(saved_directory_, ignored);
    zq::platform::testing::ClearFailures();
    zq::platform::SetClockRate(1);
  }

  std::optional<sim::ScratchDevice> device_;
  std::optional<std::string> saved_[std::size(kDeviceVariables)];
  std::filesystem::path saved_directory_;

  friend void test::RemoveScratchDevices();
  friend std::filesystem::path test::TestDeviceRoot();
};

FreshDevicePerTest* g_fresh_device = nullptr;
const sim::ScratchDevice* g_program_device = nullptr;

}  // namespace

std::filesystem::path test::TestDeviceRoot() {
  const bool in_test = g_fresh_device != nullptr && g_fresh_device->device_;
  return in_test ? g_fresh_device->device_->root() : g_program_device->root();
}

// Only the folders that this process made: a test may have pointed ADAS_ROOT anywhere.
void test::RemoveScratchDevices() {
  std::error_code ignored;
  if (g_fresh_device != nullptr && g_fresh_device->device_) {
    std::filesystem::remove_all(g_fresh_device->device_->root(), ignored);
  }
  if (g_program_device != nullptr) std::filesystem::remove_all(g_program_device->root(), ignored);
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // For what runs outside a test: suite set-ups and the objects of the program itself.
  const sim::ScratchDevice device;
  g_program_device = &device;
  // gtest deletes its listeners.
  g_fresh_device = new FreshDevicePerTest;
  testing::UnitTest::GetInstance()->listeners().Append(g_fresh_device);
  // The thread sanitizer cannot see the locks of OpenCV's thread pool.
  cv::setNumThreads(0);
  return RUN_ALL_TESTS();
}
