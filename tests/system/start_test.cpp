#include <gmock/gmock.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/testing.h"
#include "sim/scene/device_files.h"
#include "tests/support/sweep.h"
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
// count from the first (and 3 s more for a boot near their end): a host that drops for ever does
// not keep the algorithms from starting.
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
    // The limit is checked with each real-time message, every 0.2 s; a boot near its end still
    // has 3 s to answer.
    EXPECT_GE(*started_s - *first_booted_s, 59.5);
    EXPECT_LE(*started_s - *first_booted_s, c.drops == 0 ? 61.0 : 63.5);
  }

  terminal.RunUntil(kCarelessDriveS);
  EXPECT_EQ(Alarms(terminal, kSmokingAlarm), 1);
  EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 1);
}

// The host's EEPROM holds an image with the forward camera 20 cm higher than the factory's; the
// device may hold its own copy of an older one, 40 cm higher. The host answers the service's
// image request (142, every 3 s until answered) that comes at or after `answer_s` from the first,
// or, having dropped, boots again at `back_s` and answers at once. Whatever it does, what is in
// force in the end is the host's image if it answered, else the device's copy, else the factory's;
// and the service asks the host to store (143) nothing before the host's image is in, and then
// only images that hold the host's installation. A host may also reconnect, every `every_s` or at
// the next request after it, until it answers, and answer a request some seconds after it came.
struct HostStartUp {
  const char* name;
  std::optional<double> answer_s, back_s;
  bool own_copy;
  std::optional<double> every_s = {};
  double late_s = 0;  ///< How long after the request the answer comes.
};
void PrintTo(const HostStartUp& c, std::ostream* out) { *out << c.name; }

std::vector<HostStartUp> AllHostStartUps() {
  std::vector<HostStartUp> cases;
  const HostStartUp kinds[] = {
      {"AtOnce", 0, {}, false},
      {"After30s", 30, {}, false},
      {"After57s", 57, {}, false},
      {"After60s", 60, {}, false},
      {"After63s", 63, {}, false},
      {"After66s", 66, {}, false},
      {"After90s", 90, {}, false},
      {"BackAfter10s", {}, 10, false},
      {"BackAfter70s", {}, 70, false},
      {"BackAfter150s", {}, 150, false},
      {"Never", {}, {}, false},
      {"EveryRequestAnsweringAfter90s", 90, {}, false, 2},
      {"Every20sAnsweringAfter61s", 61, {}, false, 20},
      {"Every60sAnsweringAfter125s", 125, {}, false, 60},
      {"Every20sNeverAnswering", {}, {}, false, 20},
      {"EveryRequestAnswering3_5sLate", 0, {}, false, 2, 3.5},
      {"EveryRequestAnswering10sLate", 0, {}, false, 2, 10},
      {"Every20sAnsweringAfter55s8sLate", 55, {}, false, 20, 8},
  };
  for (const bool own_copy : {false, true}) {
    for (HostStartUp c : kinds) {
      c.own_copy = own_copy;
      cases.push_back(c);
    }
  }
  return test::SweepSample(std::move(cases), 3);
}

class HostStartUps : public testing::TestWithParam<HostStartUp> {};

INSTANTIATE_TEST_SUITE_P(, HostStartUps, testing::ValuesIn(AllHostStartUps()),
                         [](const testing::TestParamInfo<HostStartUp>& info) {
                           return std::string(info.param.name) +
                                  (info.param.own_copy ? "WithOwnCopy" : "");
                         });

/// `image` resealed: the CRC-32 (IEEE 802.3, reflected) of the payload, bytes 32 to 1943, at 28.
Bytes Resealed(Bytes image) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 32; i < 1944; ++i) {
    crc ^= image.at(i);
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  crc = ~crc;
  for (size_t i = 0; i < 4; ++i) image.at(28 + i) = static_cast<uint8_t>(crc >> (8 * i));
  return image;
}

TEST_P(HostStartUps, NoHostDataIsReplacedByWhatTheServiceDidNotReadFromIt) {
  constexpr size_t kHeightInImage = 88;  // cm, in the 143 payload and the image
  const HostStartUp& c = GetParam();
  Bytes image;
  uint8_t factory_cm = 0;
  {
    Terminal terminal({}, CarelessDrive());
    terminal.Boot();
    Bytes installation = terminal.Common(kGetInstallation).payload;
    factory_cm = installation.at(0);
    installation.at(0) = static_cast<uint8_t>(factory_cm + 20);
    ASSERT_EQ(terminal.Common(kSetInstallation, installation).header.result, 0);
    terminal.RunUntil(terminal.t_s() + 2);
    image = terminal.channel().Eeprom();
  }
  const uint8_t hosts_cm = static_cast<uint8_t>(factory_cm + 20);
  ASSERT_EQ(image.at(kHeightInImage), hosts_cm);
  const std::string own_copy = "/appset/qmconfig/data/EepV3_Data.bin";
  platform::RemovePath(own_copy);
  if (c.own_copy) {
    Bytes copy = image;
    copy.at(kHeightInImage) = static_cast<uint8_t>(factory_cm + 40);
    copy = Resealed(Bytes(copy.begin(), copy.begin() + 1944));
    ASSERT_TRUE(platform::ReplaceFile(own_copy, copy.data(), copy.size()));
  }

  Terminal terminal({}, CarelessDrive());
  // The platform's clock, s: scene time is moved on as the desk gets the vehicle up to speed.
  const auto now_s = [] { return static_cast<double>(zq::osal::get_tickcount64()) / 1000; };
  std::optional<double> first_asked_s, answered_s, back_at_s, reconnected_s, answer_due_s;
  int reconnects = 0;
  const auto reconnect = [&] {
    terminal.channel().Send(kApiInit);
    terminal.channel().SendCommon(kSetInitialParameters,
                                  InitialParametersRequest({}, terminal.scene().rig));
  };
  std::vector<std::pair<bool, uint8_t>> stored;  // each 143: after the answer? its camera height
  const auto answer = [&] {
    answered_s = now_s();
    terminal.channel().KeepEeprom(image);
    terminal.channel().SendCommon(kReadEeprom, image);
  };
  terminal.on_message = [&](const Message& message) {
    // A late answer goes with the first message of the service's after it is due.
    if (answer_due_s && !answered_s && now_s() >= *answer_due_s) answer();
    if (message.header.type != kIndication) return;
    if (message.common_id == kWriteEeprom) {
      stored.emplace_back(answered_s.has_value(), message.payload.at(kHeightInImage));
    }
    if (message.common_id != kReadEeprom || answered_s) return;
    if (!first_asked_s) first_asked_s = now_s();
    const double asked_s = now_s() - *first_asked_s;
    if (c.answer_s && asked_s >= *c.answer_s - 0.01) {
      if (c.late_s == 0) {
        answer();
      } else if (!answer_due_s) {
        answer_due_s = now_s() + c.late_s;
      }
    }
    if (c.back_s && back_at_s) answer();  // asked by the new connection
    if (c.back_s && !back_at_s && asked_s >= *c.back_s - 0.01) {
      back_at_s = now_s();
      reconnect();
    }
    if (c.every_s && !answered_s &&
        now_s() - reconnected_s.value_or(*first_asked_s) >= *c.every_s - 0.01) {
      reconnected_s = now_s();
      ++reconnects;
      reconnect();
    }
  };
  terminal.Boot(Bytes{});
  ASSERT_TRUE(first_asked_s);
  const double end_s =
      *first_asked_s +
      std::max({c.answer_s.value_or(0) + c.late_s, c.back_s.value_or(0), c.every_s ? 62.0 : 0}) + 8;
  if (now_s() < end_s) terminal.RunUntil(terminal.t_s() + end_s - now_s());
  // An answer is applied a second after it is taken, and written back.
  if (answered_s && now_s() < *answered_s + 3) terminal.RunUntil(terminal.t_s() + 3);

  if (c.every_s) {
    EXPECT_GE(reconnects, 1);
  }
  const bool answers = c.answer_s || c.back_s;
  EXPECT_EQ(answered_s.has_value(), answers);
  const uint8_t expected_cm = answers ? hosts_cm : c.own_copy ? factory_cm + 40 : factory_cm;
  EXPECT_EQ(terminal.Common(kGetInstallation).payload.at(0), expected_cm);
  for (const auto& [after_answer, height_cm] : stored) {
    EXPECT_TRUE(after_answer) << "stored before the host's image was in";
    EXPECT_EQ(height_cm, hosts_cm);
  }
  EXPECT_EQ(stored.empty(), !answers);
  if (answers) {
    EXPECT_EQ(terminal.channel().Eeprom().at(kHeightInImage), hosts_cm);
  }
  terminal.RunUntil(terminal.t_s() + kCarelessDriveS);
  EXPECT_GT(Alarms(terminal, kSmokingAlarm), 0);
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
