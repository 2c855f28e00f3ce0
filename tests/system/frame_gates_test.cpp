// Settings other than the feed windows that decide which frames a function is given: the function
// switches (5), the extended record with the blind-spot switch and the upper speed of its faster
// frame rate (108), the warning record (110). A host sends each first while driving, just before
// or as the warnings are due, with the functions that run left on: each warning comes as without
// the request.

#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <utility>

#include "tests/system/drives.h"

namespace sim {
namespace {

constexpr int kBlindSpotRightAlarm = 99;
constexpr uint32_t kGetExt = 109, kSetExt = 108;
constexpr size_t kBlindSpotUpperKmh = 34;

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

TerminalSetup Setup() {
  TerminalSetup setup;
  setup.functions = {"forward", "right_rear"};
  setup.settings = {{"blind_spot", 1}, {"blind_spot_until_kmh", 60}, {"collision_ds", 24}};
  return setup;
}

std::optional<double> FirstAlarm(const Terminal& terminal, int alarm_id) {
  for (const Event& event : terminal.events()) {
    if (event.kind == Event::Kind::kAlarm && event.alarm_id == alarm_id) return event.t_s;
  }
  return std::nullopt;
}

struct Case {
  const char* name;
  /// Sends the request and returns its result.
  std::function<int(Terminal&)> send;
  double at_s;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

int SameFunctions(Terminal& terminal) {
  return terminal.Common(kSetFunctions, FunctionsRequest(Setup())).header.result;
}

int ExtReadBack(Terminal& terminal) {
  return terminal.Common(kSetExt, terminal.Common(kGetExt).payload).header.result;
}

/// The blind spot's faster frame rate up to 100 km/h, where it was 60: 50 km/h stays within.
int BlindSpotUpTo100(Terminal& terminal) {
  Bytes ext = terminal.Common(kGetExt).payload;
  ext.at(kBlindSpotUpperKmh) = 100;
  return terminal.Common(kSetExt, ext).header.result;
}

int WarningsReadBack(Terminal& terminal) {
  return terminal.Common(kSetWarnings, terminal.Common(kGetWarnings).payload).header.result;
}

std::pair<std::optional<double>, std::optional<double>> FirstWarnings(const Case* c) {
  Terminal terminal(Setup(), ForwardAndBlindSpotDrive());
  terminal.Boot();
  if (c != nullptr) {
    terminal.RunUntil(c->at_s);
    EXPECT_EQ(c->send(terminal), 0);
  }
  terminal.RunUntil(7.5);
  return {FirstAlarm(terminal, kCollisionAlarm), FirstAlarm(terminal, kBlindSpotRightAlarm)};
}

class FrameGates : public testing::TestWithParam<Case> {};

INSTANTIATE_TEST_SUITE_P(, FrameGates,
                         testing::Values(Case{"SameFunctionsAt3s", SameFunctions, 3},
                                         Case{"SameFunctionsAt4_5s", SameFunctions, 4.5},
                                         Case{"ExtReadBackAt4_5s", ExtReadBack, 4.5},
                                         Case{"BlindSpotFasterUpTo100At4_5s", BlindSpotUpTo100,
                                              4.5},
                                         Case{"WarningsReadBackAt4_5s", WarningsReadBack, 4.5}),
                         testing::PrintToStringParamName());

TEST_P(FrameGates, AFunctionThatRanAndMayRunKeepsRunning) {
  const auto [sound_collision_s, sound_blind_spot_s] = FirstWarnings(nullptr);
  ASSERT_TRUE(sound_collision_s && sound_blind_spot_s);
  const auto [collision_s, blind_spot_s] = FirstWarnings(&GetParam());
  ASSERT_TRUE(collision_s) << "no collision warning";
  ASSERT_TRUE(blind_spot_s) << "no blind-spot warning";
  EXPECT_LE(*collision_s, *sound_collision_s + 0.05);
  EXPECT_LE(*blind_spot_s, *sound_blind_spot_s + 0.05);
}

}  // namespace
}  // namespace sim
