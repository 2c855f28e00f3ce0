// Speed signals as real vehicles deliver them, played by the desk host over the service's channel:
// sensors that update every 0.02 to 1 s, hosts that report every 10 to 200 ms, and faults of the
// sensor, in drives whose warnings depend on the speed. Each warning comes when it does with a
// fresh sensor and a sound signal, later by no more than the sensor's own lag, or, for a fault, at
// worst once the fault is over.

#include <gmock/gmock.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/sweep.h"
#include "tests/system/drives.h"

namespace sim {
namespace {

constexpr int kPhoneAlarm = 8, kLaneAlarm = 45, kBlindSpotRightAlarm = 99;

// The blind-spot camera's frames are fed from 1 km/h only, and up to its 60 km/h: while a fault's
// 0 or 255 holds them back its tracking loses the person, who must be seen anew, some 1.04 s of
// frames, once the fault is over.
constexpr double kBlindSpotRegainS = 1.2;

struct DriveCase {
  const char* name;
  Scene (*scene)();
  double length_s;
  double fault_from_s;
  std::vector<int> alarms;
};

Figure WalkerOnTheRight(double from_s) {
  Figure walker{Camera::kRightRear};
  walker.bottom_px = {{from_s, 271}, {from_s + 4, 431}};
  walker.height_px = 150;
  return walker;
}

/// From 20 to 50 km/h at 5 m/s² toward a car standing 87 m ahead, with a phone at the driver's ear
/// and a person walking into the right blind spot.
Scene StartTowardACar() {
  Scene scene;
  scene.speed_kmh = Curve({{1, 20}, {1 + 30 / 18.0, 50}});
  scene.road_users.push_back({Kind::kCar, 87});
  scene.driver.phone = Curve::During(1, 60);
  scene.figures.push_back(WalkerOnTheRight(4));
  return scene;
}

/// From 30 to 80 km/h at 5 m/s², then a drift of 1.2 m to the left over 3.6 s.
Scene DriftAfterAStart() {
  Scene scene;
  scene.speed_kmh = Curve({{1, 30}, {1 + 50 / 18.0, 80}});
  scene.x_m = Curve({{4, 0}, {7.6, -1.2}});
  return scene;
}

/// A brake at 9 m/s² from 100 km/h to a stop, and moving off at 2 m/s² beside a person.
Scene BrakeThenMoveOff() {
  Scene scene;
  scene.speed_kmh = Curve({{1, 100}, {1 + 100 / 32.4, 0}, {6, 0}, {8.5, 18}});
  scene.figures.push_back(WalkerOnTheRight(6));
  return scene;
}

const DriveCase kDrives[] = {
    {"StartTowardACar",
     StartTowardACar,
     8.5,
     3.5,
     {kCollisionAlarm, kPhoneAlarm, kBlindSpotRightAlarm}},
    {"DriftAfterAStart", DriftAfterAStart, 9, 5.5, {kLaneAlarm}},
    {"BrakeThenMoveOff", BrakeThenMoveOff, 11, 7, {kBlindSpotRightAlarm}},
};

struct FaultCase {
  const char* name;
  double length_s;
  double kmh;
};

const FaultCase kFaults[] = {{"None", 0, 0},        {"ZeroFor400ms", 0.4, 0},
                             {"ZeroFor1s", 1, 0},   {"ZeroFor3s", 3, 0},
                             {"ZeroFor10s", 10, 0}, {"Read255For3s", 3, 255}};

constexpr double kSensorPeriods[] = {0.02, 0.1, 0.2, 0.5, 1};
constexpr double kReportPeriods[] = {0.01, 0.04, 0.2};

using FirstTimes = std::map<int, double>;

FirstTimes Play(const DriveCase& drive, SpeedSignal signal, std::vector<SpeedFault> faults) {
  TerminalSetup setup;
  setup.functions = {"forward", "driver", "right_rear"};
  setup.settings = {{"blind_spot", 1}, {"blind_spot_until_kmh", 60}, {"collision_ds", 24}};
  setup.speed_signal = signal;
  setup.speed_faults = std::move(faults);
  Terminal terminal(setup, drive.scene());
  terminal.Boot();
  terminal.RunUntil(drive.length_s);
  FirstTimes first_s;
  for (const Event& event : terminal.events()) {
    if (event.kind == Event::Kind::kAlarm) first_s.emplace(event.alarm_id, event.t_s);
  }
  return first_s;
}

/// The drive with a fresh sensor and a sound signal, at one report period; played once.
const FirstTimes& Reference(const DriveCase& drive, double report_s) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, double>, FirstTimes> played;
  const std::lock_guard lock(mutex);
  const auto key = std::pair(std::string(drive.name), report_s);
  if (played.count(key) == 0) played[key] = Play(drive, {std::nullopt, 0, report_s}, {});
  return played[key];
}

using Param = std::tuple<int, int>;  // Indices into kDrives and kFaults.

class SpeedTable : public testing::TestWithParam<Param> {};

TEST_P(SpeedTable, EachWarningComesAsWithAFreshSoundSignalOrOnceTheFaultIsOver) {
  const DriveCase& drive = kDrives[std::get<0>(GetParam())];
  const FaultCase& fault = kFaults[std::get<1>(GetParam())];
  const double fault_until_s = fault.length_s > 0 ? drive.fault_from_s + fault.length_s : 0;
  // Every report period with every sensor period; where sweeps are sampled, a few of the pairs.
  std::vector<std::pair<double, double>> periods;
  for (const double report_s : kReportPeriods) {
    for (const double sensor_s : kSensorPeriods) periods.emplace_back(report_s, sensor_s);
  }
  for (const auto& [report_s, sensor_s] : test::SweepSample(
           std::move(periods), 4, std::get<0>(GetParam()) * 16 + std::get<1>(GetParam()))) {
    const FirstTimes& reference = Reference(drive, report_s);
    for (const int alarm : drive.alarms) {
      ASSERT_EQ(reference.count(alarm), 1u) << drive.name << ": the drive itself lacks " << alarm;
    }
    std::vector<SpeedFault> faults;
    if (fault.length_s > 0) faults.push_back({drive.fault_from_s, fault_until_s, fault.kmh});
    const FirstTimes got = Play(drive, {std::nullopt, sensor_s, report_s}, faults);
    std::string row = std::string(drive.name) + " " + fault.name + " sensor " +
                      std::to_string(sensor_s).substr(0, 4) + " s, reports " +
                      std::to_string(report_s).substr(0, 4) + " s:";
    for (const int alarm : drive.alarms) {
      const double reference_s = reference.at(alarm);
      const auto came = got.find(alarm);
      char cell[64];
      std::snprintf(cell, sizeof cell, " %d at %s (%.2f)", alarm,
                    came == got.end() ? "never" : std::to_string(came->second).substr(0, 4).c_str(),
                    reference_s);
      row += cell;
      // A sensor's lag delays what its speed gates by up to its period and a report.
      const double regain_s =
          alarm == kBlindSpotRightAlarm && fault.length_s > 0 ? kBlindSpotRegainS : 0;
      const double due_s =
          std::max(reference_s, fault_until_s) + regain_s + sensor_s + report_s + 0.3;
      if (due_s < drive.length_s) {
        EXPECT_NE(came, got.end()) << row;
      }
      if (came != got.end()) {
        EXPECT_LE(came->second, due_s) << row;
      }
    }
    for (const auto& [alarm, t_s] : got) {
      EXPECT_EQ(reference.count(alarm), 1u)
          << row << ": alarm " << alarm << " at " << t_s << " that the sound signal lacks";
    }
    std::printf("%s\n", row.c_str());
  }
}

// Every drive against every fault; where sweeps are sampled, one of them, chosen by the seed, at a
// few of its periods.
std::vector<Param> Cells() {
  std::vector<Param> cells;
  for (int drive = 0; drive < static_cast<int>(std::size(kDrives)); ++drive) {
    for (int fault = 0; fault < static_cast<int>(std::size(kFaults)); ++fault) {
      cells.emplace_back(drive, fault);
    }
  }
  return test::SweepSample(std::move(cells), 1);
}

INSTANTIATE_TEST_SUITE_P(, SpeedTable, testing::ValuesIn(Cells()),
                         [](const testing::TestParamInfo<Param>& info) {
                           return std::string(kDrives[std::get<0>(info.param)].name) +
                                  kFaults[std::get<1>(info.param)].name;
                         });

}  // namespace
}  // namespace sim
