#include <gmock/gmock.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/testing.h"
#include "sim/scene/device_files.h"
#include "tests/system/drives.h"

namespace sim {
namespace {

namespace platform = zq::platform;

TEST(Start, TheLogNamesThePortThatTheChannelListensOn) {
  std::mutex mutex;
  std::vector<std::string> addresses;
  platform::SetLogSink([&](int, std::string_view, std::string_view text) {
    for (const std::string_view label : {"vl_url ", "m_Url="}) {
      const size_t at = text.find(label);
      const std::lock_guard lock(mutex);
      if (at != std::string_view::npos) addresses.emplace_back(text.substr(at + label.size()));
    }
  });
  {
    const ServiceLibrary library;
    SERVICE_SYMBOL(library, ASI_InitSvcInstance)();
    const HostChannel host;
  }
  platform::SetLogSink(nullptr);
  const std::string listened_at = "tcp://127.0.0.1:" + std::to_string(ChannelPort());
  EXPECT_THAT(addresses, testing::AllOf(testing::SizeIs(2), testing::Each(listened_at)));
}

TEST(Start, ADeviceWithoutFactorySettingsIsCalibratedFromTheHostsFigures) {
  TerminalSetup setup;
  setup.has_factory_settings = false;
  Terminal terminal(setup, CarelessDrive());
  terminal.Boot();
  terminal.RunUntil(kCarelessDriveS);
  EXPECT_EQ(Alarms(terminal, kSmokingAlarm), 1);
  EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 1);
}

TEST(Start, AMissingModelSwitchesOffOnlyItsFunctionAndStrayCopiesAreRemoved) {
  TerminalSetup setup;
  setup.missing_models = {"adas_detect"};
  Terminal terminal(setup, CarelessDrive());
  WriteModelFiles("/appset/qmconfig");
  terminal.Boot();
  terminal.RunUntil(kCarelessDriveS);
  EXPECT_EQ(Alarms(terminal, kSmokingAlarm), 1);
  EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 0);
  EXPECT_FALSE(platform::FileExists("/appset/qmconfig/adas_detect.bin"));
  EXPECT_FALSE(platform::FileExists("/appset/qmconfig/water_detect.bin"));
  EXPECT_TRUE(platform::FileExists("/appset/qmconfig/adas_track.bin"));
}

TEST(Start, AFailedStartOfTheLayerIsRepeated) {
  Terminal terminal({}, CarelessDrive());
  platform::testing::Fail(platform::testing::Call::kNetStart, 2, 3);
  terminal.Boot();
  terminal.RunUntil(kCarelessDriveS);
  EXPECT_EQ(Alarms(terminal, kSmokingAlarm), 1);
  EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 1);
  terminal.Shutdown();
  EXPECT_EQ(platform::testing::OpenNetworks(), 0);
}

}  // namespace
}  // namespace sim
