// A host that reports the vehicle state every 10 ms, as fast as hosts do, and a sensor dead at 0
// for a moment while the vehicle closes on a slower car: the headway warning comes when the gap
// makes it due, or at worst once the fault is over, for sensors of every period.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "tests/system/drives.h"

namespace sim {
namespace {

constexpr int kHeadwayAlarm = 46;

// At 60 km/h behind a car 40 m ahead at 45 km/h the gap closes at 15 km/h, 4.17 m/s. The default
// headway of 1 s is 16.7 m at 60 km/h, reached after (40 - 16.7) / 4.17 = 5.6 s.
constexpr double kHeadwayDueS = 5.6;
constexpr double kDriveS = 10;
constexpr double kFaultFromS = 3;
// The warning needs the headway to last a moment, and the tracker to see the gap fall below it.
constexpr double kConfirmS = 0.7;

Scene ClosingOnASlowerCar() {
  Scene scene;
  scene.speed_kmh = 60;
  scene.road_users.push_back({Kind::kCar, 40, 45});
  return scene;
}

using Param = std::tuple<double, double>;  // The sensor's period and the fault's length, s.

class SpeedHeadway : public testing::TestWithParam<Param> {};

TEST_P(SpeedHeadway, WarnsWhenTheGapIsDueOrOnceTheFaultIsOver) {
  const auto [sensor_s, fault_s] = GetParam();
  constexpr double kReportS = 0.01;
  TerminalSetup setup;
  setup.functions = {"forward"};
  setup.speed_signal = {std::nullopt, sensor_s, kReportS};
  if (fault_s > 0) setup.speed_faults = {{kFaultFromS, kFaultFromS + fault_s, 0}};
  Terminal terminal(setup, ClosingOnASlowerCar());
  terminal.Boot();
  terminal.RunUntil(kDriveS);

  double first_s = -1;
  for (const Event& event : terminal.events()) {
    if (event.kind == Event::Kind::kAlarm && event.alarm_id == kHeadwayAlarm) {
      first_s = event.t_s;
      break;
    }
  }
  std::printf("sensor %.2f s, 0 for %.1f s: headway at %.2f s\n", sensor_s, fault_s, first_s);
  ASSERT_GE(first_s, 0) << "the headway warning never came";
  // Before the gap is due it is not yet short; after it, the sensor's lag and a report delay it.
  EXPECT_GE(first_s, kHeadwayDueS - 0.3);
  const double due_s =
      std::max(kHeadwayDueS, kFaultFromS + fault_s) + sensor_s + kReportS + kConfirmS;
  EXPECT_LE(first_s, due_s);
}

INSTANTIATE_TEST_SUITE_P(
    , SpeedHeadway,
    testing::Combine(testing::Values(0.02, 0.2, 1.0), testing::Values(0.0, 0.4, 1.0, 3.0)),
    [](const testing::TestParamInfo<Param>& info) {
      return "Sensor" + std::to_string(std::lround(std::get<0>(info.param) * 1000)) + "msZeroFor" +
             std::to_string(std::lround(std::get<1>(info.param) * 10)) + "Tenths";
    });

}  // namespace
}  // namespace sim
