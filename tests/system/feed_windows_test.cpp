// The host's speed windows (request 58) as the desk host sends them, before the algorithms start
// and while they run, against the phone warning of a driver who phones at 50 km/h.

#include <gmock/gmock.h>

#include <optional>

#include "tests/system/drives.h"

namespace sim {
namespace {

constexpr int kPhoneAlarm = 8;
constexpr uint32_t kSetFeedWindows = 58;

/// The phone is at the driver's ear from 1 s on; the warning comes 5 s after that.
Scene PhoningDrive() {
  Scene scene;
  scene.speed_kmh = 50;
  scene.driver.phone = Curve::During(1, 60);
  return scene;
}

/// A record of request 58 with only the driver-monitoring window: the 24-byte windows begin at
/// byte 20, each {head, on, lowest km/h, highest km/h}, and driver monitoring's is the second.
Bytes DriverWindow(bool valid, bool on, uint8_t low_kmh, uint8_t high_kmh) {
  Bytes record(188);
  record[1] = valid ? 0x55 : 0;
  record[20 + 24 + 1] = on ? 1 : 0;
  record[20 + 24 + 2] = low_kmh;
  record[20 + 24 + 3] = high_kmh;
  return record;
}

/// The first phone warning, in scene seconds.
std::optional<double> FirstPhoneWarning(const Terminal& terminal) {
  for (const Event& event : terminal.events()) {
    if (event.kind == Event::Kind::kAlarm && event.alarm_id == kPhoneAlarm) return event.t_s;
  }
  return std::nullopt;
}

struct Case {
  const char* name;
  std::optional<Bytes> at_start;  ///< Sent when the service asks for its image.
  std::optional<Bytes> at_0s;     ///< Sent at scene time 0, with the algorithms running.
  std::optional<double> warned_from_s, warned_by_s;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Bytes kStandingOnly = DriverWindow(true, true, 0, 0);

class FeedWindows : public testing::TestWithParam<Case> {};

INSTANTIATE_TEST_SUITE_P(
    , FeedWindows,
    testing::Values(
        Case{"None", {}, {}, 5.8, 6.6}, Case{"StandingOnlyFromTheStart", kStandingOnly, {}, {}, {}},
        Case{"StandingOnlyOnceRunning", {}, kStandingOnly, {}, {}},
        Case{"StandingOnlyThenSwitchedOff", kStandingOnly, DriverWindow(true, false, 0, 0), 5.8,
             6.6},
        Case{"StandingOnlyThenNotValid", kStandingOnly, DriverWindow(false, true, 0, 0), 5.8, 6.6},
        // A new window feeds once the speed has stayed in it for 3 s.
        Case{"StandingOnlyThenWidened", kStandingOnly, DriverWindow(true, true, 0, 255), 7.8, 9.6},
        Case{"WidenedFromTheStart", DriverWindow(true, true, 0, 255), {}, 5.8, 6.6}),
    testing::PrintToStringParamName());

TEST_P(FeedWindows, TheLastAnsweredRecordDecidesAtOnce) {
  const Case& c = GetParam();
  TerminalSetup setup;
  setup.functions = {"driver"};
  Terminal terminal(setup, PhoningDrive());
  bool sent = false;
  terminal.on_message = [&](const Message& message) {
    if (sent || !c.at_start || message.common_id != kReadEeprom) return;
    terminal.channel().SendCommon(kSetFeedWindows, *c.at_start);
    sent = true;
  };
  terminal.Boot();
  EXPECT_EQ(sent, c.at_start.has_value());
  if (c.at_0s) {
    EXPECT_EQ(terminal.Common(kSetFeedWindows, *c.at_0s).header.result, 0);
  }
  terminal.RunUntil(10);

  const std::optional<double> warned_s = FirstPhoneWarning(terminal);
  if (!c.warned_from_s) {
    EXPECT_FALSE(warned_s) << *warned_s;
  } else {
    ASSERT_TRUE(warned_s);
    EXPECT_GE(*warned_s, *c.warned_from_s);
    EXPECT_LE(*warned_s, *c.warned_by_s);
  }
}

}  // namespace
}  // namespace sim
