#include <gmock/gmock.h>

#include <mutex>
#include <optional>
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

// The EEPROM holds what the service cannot read as its image: another product's, or a header torn
// by a power cut. It asks for the older generations' record (3) every 3 s; this desk host knows
// only the current image and never answers. A host that drops boots again, as a new one: here when
// asked for the third time, some 6 s into its load. Each boot begins the load again, but the 60 s
// count from the first: a host that drops for ever does not keep the algorithms from starting.
struct OldImageCase {
  const char* name;
  int drops;             ///< Times the host boots again.
  bool answers_at_last;  ///< Then answers at once, with a record that is not valid.
};
void PrintTo(const OldImageCase& c, std::ostream* out) { *out << c.name; }

class OldImage : public testing::TestWithParam<OldImageCase> {};

INSTANTIATE_TEST_SUITE_P(, OldImage,
                         testing::Values(OldImageCase{"NeverAnswered", 0, false},
                                         OldImageCase{"DroppedTwiceThenNeverAnswered", 2, false},
                                         OldImageCase{"DropsEvery6sForEver", 1000, false},
                                         OldImageCase{"DroppedThenAnswered", 1, true}),
                         testing::PrintToStringParamName());

TEST_P(OldImage, TheServiceStartsWithin60sOfTheFirstBootAndWarns) {
  constexpr uint32_t kAskForRecord = 3, kAnswerRecord = 116, kNotification = 192;
  constexpr int kDropAtAsk = 3;
  const OldImageCase& c = GetParam();
  Bytes eeprom(2048, 0x00);
  std::copy_n("ZQ1\x07", 4, eeprom.begin());
  Terminal terminal({}, CarelessDrive());
  int drops = 0, asked_in_load = 0;
  std::optional<double> first_booted_s, booted_s, started_s;
  uint8_t reason = 0;
  terminal.on_message = [&](const Message& message) {
    if (message.header.type != kIndication) return;
    if (message.common_id == kReadEeprom && !booted_s) first_booted_s = booted_s = terminal.t_s();
    if (message.common_id == kNotification && !started_s) {
      reason = message.payload.at(1);
      started_s = terminal.t_s();
    }
    if (message.common_id != kAskForRecord) return;
    ++asked_in_load;
    if (drops < c.drops && asked_in_load == kDropAtAsk && !started_s) {
      ++drops;
      asked_in_load = 0;
      booted_s = terminal.t_s();
      terminal.channel().Send(kApiInit);
      terminal.channel().SendCommon(kSetInitialParameters,
                                    InitialParametersRequest({}, terminal.scene().rig));
    } else if (drops == c.drops && c.answers_at_last) {
      terminal.channel().SendCommon(kAnswerRecord, Bytes(640, 0x00));
    }
  };
  terminal.Boot(eeprom);
  ASSERT_TRUE(booted_s && started_s);
  if (c.drops < 10) {
    EXPECT_EQ(drops, c.drops);
  } else {
    EXPECT_GE(drops, 8) << "one every 6 s";
  }
  EXPECT_EQ(reason, 4) << "the program's defaults";
  if (c.answers_at_last) {
    EXPECT_LE(*started_s - *booted_s, 3.0) << "at its answer, not at the limit";
  } else {
    if (c.drops == 0) {
      EXPECT_EQ(asked_in_load, 20) << "at 0 s, 3 s, ... 57 s";
    }
    // The limit is checked with each real-time message, every 0.2 s.
    EXPECT_GE(*started_s - *first_booted_s, 59.5);
    EXPECT_LE(*started_s - *first_booted_s, 61.0);
  }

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

// The factory's settings file holds what an older calibration of the forward camera took but the
// forward camera now refuses: a camera 3.5 m high, a vehicle 3.2 m wide, a focal length of 300
// pixels. The forward camera is calibrated anew from the host's figures, so every function starts:
// the driver's smoking and the collision are each warned of once, and the factory's file stays.
TEST(Start, AForwardSettingsFileThatNoCameraHasIsCalibratedAnewAndEveryFunctionStarts) {
  const std::string kFactoryFile = "/appset/qmconfig/adas_track.bin";
  constexpr size_t kWidth = 64, kHeight = 92, kFocalAcross = 104;
  const struct {
    const char* name;
    size_t offset;
    Bytes value;
  } cases[] = {
      {"camera 3.5 m high", kHeight, {0x00, 0xC0, 0x5A, 0x45}},         // 3,500.0F
      {"vehicle 3.2 m wide", kWidth, {0x80, 0x0C, 0x00, 0x00}},         // 3,200
      {"focal length 300 px", kFocalAcross, {0x00, 0x00, 0x96, 0x43}},  // 300.0F
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal({}, CarelessDrive());
    Bytes file = platform::ReadFile(kFactoryFile).value();
    std::copy(c.value.begin(), c.value.end(), file.begin() + static_cast<ptrdiff_t>(c.offset));
    ASSERT_TRUE(platform::ReplaceFile(kFactoryFile, file.data(), file.size()));
    terminal.Boot();
    terminal.RunUntil(kCarelessDriveS);
    EXPECT_EQ(Alarms(terminal, kSmokingAlarm), 1);
    EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 1);
    EXPECT_EQ(platform::ReadFile(kFactoryFile), file);
  }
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
