// The speed signals of real hosts just beside the ones a table of periods covers: a sensor that
// reads 0 until it is ready while the vehicle already moves, a dead 0 through a long stop, a 0
// soon after, a gateway that repeats its value during a start, and a bus's "no value" while
// following a car; against the collision, headway, phone, lane and blind-spot warnings. Each
// faulted drive is played beside its sound twin through the service as the desk speaks it: each
// warning of the twin comes no later than the later of its sound time and the fault's end plus the
// time that warning takes to see its cause, and no warning comes that the twin lacks.

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "adas/vehicle_speed.h"
#include "tests/support/sweep.h"
#include "tests/system/drives.h"

namespace sim {
namespace {

// The collision warning needs its target tracked anew, the headway warning the middle of its last
// 11 forward frames, once the speed is back: both within 0.7 s after a fault that the speed before
// it ends.
constexpr double kSeeCauseS = 0.7;
// The blind-spot camera's frames are fed from 1 km/h only: while a fault's 0 holds them back its
// tracking loses the person, who must be seen anew, some 1.04 s of frames, once the fault is over.
constexpr double kBlindSpotRegainS = 1.2;
constexpr double kHoldS = zq::vehicle::SpeedModel::kLongestHoldMs / 1000.0;
constexpr int kLaneAlarm = 45, kBlindSpotRightAlarm = 99;

using FirstTimes = std::map<int, double>;

struct Row {
  const char* name;
  Scene (*scene)();
  double length_s;
  std::vector<SpeedFault> faults;
  /// The sensor's own curve where it differs from the vehicle's (a gateway that repeats a value).
  std::optional<Curve> (*sensor_kmh)();
  /// The value after the fault is beyond reach of the one before, and held first.
  bool held = false;
  /// With the right blind-spot camera.
  bool blind_spot = false;
};

Scene CruiseTowardACar(double kmh, double gap_m) {
  Scene scene;
  scene.speed_kmh = kmh;
  scene.road_users.push_back({Kind::kCar, gap_m});
  scene.driver.phone = Curve::During(1, 60);
  return scene;
}

/// From standing at 4 m/s² to 50 km/h toward a car 60 m ahead, with a phone at the driver's ear.
Scene MoveOffTowardACar() {
  Scene scene = CruiseTowardACar(0, 60);
  scene.speed_kmh = Curve({{1, 0}, {1 + 50 / 14.4, 50}});
  return scene;
}

/// 30 km/h, a stop at 5 m/s² at 2 s, 12 s standing, then 4 m/s² to 40 km/h toward a standing car.
Scene StopAndGo() {
  Scene scene;
  scene.speed_kmh = Curve({{2, 30}, {2 + 30 / 18.0, 0}, {15.7, 0}, {15.7 + 40 / 14.4, 40}});
  scene.road_users.push_back({Kind::kCar, 80});
  return scene;
}

/// From 20 to 80 km/h at 2 m/s² from 1 s toward a car standing 140 m ahead.
Scene SlowStart() {
  Scene scene;
  scene.speed_kmh = Curve({{1, 20}, {1 + 60 / 7.2, 80}});
  scene.road_users.push_back({Kind::kCar, 140});
  return scene;
}

/// A gateway that repeats its value from 3 s to 7 s of the slow start.
std::optional<Curve> StuckDuringTheStart() {
  const Curve truth = SlowStart().speed_kmh;
  return Curve({{1, 20}, {3, truth.At(3)}, {7, truth.At(3)}, {7, truth.At(7)}, {1 + 60 / 7.2, 80}});
}

/// Closing at 3.3 m/s on a car 43 m ahead until it speeds up at 3 s, then following it at 60 km/h
/// about 2 s ahead: never close enough for a headway warning. The first seconds matter: the
/// headway warning is given only of a car that has once moved against the vehicle, so behind a
/// car that always kept its distance no reading of the speed could warn, whatever it was.
Scene FollowingACar() {
  Scene scene;
  scene.speed_kmh = 60;
  scene.road_users.push_back({Kind::kCar, 43.3, Curve({{3, 48}, {3.5, 60}})});
  return scene;
}

/// From 30 to 80 km/h at 5 m/s², then a drift of 1.2 m to the left over 3.6 s.
Scene DriftAfterAStart() {
  Scene scene;
  scene.speed_kmh = Curve({{1, 30}, {1 + 50 / 18.0, 80}});
  scene.x_m = Curve({{4, 0}, {7.6, -1.2}});
  return scene;
}

/// A gateway that repeats its value from 1.5 s to 3.5 s of the start before the drift: 39 km/h,
/// below the lane warning's minimum, while the vehicle reaches 75.
std::optional<Curve> StuckBeforeTheDrift() {
  const Curve truth = DriftAfterAStart().speed_kmh;
  return Curve({{1, 30},
                {1.5, truth.At(1.5)},
                {3.5, truth.At(1.5)},
                {3.5, truth.At(3.5)},
                {1 + 50 / 18.0, 80}});
}

Figure WalkerOnTheRight(double from_s) {
  Figure walker{Camera::kRightRear};
  walker.bottom_px = {{from_s, 271}, {from_s + 4, 431}};
  walker.height_px = 150;
  return walker;
}

/// From 20 to 50 km/h at 5 m/s² with a person walking into the right blind spot from 4 s.
Scene StartBesideAPerson() {
  Scene scene;
  scene.speed_kmh = Curve({{1, 20}, {1 + 30 / 18.0, 50}});
  scene.figures.push_back(WalkerOnTheRight(4));
  return scene;
}

/// A brake at 9 m/s² from 100 km/h to a stop, and moving off at 2 m/s² beside a person.
Scene BrakeThenMoveOffBesideAPerson() {
  Scene scene;
  scene.speed_kmh = Curve({{1, 100}, {1 + 100 / 32.4, 0}, {6, 0}, {8.5, 18}});
  scene.figures.push_back(WalkerOnTheRight(6));
  return scene;
}

std::optional<Curve> SameAsTheVehicle() { return std::nullopt; }

const Row kRows[] = {
    {"NotReadyFor2sAt50",
     [] { return CruiseTowardACar(50, 87); },
     7,
     {{0, 2, 0}},
     SameAsTheVehicle},
    // One report of garbage as the sensor becomes ready: read for that report only.
    {"NotReadyFor2sAt50ThenOneFalseReport",
     [] { return CruiseTowardACar(50, 87); },
     7,
     {{0, 2, 0}, {2, 2.04, 222}},
     SameAsTheVehicle},
    {"NotReadyFor3sAt50",
     [] { return CruiseTowardACar(50, 87); },
     7,
     {{0, 3, 0}},
     SameAsTheVehicle},
    {"NotReadyUntil36DuringAMoveOff", MoveOffTowardACar, 9, {{0, 3.5, 0}}, SameAsTheVehicle, true},
    {"NotReadyUntil50DuringAMoveOff", MoveOffTowardACar, 9, {{0, 4.5, 0}}, SameAsTheVehicle, true},
    {"FixAt72After5sOf0",
     [] { return CruiseTowardACar(72, 150); },
     9,
     {{0, 5, 0}},
     SameAsTheVehicle},
    // The frames fed during the 0 are judged at 0, also by the layer's own speed gate, so the
    // warning comes from the first frame after it: 3.36 s with reports every 40 ms.
    {"DeadAtTheCollisionsOnsetAt40",
     [] { return CruiseTowardACar(40, 60); },
     6,
     {{3.08, 3.3, 0}},
     SameAsTheVehicle},
    {"NotReadyThenOne0At10s",
     [] { return CruiseTowardACar(60, 250); },
     14,
     {{0, 0.5, 0}, {10, 10.04, 0}},
     SameAsTheVehicle},
    {"DeadThroughA12sStop", StopAndGo, 23, {{3, 19, 0}}, SameAsTheVehicle},
    {"StuckFor4sDuringAStart", SlowStart, 11, {}, StuckDuringTheStart, true},
    {"NoValueFor3sWhileFollowing", FollowingACar, 12, {{6, 9, 255}}, SameAsTheVehicle},
    {"NoValueFor3sThenOneFalseReportWhileFollowing",
     FollowingACar,
     12,
     {{6, 9, 255}, {9, 9.04, 150}},
     SameAsTheVehicle},
    {"NotReadyUntil66BeforeTheDrift", DriftAfterAStart, 9, {{0, 3, 0}}, SameAsTheVehicle, true},
    {"StuckFor2sBeforeTheDrift", DriftAfterAStart, 9, {}, StuckBeforeTheDrift, true},
    {"DeadFor3sAtTheTouch", DriftAfterAStart, 11, {{5, 8, 0}}, SameAsTheVehicle},
    {"NotReadyFor5sBesideAPerson",
     StartBesideAPerson,
     10,
     {{0, 5, 0}},
     SameAsTheVehicle,
     true,
     true},
    {"DeadThroughTheStopAndTheMoveOffBesideAPerson",
     BrakeThenMoveOffBesideAPerson,
     12,
     {{4, 8, 0}},
     SameAsTheVehicle,
     false,
     true},
};

FirstTimes Play(const Row& row, SpeedSignal signal, bool faulted) {
  TerminalSetup setup;
  setup.settings = {{"collision_ds", 24}};
  if (row.blind_spot) {
    setup.functions.insert("right_rear");
    setup.settings["blind_spot"] = 1;
    setup.settings["blind_spot_until_kmh"] = 60;
  }
  if (faulted) {
    setup.speed_faults = row.faults;
    signal.kmh = row.sensor_kmh();
  }
  setup.speed_signal = signal;
  Terminal terminal(setup, row.scene());
  terminal.Boot();
  terminal.RunUntil(row.length_s);
  FirstTimes first_s;
  for (const Event& event : terminal.events()) {
    if (event.kind == Event::Kind::kAlarm) first_s.emplace(event.alarm_id, event.t_s);
  }
  return first_s;
}

/// When the sensor is sound again: a gateway's repeated value ends where its curve rejoins the
/// vehicle's.
double FaultEndS(const Row& row) {
  double end_s = 0;
  if (const std::optional<Curve> sensor = row.sensor_kmh(); sensor) {
    const Curve truth = row.scene().speed_kmh;
    for (double t = 0; t < row.length_s; t += 0.01) {
      if (std::fabs(sensor->At(t) - truth.At(t)) > 0.5) end_s = t + 0.01;
    }
  }
  for (const SpeedFault& fault : row.faults) end_s = std::max(end_s, fault.until_s);
  return end_s;
}

class SpeedCases : public testing::TestWithParam<Row> {};

TEST_P(SpeedCases, EachWarningOfTheSoundTwinComesOnceTheFaultIsOverAndNoOther) {
  const Row& row = GetParam();
  std::vector<std::pair<double, double>> periods_s;  // report, sensor
  for (const double report_s : {0.04, 0.2}) {
    for (const double sensor_s : {0.02, 1.0}) periods_s.emplace_back(report_s, sensor_s);
  }
  for (const auto& [report_s, sensor_s] :
       test::SweepSample(periods_s, 1, static_cast<uint32_t>(row.length_s * 10))) {
    const SpeedSignal signal{std::nullopt, sensor_s, report_s};
    const FirstTimes twin = Play(row, signal, false);
    const FirstTimes got = Play(row, signal, true);
    std::string line = std::string(row.name) + ", sensor " + std::to_string(sensor_s).substr(0, 4) +
                       " s, reports " + std::to_string(report_s).substr(0, 4) + " s:";
    for (const auto& [alarm, sound_s] : twin) {
      const auto came = got.find(alarm);
      char cell[64];
      std::snprintf(cell, sizeof cell, " %d at %s (sound %.2f)", alarm,
                    came == got.end() ? "never" : std::to_string(came->second).substr(0, 5).c_str(),
                    sound_s);
      line += cell;
      // Every warning of the twin comes. Where the value after the fault is beyond reach of the
      // one before (a rise out of 0 during a move-off, a gateway's release) the model holds it
      // for up to kLongestHoldMs first, and the fault's effect ends only then.
      EXPECT_NE(came, got.end()) << line;
      if (came == got.end()) continue;
      const double see_cause_s = alarm == kBlindSpotRightAlarm ? kBlindSpotRegainS : kSeeCauseS;
      const double due_s =
          std::max(sound_s, FaultEndS(row) + (row.held ? kHoldS : 0) + see_cause_s) + sensor_s +
          report_s;
      EXPECT_LE(came->second, due_s) << line;
    }
    for (const auto& [alarm, t_s] : got) {
      EXPECT_EQ(twin.count(alarm), 1u)
          << line << ": alarm " << alarm << " at " << t_s << " that the sound twin lacks";
    }
    std::printf("%s\n", line.c_str());
  }
}

// The blind-spot camera's region waits until the camera has delivered for a while. The service
// asks the host for 12 frames a second once the speed passes 30 km/h, so a wait in frames would
// make the first warning depend on when that happened: past 30 km/h at 0.8 s, 100 frames take
// until 7.5 s, long after the person has walked in.
TEST(BlindSpotRegion, TheFirstWarningDoesNotDependOnTheSpeedsHistory) {
  struct Drive {
    const char* name;
    Curve kmh;
  };
  const Drive drives[] = {
      {"steady at 20 km/h, 25 frames a second throughout", Curve(20)},
      {"from 25 to 50 km/h, past 30 at 0.8 s", Curve({{0.5, 25}, {0.5 + 25 / 18.0, 50}})},
      {"from 20 to 50 km/h, past 30 at 1.6 s", Curve({{1, 20}, {1 + 30 / 18.0, 50}})},
      {"standing 3 s, then 2 m/s² to 40 km/h, past 30 at 7.2 s",
       Curve({{3, 0}, {3 + 40 / 7.2, 40}})},
  };
  // The person walks in from 4 s; once the camera is watched, the warning takes the person's own
  // time to see, whatever the frame rate: within two frames at 12 a second.
  constexpr double kSpreadS = 2 / 12.0;
  std::optional<double> first_s;
  for (const Drive& drive : drives) {
    TerminalSetup setup;
    setup.functions.insert("right_rear");
    setup.settings["blind_spot"] = 1;
    setup.settings["blind_spot_until_kmh"] = 60;
    Scene scene;
    scene.speed_kmh = drive.kmh;
    scene.figures.push_back(WalkerOnTheRight(4));
    Terminal terminal(setup, scene);
    terminal.Boot();
    terminal.RunUntil(9);
    std::optional<double> warned_s;
    for (const Event& event : terminal.events()) {
      if (event.kind == Event::Kind::kAlarm && event.alarm_id == kBlindSpotRightAlarm) {
        warned_s = event.t_s;
        break;
      }
    }
    ASSERT_TRUE(warned_s.has_value()) << drive.name;
    std::printf("%s: blind spot at %.2f s\n", drive.name, *warned_s);
    if (!first_s) first_s = warned_s;
    EXPECT_NEAR(*warned_s, *first_s, kSpreadS) << drive.name;
  }
}

// A host that sends one "no value" and then nothing for 3 s, on a cruise at 80 km/h that drifts
// out of its lane: the speed before it holds for a second after the last report with a value, then
// the vehicle is of unknown speed, though no report has come to say so. A departure warned of
// within the second comes as with the sound twin, whose same silence keeps its speed; one due only
// after the second waits until the host reports again.
TEST(SpeedSilence, ANoValueFollowedBySilenceHoldsTheSpeedForASecond) {
  constexpr double kReportS = 0.2, kSilenceS = 3;
  Scene scene;
  scene.speed_kmh = 80;
  scene.x_m = Curve({{4, 0}, {7.6, -1.2}});
  const auto first_lane_s = [&](const std::vector<SpeedFault>& faults,
                                std::optional<double> silence_from_s) {
    TerminalSetup setup;
    setup.speed_signal.report_period_s = kReportS;
    setup.speed_faults = faults;
    if (silence_from_s) setup.speed_silences = {{*silence_from_s, *silence_from_s + kSilenceS}};
    Terminal terminal(setup, scene);
    terminal.Boot();
    terminal.RunUntil(12);
    std::optional<double> first_s;
    for (const Event& event : terminal.events()) {
      if (event.kind == Event::Kind::kAlarm && event.alarm_id == kLaneAlarm && !first_s) {
        first_s = event.t_s;
      }
    }
    return first_s;
  };
  const std::optional<double> sound_s = first_lane_s({}, std::nullopt);
  ASSERT_TRUE(sound_s.has_value());
  const double hold_s = zq::vehicle::SpeedModel::kNoSpeedHoldMs / 1000.0;
  // The one report within [from - kReportS, from) carries the "no value"; the last value came
  // one report period before it, so from 2 to 1 report periods before the silence.
  for (const double last_value_before_s : {hold_s - 0.4, hold_s + 0.4}) {
    const double silence_from_s = *sound_s - last_value_before_s + 1.5 * kReportS;
    const std::optional<double> twin_s = first_lane_s({}, silence_from_s);
    const std::optional<double> got_s =
        first_lane_s({{silence_from_s - kReportS, silence_from_s, 255}}, silence_from_s);
    ASSERT_TRUE(twin_s.has_value()) << last_value_before_s;
    EXPECT_NEAR(*twin_s, *sound_s, kReportS) << "the silence alone changes nothing";
    std::printf(
        "last value %.1f s before the sound warning at %.2f: lane warning at %.2f (twin "
        "%.2f)\n",
        last_value_before_s, *sound_s, got_s.value_or(-1), *twin_s);
    if (last_value_before_s < hold_s) {
      ASSERT_TRUE(got_s.has_value());
      EXPECT_LE(*got_s, *twin_s + kReportS) << "within the hold";
    } else if (got_s) {
      EXPECT_GE(*got_s, silence_from_s + kSilenceS) << "while the speed is unknown";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    , SpeedCases,
    testing::ValuesIn(test::SweepSample(std::vector<Row>(std::begin(kRows), std::end(kRows)), 3)),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sim
