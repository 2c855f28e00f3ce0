// The host's speed windows (request 58) as the desk host sends them, before the algorithms start
// and while they run, against the phone warning of a driver who phones at 50 km/h.

#include <gmock/gmock.h>

#include <optional>
#include <utility>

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
  std::optional<Bytes> at_0s;     ///< Sent at scene time `at_s`, with the algorithms running.
  std::optional<double> warned_from_s, warned_by_s;
  double at_s = 0;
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
        Case{"WidenedFromTheStart", DriverWindow(true, true, 0, 255), {}, 5.8, 6.6},
        // A first window, given while the phone is at the driver's ear, that holds the speed
        // leaves the warning on time.
        Case{"FirstOnceDueThatHoldsTheSpeed", {}, DriverWindow(true, true, 0, 255), 5.8, 6.6, 5.5},
        Case{"FirstWhilePhoningThatHoldsTheSpeed",
             {},
             DriverWindow(true, true, 40, 80),
             5.8,
             6.6,
             3}),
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
  terminal.RunUntil(c.at_s);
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

/// At 50 km/h toward a car standing 100 m ahead, a person walking into the right rear camera's
/// blind spot: the collision warning is due from 4.5 s, the blind-spot one from 5.9 s.
Scene ForwardAndBlindSpotDrive() {
  Scene scene;
  scene.speed_kmh = 50;
  scene.road_users.push_back({Kind::kCar, 100});
  Figure walker{Camera::kRightRear};
  walker.bottom_px = {{4, 271}, {8, 431}};
  walker.height_px = 150;
  scene.figures.push_back(walker);
  return scene;
}

constexpr int kBlindSpotRightAlarm = 99;

/// A record of request 58 with the forward (first) and blind-spot (third) windows alike.
Bytes ForwardAndBlindSpotWindows(uint8_t low_kmh, uint8_t high_kmh) {
  Bytes record(188);
  record[1] = 0x55;
  for (const int window : {0, 2}) {
    record[20 + 24 * window + 1] = 1;
    record[20 + 24 * window + 2] = low_kmh;
    record[20 + 24 * window + 3] = high_kmh;
  }
  return record;
}

struct EdgeCase {
  const char* name;
  std::optional<Bytes> at_start, at_0s;
  bool warned;
  double at_s = 0;  ///< When `at_0s` is sent.
};

/// The first time of the alarm, in scene seconds.
std::optional<double> FirstAlarm(const Terminal& terminal, int alarm_id) {
  for (const Event& event : terminal.events()) {
    if (event.kind == Event::Kind::kAlarm && event.alarm_id == alarm_id) return event.t_s;
  }
  return std::nullopt;
}
void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class FeedWindowEdges : public testing::TestWithParam<EdgeCase> {};

// The speed stands at a window's edge or one past it; a window sent at 0 s that the speed lies
// in feeds from 3 s on, before the warnings are due, and one that it has left stops the feed
// 3 s later, before they are due.
INSTANTIATE_TEST_SUITE_P(
    , FeedWindowEdges,
    testing::Values(
        EdgeCase{"LowestSpeedIsTheSpeed", ForwardAndBlindSpotWindows(50, 80), {}, true},
        EdgeCase{"HighestSpeedIsTheSpeed", ForwardAndBlindSpotWindows(0, 50), {}, true},
        EdgeCase{"LowestSpeedOnePast", ForwardAndBlindSpotWindows(51, 80), {}, false},
        EdgeCase{"HighestSpeedOnePast", ForwardAndBlindSpotWindows(0, 49), {}, false},
        EdgeCase{"OneSpeedOnlyGivenRunning", {}, ForwardAndBlindSpotWindows(50, 50), true},
        EdgeCase{"LeftWhileRunning", ForwardAndBlindSpotWindows(0, 255),
                 ForwardAndBlindSpotWindows(51, 255), false},
        // A first window given while driving, just before or as the warnings are
        // due, that holds the speed leaves them on time.
        EdgeCase{"FirstWideOneAt3s", {}, ForwardAndBlindSpotWindows(0, 255), true, 3},
        EdgeCase{"FirstWideOneAt4_5s", {}, ForwardAndBlindSpotWindows(0, 255), true, 4.5},
        EdgeCase{"FirstNarrowOneAt4_5s", {}, ForwardAndBlindSpotWindows(40, 80), true, 4.5}),
    testing::PrintToStringParamName());

/// The first collision and blind-spot warnings of the drive, with the windows of `c` sent.
std::pair<std::optional<double>, std::optional<double>> FirstWarnings(const EdgeCase& c) {
  TerminalSetup setup;
  setup.functions = {"forward", "right_rear"};
  setup.settings = {{"blind_spot", 1}, {"blind_spot_until_kmh", 60}, {"collision_ds", 24}};
  Terminal terminal(setup, ForwardAndBlindSpotDrive());
  terminal.on_message = [&](const Message& message) {
    if (c.at_start && message.common_id == kReadEeprom) {
      terminal.channel().SendCommon(kSetFeedWindows, *c.at_start);
    }
  };
  terminal.Boot();
  terminal.RunUntil(c.at_s);
  if (c.at_0s) {
    EXPECT_EQ(terminal.Common(kSetFeedWindows, *c.at_0s).header.result, 0);
  }
  terminal.RunUntil(7);
  return {FirstAlarm(terminal, kCollisionAlarm), FirstAlarm(terminal, kBlindSpotRightAlarm)};
}

// What is warned of is warned of when it is without any window: a window that holds the speed
// costs no time, whenever it was sent.
TEST_P(FeedWindowEdges, DecideTheForwardAndBlindSpotWarnings) {
  const EdgeCase& c = GetParam();
  const auto [collision_s, blind_spot_s] = FirstWarnings(c);
  EXPECT_EQ(collision_s.has_value(), c.warned);
  EXPECT_EQ(blind_spot_s.has_value(), c.warned);
  if (!c.warned || !c.at_0s) return;
  const auto [sound_collision_s, sound_blind_spot_s] = FirstWarnings({"sound", {}, {}, true});
  ASSERT_TRUE(sound_collision_s && sound_blind_spot_s);
  EXPECT_LE(*collision_s, *sound_collision_s + 0.05);
  EXPECT_LE(*blind_spot_s, *sound_blind_spot_s + 0.05);
}

}  // namespace
}  // namespace sim
