// Several system tests may run in one process (`./dev soak` runs two). Each gets a device and a
// port of its own, and none inherits the log sink, the failures or the networks that an earlier
// one set.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/log.h"
#include "platform/networks.h"
#include "platform/testing.h"
#include "sim/device/scratch_device.h"
#include "sim/scene/scripted_networks.h"

namespace sim {
namespace {

constexpr const char* kDeviceVariables[] = {"ADAS_ROOT", "ADAS_CHANNEL_PORT"};

/// Lays out a new device before each test and removes it after, putting the process's own back.
class FreshDevicePerTest : public testing::EmptyTestEventListener {
 private:
  void OnTestStart(const testing::TestInfo& /*test*/) override {
    zq::platform::testing::ClearFailures();
    zq::platform::SetLogSink(nullptr);
    for (const std::string& name : ScriptedNetworkNames()) {
      zq::platform::RegisterNetwork(name, ScriptedNetwork(name));
    }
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
  }

  std::optional<ScratchDevice> device_;
  std::optional<std::string> saved_[std::size(kDeviceVariables)];
  std::filesystem::path saved_directory_;
};

// The listeners are gtest's to delete.
const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshDevicePerTest);
  return true;
}();

}  // namespace
}  // namespace sim
