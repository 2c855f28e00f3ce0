#include "platform/vehicle_speed.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace test {
namespace {

using zq::vehicle::SpeedModel;
using zq::vehicle::SpeedSignal;

/// The vehicle's true speed, km/h, at a time in seconds.
using Drive = std::function<double(double)>;

/// From `from` km/h at `rate` m/s² (negative: braking) from t = 1 s, down to 0 or up to `to`.
Drive Ramp(double from, double rate, double to) {
  return [=](double t) {
    const double v = from + rate * 3.6 * std::max(0.0, t - 1);
    return rate >= 0 ? std::min(v, to) : std::max(v, to);
  };
}

/// Stop and go: 0 to 30 km/h at 6 m/s², 3 s at 30, 10 m/s² to 0, 2 s standing, and again.
double StopAndGo(double t) {
  const double phase = std::fmod(t, 8.8);
  constexpr double up_s = 30 / 21.6, down_s = 30 / 36.0;
  if (phase < up_s) return 21.6 * phase;
  if (phase < up_s + 3) return 30;
  if (phase < up_s + 3 + down_s) return 30 - 36 * (phase - up_s - 3);
  return 0;
}

/// Steps of 1 km/h every 0.3 s between 49 and 51.
double Dither(double t) { return 50 + (static_cast<int>(t / 0.3) % 3) - 1; }

struct Fault {
  double from_s = 0, length_s = 0;
  /// The value reported while it lasts; NaN: the sensor's last value before it.
  double kmh = 0;
};

struct Played {
  std::vector<double> t_s, truth, reported, held;
  std::vector<bool> jumping;
};

/// A sensor that measures every `sensor_s` and a host that reports every `report_s` the sensor's
/// last value in whole km/h, for `length_s`, each with its own phase.
Played Play(const Drive& drive, double sensor_s, double report_s, double length_s,
            Fault fault = {}) {
  SpeedSignal speed;
  Played run;
  const double sensor_phase_s = 0.37 * sensor_s, report_phase_s = 0.61 * report_s;
  double stuck_kmh = 0;
  for (double t = report_phase_s; t < length_s; t += report_s) {
    const double measured_s =
        std::floor((t - sensor_phase_s) / sensor_s) * sensor_s + sensor_phase_s;
    double kmh = std::round(drive(std::max(0.0, measured_s)));
    if (t < fault.from_s) stuck_kmh = kmh;
    if (t >= fault.from_s && t < fault.from_s + fault.length_s) {
      kmh = std::isnan(fault.kmh) ? stuck_kmh : fault.kmh;
    }
    const auto now_ms = static_cast<uint64_t>(std::llround(t * 1000)) + 100'000;
    run.t_s.push_back(t);
    run.truth.push_back(drive(t));
    run.reported.push_back(kmh);
    run.held.push_back(speed.Take(static_cast<float>(kmh), now_ms));
    run.jumping.push_back(speed.IsJumping(now_ms));
  }
  return run;
}

/// The held speed is within 5 km/h of the truth, or of the truth 0.6 s before.
bool Follows(const Played& run, const Drive& drive, size_t i) {
  const double t = run.t_s[i];
  for (double lag_s = 0; lag_s <= 0.6; lag_s += 0.01) {
    if (std::fabs(run.held[i] - drive(std::max(0.0, t - lag_s))) <= 5) return true;
  }
  return false;
}

const struct Named {
  const char* name;
  Drive drive;
} kDrives[] = {
    {"a start at 6 m/s²", Ramp(0, 6, 100)},
    {"a start at 5 m/s² from 20", Ramp(20, 5, 72)},
    {"a brake at 10 m/s² from 100", Ramp(100, -10, 0)},
    {"a brake at 9 m/s² from 100", Ramp(100, -9, 0)},
    {"stop and go", StopAndGo},
    {"steps of 1 km/h", Dither},
};
constexpr double kSensorPeriods[] = {0.02, 0.1, 0.2, 0.5, 1};
constexpr double kReportPeriods[] = {0.01, 0.04, 0.2};

TEST(SpeedSignal, FollowsEveryRealSignalAndNeverSeesAJump) {
  for (const Named& drive : kDrives) {
    for (const double sensor_s : kSensorPeriods) {
      for (const double report_s : kReportPeriods) {
        const Played run = Play(drive.drive, sensor_s, report_s, 20);
        size_t refused = 0, stray = 0, jumps = 0;
        for (size_t i = 0; i < run.held.size(); ++i) {
          refused += run.held[i] != run.reported[i];
          // A sensor slower than that lags by its own period, which no reader can make good.
          stray += sensor_s <= 0.5 && !Follows(run, drive.drive, i);
          jumps += run.jumping[i];
        }
        const std::string what = std::string(drive.name) + ", sensor " + std::to_string(sensor_s) +
                                 " s, reports " + std::to_string(report_s) + " s";
        EXPECT_EQ(refused, 0u) << what;
        EXPECT_EQ(stray, 0u) << what;
        EXPECT_EQ(jumps, 0u) << what;
      }
    }
  }
}

/// At 60 km/h steady, a fault from 5 s: what the readers get, and for how long.
TEST(SpeedSignal, AFaultCostsOnlyItsOwnTimeAndEndsWhenTheSignalIsSound) {
  const Drive steady = [](double) { return 60; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double sensor_s : kSensorPeriods) {
    for (const double report_s : kReportPeriods) {
      for (const double length_s : {0.04, 0.4, 1.0, 3.0, 10.0}) {
        for (const double fault_kmh : {0.0, 255.0, nan}) {
          const Fault fault{5, length_s, fault_kmh};
          const Played run = Play(steady, sensor_s, report_s, 20, fault);
          const std::string what = "sensor " + std::to_string(sensor_s) + " s, reports " +
                                   std::to_string(report_s) + " s, " + std::to_string(fault_kmh) +
                                   " for " + std::to_string(length_s) + " s";
          for (size_t i = 0; i < run.held.size(); ++i) {
            const double t = run.t_s[i];
            const bool in_fault = t >= fault.from_s && t < fault.from_s + length_s;
            if (!in_fault) {
              ASSERT_EQ(run.held[i], 60) << what << " at " << t;
              ASSERT_FALSE(run.jumping[i]) << what << " at " << t;
            } else if (t < fault.from_s + SpeedModel::kLongestHoldMs / 1000.0) {
              // Within the hold, a dead sensor reads 60 or, at a steady speed, a possible stop.
              ASSERT_TRUE(run.held[i] == 60 || fault_kmh == 0) << what << " at " << t;
            }
            if (in_fault && run.jumping[i]) {
              ASSERT_EQ(fault_kmh, 255) << what;
            }
          }
        }
      }
    }
  }
}

TEST(SpeedSignal, ARiseBeyondReachIsAJumpWhileItsFaultLastsAndAtMostFiveSeconds) {
  SpeedSignal speed;
  uint64_t now_ms = 1000;
  const auto report = [&](float kmh, uint64_t after_ms = 40) {
    now_ms += after_ms;
    return speed.Take(kmh, now_ms);
  };
  for (int i = 0; i < 50; ++i) report(30);
  EXPECT_EQ(report(90), 30) << "held";
  EXPECT_TRUE(speed.IsJumping(now_ms));
  EXPECT_EQ(report(90, SpeedModel::kLongestHoldMs), 30) << "the hold lasts its time";
  EXPECT_EQ(report(90, 1), 90) << "and then the report is taken";
  EXPECT_TRUE(speed.IsJumping(now_ms)) << "still distrusted";
  EXPECT_EQ(report(31, 2000), 31) << "back within reach of the speed before";
  EXPECT_FALSE(speed.IsJumping(now_ms)) << "ends the jump at once";

  for (int i = 0; i < 50; ++i) report(30);
  report(90);
  const uint64_t jump_ms = now_ms;
  while (now_ms < jump_ms + SpeedModel::kLongestDistrustMs - 40) report(90);
  EXPECT_TRUE(speed.IsJumping(now_ms)) << "a source that stays jumped";
  report(90);
  EXPECT_FALSE(speed.IsJumping(now_ms)) << "is distrusted 5 s at most";
  EXPECT_EQ(speed.speed_kmh(), 90);

  SpeedSignal fall;
  fall.Take(60, 1000);
  fall.Take(60, 1040);
  fall.Take(0, 1080);
  EXPECT_FALSE(fall.IsJumping(1080)) << "a fall is no jump";
}

TEST(SpeedSignal, AClockThatStandsStillEndsAHoldAfterFiftyReports) {
  SpeedSignal speed;
  speed.Take(50, 1000);
  for (uint32_t i = 1; i <= SpeedModel::kStillClockReports + 1; ++i) {
    EXPECT_EQ(speed.Take(200, 1000), 50) << i;
  }
  EXPECT_EQ(speed.Take(200, 1000), 200);

  SpeedSignal fast;  // 100 reports a second on a running clock: the hold is a matter of time.
  uint64_t now_ms = 1000;
  for (int i = 0; i < 100; ++i) fast.Take(60, now_ms += 10);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(fast.Take(0, now_ms += 10), 60) << i;
  EXPECT_EQ(fast.Take(60, now_ms += 10), 60);
  EXPECT_FALSE(fast.IsJumping(now_ms));
}

TEST(SpeedSignal, NoNumberHoldsTheSpeedForASecondThenStandsUntilANewSpeedIsTaken) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  SpeedSignal speed;
  EXPECT_EQ(speed.Take(nan, 1000), 0) << "nothing before the first speed";
  EXPECT_FALSE(speed.has_speed());
  EXPECT_EQ(speed.Take(80, 1000), 80);
  EXPECT_EQ(speed.Take(inf, 2000), 80);
  EXPECT_EQ(speed.Take(nan, 2001), 0);
  EXPECT_FALSE(speed.has_speed());
  EXPECT_EQ(speed.Take(30, 2002), 30) << "taken as it stands";
  EXPECT_EQ(speed.Take(1, 3000), 1);
  EXPECT_EQ(speed.Take(-4, 3040), 0) << "reversing counts as standing";
  EXPECT_EQ(speed.Take(300, 3080), 0) << "beyond reach of 0";
  EXPECT_EQ(speed.Take(90, 1000), 90) << "a clock that went back starts afresh";
}

}  // namespace
}  // namespace test
