// Several system tests may run in one process (`./dev soak` runs two). Besides the device, the
// port and the platform's records that every test program gives each test, none inherits the
// networks that an earlier one set.

#include <gtest/gtest.h>

#include <string>

#include "platform/networks.h"
#include "sim/scene/scripted_networks.h"

namespace sim {
namespace {

class FreshNetworksPerTest : public testing::EmptyTestEventListener {
 private:
  void OnTestStart(const testing::TestInfo& /*test*/) override {
    for (const std::string& name : ScriptedNetworkNames()) {
      zq::platform::RegisterNetwork(name, ScriptedNetwork(name));
    }
  }
};

// The listeners are gtest's to delete.
const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshNetworksPerTest);
  return true;
}();

}  // namespace
}  // namespace sim
