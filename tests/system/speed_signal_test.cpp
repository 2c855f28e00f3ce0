// The host's speed signal fails for a moment, as a loose plug or a bus error makes it, while the
// cameras see a standing car ahead, a phone at the driver's ear and a person in the blind spot.
// Every warning comes when the scene makes it due, as it does with a sound signal.

#include <gmock/gmock.h>

#include <map>

#include "tests/system/drives.h"

namespace sim {
namespace {

constexpr int kPhoneAlarm = 8, kBlindSpotRightAlarm = 99;

/// At 50 km/h toward a car standing 100 m ahead: the time to collision is 7.2 s - t.
Scene BusyDrive() {
  Scene scene;
  scene.speed_kmh = 50;
  scene.road_users.push_back({Kind::kCar, 100});
  scene.driver.phone = Curve::During(1, 60);
  Figure walker{Camera::kRightRear};
  walker.bottom_px = {{4, 271}, {8, 431}};
  walker.height_px = 150;
  scene.figures.push_back(walker);
  return scene;
}

struct Case {
  const char* name;
  std::vector<SpeedFault> faults;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SpeedSignal : public testing::TestWithParam<Case> {};

INSTANTIATE_TEST_SUITE_P(
    , SpeedSignal,
    testing::Values(Case{"Sound", {}}, Case{"OneSampleOf0", {{4.0, 4.2, 0}}},
                    Case{"ZeroFor400ms", {{4.0, 4.4, 0}}}, Case{"TwentyFor400ms", {{4.0, 4.4, 20}}},
                    Case{"ZeroForASecondWhileTheCarIsNear", {{4.6, 5.6, 0}}},
                    Case{"SpikeTo120", {{4.0, 4.2, 120}}},
                    Case{"ThreeShortOnes", {{3.0, 3.2, 0}, {3.8, 4.0, 0}, {4.4, 4.8, 5}}}),
    testing::PrintToStringParamName());

TEST_P(SpeedSignal, DelaysNoWarning) {
  TerminalSetup setup;
  setup.functions = {"forward", "driver", "right_rear"};
  setup.settings = {{"blind_spot", 1}, {"blind_spot_until_kmh", 60}, {"collision_ds", 24}};
  setup.speed_faults = GetParam().faults;
  Terminal terminal(setup, BusyDrive());
  terminal.Boot();
  terminal.RunUntil(7);

  std::map<int, double> first_s;
  for (const Event& event : terminal.events()) {
    if (event.kind == Event::Kind::kAlarm) first_s.emplace(event.alarm_id, event.t_s);
  }
  // Collision at a time to collision of 2.0 to 2.7 s, the phone 5 s after it is raised, and the
  // walker in the outer band, as the scene files find them.
  const struct {
    int alarm;
    double from_s, until_s;
  } expected[] = {
      {kCollisionAlarm, 4.5, 5.2}, {kPhoneAlarm, 6.0, 6.2}, {kBlindSpotRightAlarm, 5.9, 6.4}};
  for (const auto& e : expected) {
    ASSERT_EQ(first_s.count(e.alarm), 1u) << "alarm " << e.alarm << " never came";
    EXPECT_GE(first_s[e.alarm], e.from_s) << e.alarm;
    EXPECT_LE(first_s[e.alarm], e.until_s) << e.alarm;
  }
}

}  // namespace
}  // namespace sim
