#include "adas/vehicle_speed.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/sweep.h"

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
      for (const double length_s : {0.04, 0.4, 1.0, 3.0, 10.0, 10.6, 30.0}) {
        for (const double fault_kmh : {0.0, 255.0, nan}) {
          const Fault fault{5, length_s, fault_kmh};
          const Played run = Play(steady, sensor_s, report_s, 50, fault);
          const std::string what = "sensor " + std::to_string(sensor_s) + " s, reports " +
                                   std::to_string(report_s) + " s, " + std::to_string(fault_kmh) +
                                   " for " + std::to_string(length_s) + " s";
          for (size_t i = 0; i < run.held.size(); ++i) {
            const double t = run.t_s[i];
            const bool in_fault = t >= fault.from_s && t < fault.from_s + length_s;
            ASSERT_FALSE(run.jumping[i]) << what << " at " << t;
            // The speed before a 0 longer than kLongestFaultMs tells nothing of now: the rise out
            // of the 0 is held as any fault is.
            const bool stale = fault_kmh == 0 && length_s * 1000 > SpeedModel::kLongestFaultMs;
            const double end_s = fault.from_s + length_s;
            if (stale && t >= end_s &&
                t < end_s + SpeedModel::kLongestHoldMs / 1000.0 + 2 * report_s) {
              ASSERT_TRUE(run.held[i] == 0 || run.held[i] == 60) << what << " at " << t;
            } else if (!in_fault || std::isnan(fault_kmh)) {  // NaN: stuck at the steady speed.
              ASSERT_EQ(run.held[i], 60) << what << " at " << t;
            } else if (t <= fault.from_s + SpeedModel::kLongestHoldMs / 1000.0) {
              ASSERT_EQ(run.held[i], 60) << what << " at " << t;
            } else if (t > fault.from_s + SpeedModel::kLongestHoldMs / 1000.0 + report_s) {
              // Then a dead sensor's 0 is taken, and 255 is no value: of unknown speed.
              ASSERT_EQ(run.held[i], 0) << what << " at " << t;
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
  // A value that has just changed: it could not have become 90 since.
  for (int i = 0; i < 50; ++i) report(29.f + i % 2);
  EXPECT_EQ(report(90), 30) << "held";
  EXPECT_TRUE(speed.IsJumping(now_ms));
  EXPECT_EQ(report(90, SpeedModel::kLongestHoldMs), 30) << "the hold lasts its time";
  EXPECT_EQ(report(90, 1), 30)
      << "and then the report is followed, but readers get the speed before";
  EXPECT_TRUE(speed.IsJumping(now_ms)) << "still distrusted";
  EXPECT_EQ(report(31, 2000), 31) << "back within reach of the speed before";
  EXPECT_FALSE(speed.IsJumping(now_ms)) << "ends the jump at once";

  for (int i = 0; i < 50; ++i) report(29.f + i % 2);
  report(90);
  const uint64_t jump_ms = now_ms;
  while (now_ms < jump_ms + SpeedModel::kLongestDistrustMs - 40) {
    ASSERT_EQ(report(90), 30) << "the speed before the jump, " << now_ms - jump_ms;
  }
  EXPECT_TRUE(speed.IsJumping(now_ms)) << "a source that stays jumped";
  EXPECT_EQ(speed.speed_kmh(jump_ms + SpeedModel::kLongestDistrustMs), 90)
      << "is the speed once followed for 5 s, whether or not a report has come since";
  EXPECT_EQ(report(90), 90) << "is followed for 5 s and then is the speed";
  EXPECT_FALSE(speed.IsJumping(now_ms));
  EXPECT_EQ(report(91), 91);
  EXPECT_EQ(report(0), 91) << "a later fault is judged afresh";
  EXPECT_EQ(report(90), 90);
  EXPECT_FALSE(speed.IsJumping(now_ms));

  SpeedSignal fall;
  fall.Take(60, 1000);
  fall.Take(60, 1040);
  fall.Take(0, 1080);
  EXPECT_FALSE(fall.IsJumping(1080)) << "a fall is no jump";
}

// At a low speed a dead sensor's 0 is within reach, as a hard brake could give it, and is taken;
// the speed before it ends the fault with the next report.
TEST(SpeedSignal, ADropoutAtALowSpeedCostsOnlyItsOwnTime) {
  for (const float kmh : {6.f, 10.f, 15.f, 20.f, 24.f, 30.f, 38.f}) {
    for (const uint64_t report_ms : {10u, 40u, 200u}) {
      SpeedSignal speed;
      uint64_t now_ms = 1000;
      for (uint64_t i = 0; i < 2000 / report_ms; ++i) speed.Take(kmh, now_ms += report_ms);
      speed.Take(0, now_ms += report_ms);
      EXPECT_EQ(speed.Take(kmh, now_ms += report_ms), kmh) << kmh << " km/h, " << report_ms;
    }
  }
}

// A sensor dead at 0 while the vehicle moves off: its 0 is within reach of the low speed, and by
// the fault's end the vehicle is faster than 0 can reach. The speed before the fault ends it.
TEST(SpeedSignal, ADeadSensorDuringAStartEndsWithTheSoundSignalAndNoJump) {
  const Drive start = Ramp(0, 5, 40);
  for (const double sensor_s : {0.1, 0.5, 1.0}) {
    for (const double report_s : {0.04, 0.2}) {
      const Fault fault{1.6, 1, 0};
      const Played run = Play(start, sensor_s, report_s, 8, fault);
      for (size_t i = 0; i < run.held.size(); ++i) {
        const double t = run.t_s[i];
        ASSERT_FALSE(run.jumping[i]) << sensor_s << " s, " << report_s << " s, at " << t;
        // A sensor slower than that lags by its own period, which no reader can make good.
        if (t >= fault.from_s + fault.length_s + report_s && sensor_s <= 0.5) {
          ASSERT_TRUE(Follows(run, start, i)) << sensor_s << " s, " << report_s << " s, at " << t;
        }
      }
    }
  }
}

// Just after a change the vehicle can reach little, so a rise of 24 km/h is refused too; only one
// of more than 24 km/h is a jump of the source.
TEST(SpeedSignal, ARiseOfMoreThan24KmhBeyondReachIsAJump) {
  for (const float rise_kmh : {24.f, 25.f}) {
    SpeedSignal speed;
    speed.Take(29, 1000);
    speed.Take(30, 1040);
    EXPECT_EQ(speed.Take(30 + rise_kmh, 1080), 30) << rise_kmh;
    EXPECT_EQ(speed.IsJumping(1080), rise_kmh > SpeedModel::kJumpKmh) << rise_kmh;
  }
}

TEST(SpeedSignal, AClockThatStandsStillEndsAHoldAfterFiftyReports) {
  SpeedSignal speed;
  speed.Take(100, 1000);
  for (uint32_t i = 1; i <= SpeedModel::kStillClockReports; ++i) {
    EXPECT_EQ(speed.Take(20, 1000), 100) << i;
  }
  EXPECT_EQ(speed.Take(20, 1000), 20);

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
  EXPECT_FALSE(speed.has_speed(1000));
  EXPECT_EQ(speed.Take(80, 1000), 80);
  EXPECT_EQ(speed.Take(inf, 2000), 80);
  EXPECT_EQ(speed.Take(nan, 2001), 0);
  EXPECT_FALSE(speed.has_speed(2001));
  EXPECT_EQ(speed.Take(30, 2002), 30) << "taken as it stands";
  EXPECT_EQ(speed.Take(1, 3000), 1);
  EXPECT_EQ(speed.Take(-4, 3040), 0) << "reversing counts as standing";
  EXPECT_EQ(speed.Take(300, 3080), 0) << "no value";
}

// A bus's "no value" is no speed: it never reaches a reader as one.
TEST(SpeedSignal, TheBussNoValueIsNoSpeed) {
  SpeedSignal speed;
  uint64_t now_ms = 1000;
  for (int i = 0; i < 50; ++i) speed.Take(60, now_ms += 40);
  for (uint64_t held_ms = 40; held_ms <= SpeedModel::kNoSpeedHoldMs; held_ms += 40) {
    ASSERT_EQ(speed.Take(255, now_ms += 40), 60) << held_ms;
  }
  EXPECT_EQ(speed.Take(255, now_ms += 40), 0);
  EXPECT_FALSE(speed.has_speed(now_ms)) << "of unknown speed";
  for (int i = 0; i < 100; ++i) ASSERT_EQ(speed.Take(255, now_ms += 40), 0);
  EXPECT_EQ(speed.Take(61, now_ms += 40), 61) << "the next value is taken as it stands";
  EXPECT_FALSE(speed.IsJumping(now_ms));

  // Beyond the byte's "no value" is no value either, not the fastest speed; just below it is the
  // fastest speed, never more.
  for (const float beyond_kmh : {256.f, 300.f, 1e30f}) {
    SpeedSignal beyond;
    uint64_t beyond_ms = 1000;
    for (int i = 0; i < 50; ++i) beyond.Take(80, beyond_ms += 40);
    for (int i = 0; i < 30; ++i) beyond.Take(beyond_kmh, beyond_ms += 40);
    EXPECT_EQ(beyond.speed_kmh(beyond_ms), 0) << beyond_kmh;
    EXPECT_FALSE(beyond.has_speed(beyond_ms)) << beyond_kmh;
  }
  SpeedSignal fastest;
  EXPECT_EQ(fastest.Take(254.6f, 1000), SpeedModel::kFastestKmh);
  EXPECT_EQ(fastest.speed_kmh(1000), SpeedModel::kFastestKmh);
}

// A single "no value" and then silence: the speed before it holds for a second after the last
// report with a value, and then the vehicle is of unknown speed without waiting for another
// report; the next report is taken as it stands. The same silence without the "no value" keeps
// the sound sensor's speed, and holds a rise beyond its reach.
TEST(SpeedSignal, ANoValueFollowedBySilenceEndsItsHoldAtItsTime) {
  constexpr uint64_t kLastValueMs = 10'000;
  const uint64_t hold_ms = SpeedModel::kNoSpeedHoldMs;
  for (const float no_value : {SpeedModel::kNoValueKmh, std::numeric_limits<float>::quiet_NaN()}) {
    for (const bool faulted : {true, false}) {
      SpeedSignal speed;
      for (uint64_t t_ms = 1000; t_ms <= kLastValueMs; t_ms += 200) speed.Take(60, t_ms);
      if (faulted) {
        EXPECT_EQ(speed.Take(no_value, kLastValueMs + 200), 60) << no_value;
      }
      for (const uint64_t after_ms : {hold_ms - 1, hold_ms + 1, uint64_t{2999}}) {
        const bool known = !faulted || after_ms < hold_ms;
        const uint64_t at_ms = kLastValueMs + after_ms;
        EXPECT_EQ(speed.has_speed(at_ms), known) << no_value << " " << faulted << " " << after_ms;
        EXPECT_EQ(speed.speed_kmh(at_ms), known ? 60 : 0) << no_value << " " << after_ms;
        EXPECT_FALSE(speed.IsJumping(at_ms));
      }
      // A clock gone back to before the last value took no time.
      EXPECT_TRUE(speed.has_speed(kLastValueMs - 500)) << no_value << " " << faulted;
      // 60 to 170 km/h within the 3 s of silence and the sensor's second before them is beyond
      // any vehicle's reach (86 km/h at 6 m/s², with 2 km/h of rounding and 7 of noise).
      EXPECT_EQ(speed.Take(170, kLastValueMs + 3000), faulted ? 170 : 60) << no_value;
      EXPECT_FALSE(speed.IsJumping(kLastValueMs + 3000));
    }
  }
}

// A 0 carries no evidence of a reset: whatever the vehicle's speed when the sensor first reads,
// and however long the 0 lasted, its end is no jump.
TEST(SpeedSignal, NoRiseOutOfZeroIsAJump) {
  for (const float first_kmh : {25.f, 36.f, 50.f, 72.f, 130.f}) {
    for (const uint64_t zero_ms : {40u, 2000u, 5000u, 9000u, 10'600u, 30'000u, 120'000u}) {
      for (const bool from_start : {true, false}) {
        SpeedSignal speed;
        uint64_t now_ms = 1000;
        if (!from_start) {
          for (int i = 0; i < 100; ++i) speed.Take(first_kmh, now_ms += 40);
        }
        for (uint64_t t = 0; t < zero_ms; t += 40) speed.Take(0, now_ms += 40);
        const std::string what = std::to_string(first_kmh) + " km/h after " +
                                 std::to_string(zero_ms) + " ms of 0" +
                                 (from_start ? " from the start" : "");
        for (int i = 0; i < 200; ++i) {
          speed.Take(first_kmh, now_ms += 40);
          ASSERT_FALSE(speed.IsJumping(now_ms)) << what;
        }
        EXPECT_EQ(speed.speed_kmh(now_ms), first_kmh) << what;
        // The sensor may fail again at once: one report of 0, then the sound signal.
        for (int i = 0; i < 100; ++i) speed.Take(first_kmh, now_ms += 40);
        speed.Take(0, now_ms += 40);
        EXPECT_EQ(speed.Take(first_kmh, now_ms += 40), first_kmh) << what << ", then one 0";
        EXPECT_FALSE(speed.IsJumping(now_ms)) << what << ", then one 0";
      }
    }
  }
}

// A sensor not ready for its first report while the vehicle moves, then sound, then dead at 0 for
// 1.5 s: the rise out of the first 0 was a move-off, so the later 0 is a fault like any other,
// held for its second, and its end is the sound signal again at once. (From 36 km/h a 0 is within
// a second's hard brake, and is taken.)
TEST(SpeedSignal, ADeadZeroAfterANotReadyStartIsHeldAndEndsAtOnce) {
  for (const float kmh : {72.f, 130.f}) {
    for (const uint64_t report_ms : {40u, 120u, 200u}) {
      SpeedSignal speed;
      speed.Take(0, 100'000);
      for (uint64_t t_ms = report_ms; t_ms < 8000; t_ms += report_ms) {
        const bool dead = t_ms >= 3000 && t_ms < 4500;
        const float got = speed.Take(dead ? 0.f : kmh, 100'000 + t_ms);
        const std::string what = std::to_string(kmh) + " km/h every " + std::to_string(report_ms) +
                                 " ms, at " + std::to_string(t_ms);
        if (t_ms >= 1500 && (t_ms < 3000 + SpeedModel::kLongestHoldMs || !dead)) {
          ASSERT_EQ(got, kmh) << what;
        }
        ASSERT_FALSE(speed.IsJumping(100'000 + t_ms)) << what;
      }
    }
  }
}

// A gateway that repeats the last value while the vehicle gains speed: the honest value at its
// release is within what the vehicle could have made since that value last changed.
TEST(SpeedSignal, AStuckValuesReleaseIsNoJump) {
  for (const double rate : {1.0, 2.0, 3.0, 4.0, 6.0}) {
    for (const double stuck_s : {1.5, 4.0, 7.0, 10.0}) {
      const Drive start = Ramp(20, rate, 130);
      const Fault fault{2, stuck_s, std::numeric_limits<double>::quiet_NaN()};
      const Played run = Play(start, 0.02, 0.04, 2 + stuck_s + 8, fault);
      for (size_t i = 0; i < run.held.size(); ++i) {
        ASSERT_FALSE(run.jumping[i])
            << rate << " m/s², stuck " << stuck_s << " s, at " << run.t_s[i];
      }
      EXPECT_NEAR(run.held.back(), start(run.t_s.back()), 3) << rate << " m/s², stuck " << stuck_s;
    }
  }
}

TEST(SpeedSignal, AClockThatGoesBackTakesNoTimeAndKeepsAFaultInHand) {
  SpeedSignal speed;
  uint64_t now_ms = 10'000;
  for (int i = 0; i < 50; ++i) speed.Take(60, now_ms += 40);
  EXPECT_EQ(speed.Take(0, now_ms += 40), 60) << "a dead sensor";
  now_ms -= 1000;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(speed.Take(0, now_ms += 40), 60) << "still held " << i;
  EXPECT_EQ(speed.Take(60, now_ms += 40), 60);
  EXPECT_FALSE(speed.IsJumping(now_ms)) << "the sound signal again is no jump";
  for (int i = 0; i < 30; ++i) speed.Take(60, now_ms += 40);
  EXPECT_EQ(speed.Take(0, now_ms += 40), 60);
  EXPECT_EQ(speed.Take(0, now_ms + SpeedModel::kLongestHoldMs + 1), 0)
      << "a fault's hold is bound by the time since it began";
}

// A value at 10.0 s, then no value from 10.8 s, the clock stepping back by 0.5 s (to just after
// the value) or by 1.2 s (to before it) and running on: the second of hold ends after 0.2 s more
// of the clock's running, whichever side of the value the step lands, whether a report comes or
// the reader asks; and a sound value after the step is no jump.
TEST(SpeedSignal, AClockThatGoesBackDuringANoValuesHoldDoesNotLengthenIt) {
  constexpr uint64_t kValueMs = 10'000, kNoValueMs = 10'800;
  const uint64_t hold_ms = SpeedModel::kNoSpeedHoldMs;
  for (const uint64_t back_ms : {500u, 1200u}) {
    const uint64_t stepped_ms = kNoValueMs - back_ms;
    const uint64_t over_ms = stepped_ms + (hold_ms - (kNoValueMs - kValueMs));
    const std::string what = "back by " + std::to_string(back_ms) + " ms";
    for (const bool reported : {true, false}) {
      SpeedSignal speed;
      for (uint64_t t_ms = 5000; t_ms <= kValueMs; t_ms += 100) speed.Take(60, t_ms);
      speed.Take(255, kNoValueMs);
      EXPECT_EQ(speed.Take(255, stepped_ms), 60) << what;
      if (reported) speed.Take(255, over_ms);
      EXPECT_TRUE(speed.has_speed(over_ms)) << what << ": a second of the clock's running";
      EXPECT_EQ(speed.speed_kmh(over_ms), 60) << what;
      if (reported) speed.Take(255, over_ms + 1);
      EXPECT_FALSE(speed.has_speed(over_ms + 1)) << what << (reported ? ", reported" : ", asked");
      EXPECT_EQ(speed.speed_kmh(over_ms + 1), 0) << what;
    }
    SpeedSignal sound;
    for (uint64_t t_ms = 5000; t_ms <= kValueMs; t_ms += 100) sound.Take(60, t_ms);
    sound.Take(255, kNoValueMs);
    sound.Take(255, stepped_ms);
    EXPECT_EQ(sound.Take(61, stepped_ms + 100), 61) << what;
    EXPECT_EQ(sound.Take(62, stepped_ms + 200), 62) << what;
    EXPECT_FALSE(sound.IsJumping(stepped_ms + 200)) << what;
  }
}

// ---------------------------------------------------------------------------------------------
// The family of real signals, generated: drives × faults × fault lengths × phases × sensor and
// report periods × noise × repeated reports, each faulted case beside its sound twin.

/// Stand 1 s, move off at `accel` to `cruise_kmh`, cruise 6 s, brake at `brake` to a stop, stand
/// `stop_s`, and move off again to `cruise_kmh`.
struct Journey {
  double accel_mps2, cruise_kmh, brake_mps2, stop_s;

  [[nodiscard]] double up_s() const { return cruise_kmh / 3.6 / accel_mps2; }
  [[nodiscard]] double down_s() const { return cruise_kmh / 3.6 / brake_mps2; }
  [[nodiscard]] double brake_from_s() const { return 1 + up_s() + 6; }
  [[nodiscard]] double stop_from_s() const { return brake_from_s() + down_s(); }
  [[nodiscard]] double again_from_s() const { return stop_from_s() + stop_s; }
  [[nodiscard]] double end_s() const { return again_from_s() + up_s() + 6; }

  [[nodiscard]] double Kmh(double t) const {
    if (t < 1) return 0;
    if (t < brake_from_s()) return std::min(cruise_kmh, accel_mps2 * 3.6 * (t - 1));
    if (t < stop_from_s())
      return std::max(0.0, cruise_kmh - brake_mps2 * 3.6 * (t - brake_from_s()));
    if (t < again_from_s()) return 0;
    return std::min(cruise_kmh, accel_mps2 * 3.6 * (t - again_from_s()));
  }
  /// Where each phase is under way: moving off, cruising, braking, standing.
  [[nodiscard]] double PhaseS(int phase) const {
    switch (phase) {
      case 0:
        return 1 + 0.4 * up_s();
      case 1:
        return 1 + up_s() + 2;
      case 2:
        return brake_from_s() + 0.3 * down_s();
      default:
        return stop_from_s() + 0.3 * stop_s;
    }
  }
};

// Every acceleration, speed, brake and stop appears with each of the others' values at least once;
// then cruises just under and just over the warnings' usual minimum speeds of 30 and 60 km/h.
constexpr Journey kJourneys[] = {
    {1, 60, 3, 10},  {3, 130, 10, 1}, {6, 20, 10, 120}, {6, 130, 3, 10}, {1, 20, 10, 1},
    {3, 60, 3, 120}, {3, 29, 10, 10}, {1, 31, 3, 1},    {6, 59, 3, 1},   {1, 61, 10, 10},
};

enum class FaultKind {
  kNotReady,
  kDead0,
  kNoValue,
  kNoNumber,
  kStuck,
  kSpike25,
  kSpike200,
  kStillClock,
  kClockBack,
  kClockForward
};
constexpr FaultKind kFaultKinds[] = {
    FaultKind::kNotReady,  FaultKind::kDead0,       FaultKind::kNoValue,  FaultKind::kNoNumber,
    FaultKind::kStuck,     FaultKind::kSpike25,     FaultKind::kSpike200, FaultKind::kStillClock,
    FaultKind::kClockBack, FaultKind::kClockForward};
constexpr const char* kFaultNames[] = {
    "not ready",     "dead at 0",      "255",           "no number",    "stuck",
    "a spike of 25", "a spike to 200", "a still clock", "a clock back", "a clock forward"};
constexpr double kFaultLengths[] = {0.04, 0.2, 1, 3, 10, 30};
constexpr double kSweepSensors[] = {0.02, 0.1, 1};
constexpr double kSweepReports[] = {0.01, 0.1, 1};

struct SweepFault {
  FaultKind kind = FaultKind::kDead0;
  double from_s = 0, length_s = 0;
};

struct SweepCase {
  int journey = 0;
  int phase = 0;
  double sensor_s = 0, report_s = 0;
  bool noisy = false, twice = false;
  std::vector<SweepFault> faults;
  /// The sensor's quantisation, km/h.
  double quantum_kmh = 1;

  [[nodiscard]] std::string Name() const {
    std::string name = "journey " + std::to_string(journey) + ", sensor " +
                       std::to_string(sensor_s) + " s, reports " + std::to_string(report_s) + " s" +
                       (noisy ? ", noisy" : "") + (twice ? ", sent twice" : "") +
                       (quantum_kmh != 1 ? ", in steps of " + std::to_string(quantum_kmh) : "");
    for (const SweepFault& fault : faults) {
      name += "; " + std::string(kFaultNames[static_cast<int>(fault.kind)]) + " from " +
              std::to_string(fault.from_s) + " s for " + std::to_string(fault.length_s) + " s";
    }
    return name;
  }
};

struct SweepRun {
  std::vector<double> t_s;
  std::vector<uint64_t> now_ms;
  std::vector<float> reported, held;
  std::vector<bool> jumping, has_speed;
};

bool Inside(const SweepFault& fault, double t) {
  return t >= fault.from_s && t < fault.from_s + fault.length_s;
}

/// Plays the case's signal, with its faults or (`sound`) without; both see the same sensor noise
/// and report times.
SweepRun PlaySweep(const SweepCase& c, bool sound) {
  const Journey& journey = kJourneys[c.journey];
  std::mt19937 random(static_cast<uint32_t>(c.journey * 7919 + c.phase * 104729 + c.sensor_s * 1e4 +
                                            c.report_s * 1e6));
  std::uniform_real_distribution<double> unit(-1, 1);
  const double end_s =
      std::min(journey.end_s(), c.faults.back().from_s + c.faults.back().length_s + 12);
  SweepRun run;
  SpeedSignal speed;
  double sensor_kmh = 0, next_sample_s = 0.37 * c.sensor_s;
  double stuck_kmh = 0;
  double clock_shift_s = 0;
  uint64_t still_ms = 0;
  int still_left = 0;
  std::vector<bool> started(c.faults.size(), false);
  for (double t = 0.61 * c.report_s; t < end_s; t += c.report_s * (1 + unit(random) / 3)) {
    while (next_sample_s <= t) {
      const double noise =
          c.noisy && c.sensor_s <= 0.1 ? 0.02 * journey.Kmh(next_sample_s) * unit(random) : 0;
      sensor_kmh = std::max(0.0, journey.Kmh(next_sample_s) + noise);
      next_sample_s += c.sensor_s;
    }
    double kmh = std::round(sensor_kmh / c.quantum_kmh) * c.quantum_kmh;
    for (size_t f = 0; f < c.faults.size() && !sound; ++f) {
      const SweepFault& fault = c.faults[f];
      const bool inside =
          Inside(fault, t) || (fault.kind == FaultKind::kNotReady && t < fault.from_s);
      if (!started[f] && t >= fault.from_s) {
        started[f] = true;
        if (fault.kind == FaultKind::kClockBack)
          clock_shift_s -= std::clamp(fault.length_s, 0.1, 10.0);
        // Leaps of 1 s to 1 h: the longest fault stands for a clock set forward by an hour.
        if (fault.kind == FaultKind::kClockForward) {
          clock_shift_s += fault.length_s >= 30 ? 3600 : std::max(fault.length_s, 1.0);
        }
        if (fault.kind == FaultKind::kStillClock) {
          still_left =
              static_cast<int>(std::clamp(std::round(fault.length_s / c.report_s), 1.0, 100.0));
          still_ms = 0;
        }
      }
      if (!inside) {
        if (t < fault.from_s) stuck_kmh = kmh;
        continue;
      }
      switch (fault.kind) {
        case FaultKind::kNotReady:
        case FaultKind::kDead0:
          kmh = 0;
          break;
        case FaultKind::kNoValue:
          kmh = 255;
          break;
        case FaultKind::kNoNumber:
          kmh = std::numeric_limits<double>::quiet_NaN();
          break;
        case FaultKind::kStuck:
          kmh = stuck_kmh;
          break;
        case FaultKind::kSpike25:
          kmh = std::min(254.0, kmh + 25);
          break;
        case FaultKind::kSpike200:
          kmh = 200;
          break;
        default:
          break;
      }
    }
    auto now_ms = static_cast<uint64_t>(std::llround((t + clock_shift_s) * 1000)) + 100'000;
    if (still_left > 0) {
      if (still_ms == 0) still_ms = now_ms;
      now_ms = still_ms;
      --still_left;
    }
    for (int copy = 0; copy < (c.twice ? 2 : 1); ++copy)
      speed.Take(static_cast<float>(kmh), now_ms);
    run.t_s.push_back(t);
    run.now_ms.push_back(now_ms);
    run.reported.push_back(static_cast<float>(kmh));
    run.held.push_back(speed.speed_kmh(now_ms));
    run.jumping.push_back(speed.IsJumping(now_ms));
    run.has_speed.push_back(speed.has_speed(now_ms));
  }
  return run;
}

/// When the last fault's effect on the signal is over, s: a still clock ends with its last still
/// report, a step of the clock at once.
double FaultEndS(const SweepCase& c, const SweepFault& fault) {
  if (fault.kind == FaultKind::kStillClock) {
    return fault.from_s +
           std::clamp(std::round(fault.length_s / c.report_s), 1.0, 100.0) * c.report_s * 4 / 3;
  }
  if (fault.kind == FaultKind::kClockBack || fault.kind == FaultKind::kClockForward) {
    return fault.from_s;
  }
  return fault.from_s + fault.length_s;
}

/// The properties that every pair must show; "" when it does.
std::string CheckPair(const SweepCase& c) {
  const SweepRun twin = PlaySweep(c, true);
  const SweepRun faulted = PlaySweep(c, false);
  if (twin.held.size() != faulted.held.size()) return "the runs differ in length";
  const auto in_spike = [&](double t) {
    for (const SweepFault& fault : c.faults) {
      const bool spike = fault.kind == FaultKind::kSpike25 || fault.kind == FaultKind::kSpike200;
      if (spike && Inside(fault, t)) return true;
    }
    return false;
  };
  // The sensor's own lag, and the hold that a value beyond reach of the last second takes: a
  // stuck sensor's release, a rise out of a dead 0, a change made while the clock stood still or
  // went back, which counts as no time.
  const double lag_s = c.sensor_s + c.report_s * 4 / 3;
  double settled_s = 0;
  // A fault that comes while another is held holds the signal afresh.
  if (c.faults.size() > 1) {
    settled_s =
        FaultEndS(c, c.faults.back()) + lag_s + SpeedModel::kLongestHoldMs / 1000.0 + c.report_s;
  }
  for (const SweepFault& fault : c.faults) {
    // And a spike that was taken (one within the reach of the sensor's lag, one that outlasts
    // the distrust) is the speed for a while; its end is a change like any other.
    const bool long_spike = fault.kind == FaultKind::kSpike25 || fault.kind == FaultKind::kSpike200;
    const bool held = fault.kind == FaultKind::kStuck || fault.kind == FaultKind::kNotReady ||
                      fault.kind == FaultKind::kDead0 || fault.kind == FaultKind::kStillClock ||
                      fault.kind == FaultKind::kClockBack || long_spike;
    // A spike distrusted as a jump that its end does not end holds the speed before it for the
    // distrust time.
    const double distrust_s = long_spike ? SpeedModel::kLongestDistrustMs / 1000.0 : 0;
    settled_s =
        std::max(settled_s, FaultEndS(c, fault) + lag_s + distrust_s +
                                (held ? SpeedModel::kLongestHoldMs / 1000.0 + c.report_s : 0));
  }
  // Known loss: a host that reports once a second and steps its clock back during a hard start
  // can make the rise over the next report look like a jump, distrusted for its time.
  const bool known_loss = c.report_s >= 1 && c.faults.size() == 1 &&
                          c.faults[0].kind == FaultKind::kClockBack && c.phase == 0 &&
                          kJourneys[c.journey].accel_mps2 >= 3;
  for (size_t i = 0; i < twin.held.size(); ++i) {
    const double t = twin.t_s[i];
    if (twin.jumping[i]) return "the sound signal jumps at " + std::to_string(t);
    if (twin.held[i] != twin.reported[i]) {
      return "the sound signal's " + std::to_string(twin.reported[i]) + " is read as " +
             std::to_string(twin.held[i]) + " at " + std::to_string(t);
    }
    const bool starts = faulted.jumping[i] && (i == 0 || !faulted.jumping[i - 1]);
    if (starts && !in_spike(t) && !known_loss) {
      return "a jump starts outside a spike at " + std::to_string(t);
    }
    if (faulted.held[i] > SpeedModel::kFastestKmh)
      return "beyond the speeds at " + std::to_string(t);
    if (t < settled_s || known_loss) continue;
    // The twin's readings over the lag, with the sensor's noise and the rounding.
    float low = twin.held[i], high = twin.held[i];
    for (size_t j = i; j > 0 && twin.t_s[j - 1] >= t - lag_s; --j) {
      low = std::min(low, twin.held[j - 1]);
      high = std::max(high, twin.held[j - 1]);
    }
    const double slack = SpeedModel::kRoundingKmh + (c.noisy ? 0.05 * high : 0);
    if (faulted.held[i] < low - slack || faulted.held[i] > high + slack) {
      return "at " + std::to_string(t) + " s the speed is " + std::to_string(faulted.held[i]) +
             " where the sound signal gives " + std::to_string(low) + " to " + std::to_string(high);
    }
  }
  return "";
}

std::vector<SweepCase> SingleFaults(FaultKind kind) {
  std::vector<SweepCase> cases;
  for (int journey = 0; journey < static_cast<int>(std::size(kJourneys)); ++journey) {
    for (int phase = 0; phase < 4; ++phase) {
      for (const double length_s : kFaultLengths) {
        for (const double sensor_s : kSweepSensors) {
          for (const double report_s : kSweepReports) {
            for (const bool noisy : {false, true}) {
              for (const bool twice : {false, true}) {
                for (const double quantum_kmh : {1.0, 0.5}) {
                  const double from_s = kJourneys[journey].PhaseS(phase);
                  cases.push_back({journey,
                                   phase,
                                   sensor_s,
                                   report_s,
                                   noisy,
                                   twice,
                                   {{kind, from_s, length_s}},
                                   quantum_kmh});
                }
              }
            }
          }
        }
      }
    }
  }
  return cases;
}

class SpeedFamily : public testing::TestWithParam<FaultKind> {};

INSTANTIATE_TEST_SUITE_P(, SpeedFamily, testing::ValuesIn(kFaultKinds),
                         [](const testing::TestParamInfo<FaultKind>& info) {
                           std::string name = kFaultNames[static_cast<int>(info.param)];
                           for (char& letter : name) {
                             if (!std::isalnum(static_cast<unsigned char>(letter))) letter = '_';
                           }
                           return name;
                         });

TEST_P(SpeedFamily, EveryFaultBesideItsSoundTwin) {
  const std::vector<SweepCase> cases =
      SweepSample(SingleFaults(GetParam()), 150, static_cast<uint32_t>(GetParam()));
  size_t failed = 0;
  for (const SweepCase& c : cases) {
    const std::string fault = CheckPair(c);
    if (!fault.empty() && ++failed <= 10) ADD_FAILURE() << c.Name() << ": " << fault;
  }
  EXPECT_EQ(failed, 0u) << "of " << cases.size();
}

// Two faults within 0.5 to 15 s of each other, every kind after every kind.
TEST(SpeedFamilyPairs, TwoFaultsBesideTheirSoundTwin) {
  std::vector<SweepCase> cases;
  for (const FaultKind first : kFaultKinds) {
    for (const FaultKind second : kFaultKinds) {
      for (const double gap_s : {0.5, 3.0, 15.0}) {
        for (const double length_s : {0.04, 1.0, 10.0}) {
          for (int phase = 0; phase < 4; ++phase) {
            const int journey = phase % 2 == 0 ? 0 : 3;
            const double from_s = kJourneys[journey].PhaseS(phase);
            const double report_s = kSweepReports[(phase + static_cast<int>(first)) % 3];
            const double sensor_s = kSweepSensors[(phase + static_cast<int>(second)) % 3];
            cases.push_back(
                {journey,
                 phase,
                 sensor_s,
                 report_s,
                 false,
                 false,
                 {{first, from_s, length_s}, {second, from_s + length_s + gap_s, length_s}}});
          }
        }
      }
    }
  }
  cases = SweepSample(std::move(cases), 200, 99);
  size_t failed = 0;
  for (const SweepCase& c : cases) {
    const std::string fault = CheckPair(c);
    if (!fault.empty() && ++failed <= 10) ADD_FAILURE() << c.Name() << ": " << fault;
  }
  EXPECT_EQ(failed, 0u) << "of " << cases.size();
}

// The clock steps back during a no value's hold, landing after the last value or before it: the
// hold lasts its second of the clock's running and no longer, a step back counting as no time, and
// the signal after it is the sound twin's, with no jump.
TEST(SpeedFamilyClockBackInAHold, BesideTheirSoundTwin) {
  std::vector<SweepCase> cases;
  for (int journey = 0; journey < static_cast<int>(std::size(kJourneys)); ++journey) {
    for (const FaultKind kind : {FaultKind::kNoValue, FaultKind::kNoNumber}) {
      for (const double length_s : {0.5, 1.5, 4.0}) {
        for (const double into : {0.3, 0.8}) {
          for (const bool before_value : {false, true}) {
            for (int phase = 0; phase < 4; ++phase) {
              for (const double sensor_s : kSweepSensors) {
                for (const double report_s : kSweepReports) {
                  const double from_s = kJourneys[journey].PhaseS(phase);
                  const double step_at_s = into * std::min(length_s, 1.0);
                  const double back_s = before_value ? step_at_s + 0.5 : step_at_s / 2;
                  const bool noisy = (journey + phase) % 2 == 1;
                  const bool twice = (journey + phase) % 3 == 0;
                  cases.push_back({journey,
                                   phase,
                                   sensor_s,
                                   report_s,
                                   noisy,
                                   twice,
                                   {{kind, from_s, length_s},
                                    {FaultKind::kClockBack, from_s + step_at_s, back_s}}});
                }
              }
            }
          }
        }
      }
    }
  }
  cases = SweepSample(std::move(cases), 150, 43);
  size_t failed = 0;
  for (const SweepCase& c : cases) {
    std::string fault = CheckPair(c);
    // The hold's time: the clock's running since the last report with a value.
    const SweepRun run = PlaySweep(c, false);
    uint64_t running_ms = 0;
    bool held_before = false;
    for (size_t i = 0; i < run.t_s.size() && fault.empty(); ++i) {
      const bool no_value = !std::isfinite(run.reported[i]) || run.reported[i] >= 255;
      if (!no_value) {
        running_ms = 0;
        held_before = run.has_speed[i];
        continue;
      }
      if (i > 0 && run.now_ms[i] > run.now_ms[i - 1])
        running_ms += run.now_ms[i] - run.now_ms[i - 1];
      const bool holds = held_before && running_ms <= SpeedModel::kNoSpeedHoldMs;
      if (run.has_speed[i] != holds) {
        fault = "at " + std::to_string(run.t_s[i]) + " s, " + std::to_string(running_ms) +
                " ms of the clock's running after the last value, the speed " +
                (run.has_speed[i] ? "still holds" : "no longer holds");
      }
    }
    if (!fault.empty() && ++failed <= 10) ADD_FAILURE() << c.Name() << ": " << fault;
  }
  EXPECT_EQ(failed, 0u) << "of " << cases.size();
}

// An offset on a changing speed (a spike that follows the vehicle, as a sensor's wrong scaling
// does) while braking hard or moving off: the speed is the sound twin's again once the offset is
// gone, within the sensor's own lag, and never the offset's value.
struct OffsetCase {
  double from_kmh, rate_mps2;  ///< From 1 s; negative: braking to a stop.
  double sensor_s, quantum_kmh;
  bool noisy;
  double report_s, offset_kmh, from_s, length_s;
};

std::string CheckOffset(const OffsetCase& c) {
  const Drive drive = Ramp(c.from_kmh, c.rate_mps2, c.rate_mps2 < 0 ? 0 : 130);
  std::vector<float> twin, faulted;
  std::vector<double> times;
  for (const bool sound : {true, false}) {
    std::mt19937 random(static_cast<uint32_t>(c.sensor_s * 1e4 + c.report_s * 1e6));
    std::uniform_real_distribution<double> unit(-1, 1);
    SpeedSignal speed;
    double sensor_kmh = 0, next_sample_s = 0.37 * c.sensor_s;
    for (double t = 0.61 * c.report_s; t < c.from_s + c.length_s + 4;
         t += c.report_s * (1 + unit(random) / 3)) {
      while (next_sample_s <= t) {
        const double noise = c.noisy ? 0.02 * drive(next_sample_s) * unit(random) : 0;
        sensor_kmh =
            std::round(std::max(0.0, drive(next_sample_s) + noise) / c.quantum_kmh) * c.quantum_kmh;
        next_sample_s += c.sensor_s;
      }
      const bool inside = !sound && t >= c.from_s && t < c.from_s + c.length_s;
      const double kmh = inside ? std::min(254.0, sensor_kmh + c.offset_kmh) : sensor_kmh;
      const auto now_ms = static_cast<uint64_t>(std::llround(t * 1000)) + 100'000;
      (sound ? twin : faulted).push_back(speed.Take(static_cast<float>(kmh), now_ms));
      if (sound) times.push_back(t);
    }
  }
  const double lag_s = c.sensor_s + c.report_s * 4 / 3;
  for (size_t i = 0; i < times.size(); ++i) {
    if (times[i] < c.from_s + c.length_s + lag_s) continue;
    float low = twin[i], high = twin[i];
    for (size_t j = i; j > 0 && times[j - 1] >= times[i] - lag_s; --j) {
      low = std::min(low, twin[j - 1]);
      high = std::max(high, twin[j - 1]);
    }
    const double slack = SpeedModel::kRoundingKmh + (c.noisy ? 0.05 * high : 0);
    if (faulted[i] < low - slack || faulted[i] > high + slack) {
      return "at " + std::to_string(times[i]) + " s the speed is " + std::to_string(faulted[i]) +
             " where the sound signal gives " + std::to_string(low) + " to " + std::to_string(high);
    }
  }
  return "";
}

TEST(SpeedSignal, AnOffsetWhileBrakingOrMovingOffEndsWithIt) {
  struct Sensor {
    double period_s, quantum_kmh;
    bool noisy;
  };
  constexpr Sensor kSensors[] = {{0.02, 0.5, true}, {0.02, 1, true}, {0.1, 1, false}};
  struct Phase {
    double from_kmh, rate_mps2, fault_from_s;
  };
  // Braking at 10 and at 6 m/s², moving off at 3 m/s²: each fault ends before the vehicle stops.
  constexpr Phase kPhases[] = {{100, -10, 1.6}, {130, -6, 2.0}, {20, 3, 2.0}};
  std::vector<OffsetCase> cases;
  for (const Phase& phase : kPhases) {
    for (const Sensor& sensor : kSensors) {
      for (const double report_s : {0.01, 0.04, 0.2}) {
        for (const double offset_kmh : {50.0, 100.0, 150.0}) {
          for (const double length_s : {0.3, 0.6, 1.0}) {
            cases.push_back({phase.from_kmh, phase.rate_mps2, sensor.period_s, sensor.quantum_kmh,
                             sensor.noisy, report_s, offset_kmh, phase.fault_from_s, length_s});
          }
        }
      }
    }
  }
  cases = SweepSample(std::move(cases), 60, 41);
  size_t failed = 0;
  for (const OffsetCase& c : cases) {
    const std::string fault = CheckOffset(c);
    if (!fault.empty() && ++failed <= 10) {
      ADD_FAILURE() << "from " << c.from_kmh << " km/h at " << c.rate_mps2 << " m/s², sensor "
                    << c.sensor_s << " s, reports " << c.report_s << " s, +" << c.offset_kmh
                    << " km/h for " << c.length_s << " s: " << fault;
    }
  }
  EXPECT_EQ(failed, 0u) << "of " << cases.size();
}

// A satellite fix's spikes during a hard brake, the second a jump, and then the vehicle stands:
// once the jump's distrust is over, the readers get the standing vehicle's 0.
// A brake at 10 m/s² from 100 km/h seen by a sensor that measures once a second, reported every
// 10 ms: each second brings a fall of 36 km/h. A spike beyond the reach of both the speed before
// the brake and the value since is never read, and once it is over the brake's next steps are
// followed within the hold and the sensor's period; each new step is no fault of its own.
TEST(SpeedSignal, AHardBrakeSeenOnceASecondKeepsItsSpikesOut) {
  for (const float spike_kmh : {150.f, 200.f}) {
    for (const uint64_t spike_ms : {40u, 200u, 400u, 900u}) {
      SpeedSignal speed;
      for (uint64_t ms = 5000; ms < 14'000; ms += 10) {
        const double measured_s = std::floor(static_cast<double>(ms) / 1000 - 0.37) + 0.37;
        const auto sound_kmh =
            static_cast<float>(std::round(std::clamp(100 - 36 * (measured_s - 8), 0.0, 100.0)));
        const bool inside = ms >= 8600 && ms < 8600 + spike_ms;
        const float got = speed.Take(inside ? spike_kmh : sound_kmh, ms);
        ASSERT_LE(got, 100) << spike_kmh << " for " << spike_ms << " ms, at " << ms << " ms";
        if (ms >= 8600 + spike_ms + SpeedModel::kLongestHoldMs + SpeedModel::kSlowestSensorMs) {
          ASSERT_EQ(got, sound_kmh) << spike_kmh << " for " << spike_ms << " ms, at " << ms;
        }
      }
    }
  }
}

// Moving off at 6 m/s² with a fast sensor, a spike of 25 to 32 km/h for 1 or 2 s: distrusted as a
// jump, and its end, a fall that the spike's value cannot make, is the sound signal again, even
// while the spike's value is still held out. Readers follow the vehicle once the spike and its
// hold are over, not the speed before it for the whole distrust.
TEST(SpeedSignal, ASpikeWhileMovingOffIsSeenToEnd) {
  for (const double sensor_s : {0.02, 0.1}) {
    for (const double report_s : {0.01, 0.1}) {
      for (const double spike_kmh : {25.0, 28.0, 32.0}) {
        for (const double length_s : {1.0, 2.0}) {
          for (const double from_s : {1.5, 2.5}) {
            SpeedSignal speed;
            double sensor_kmh = 0, next_sample_s = 0.37 * sensor_s;
            const double settled_s =
                from_s + length_s + sensor_s + report_s * 2 + SpeedModel::kLongestHoldMs / 1000.0;
            for (double t = 0.61 * report_s; t < from_s + length_s + 8; t += report_s) {
              while (next_sample_s <= t) {
                sensor_kmh =
                    std::round(std::min(130.0, 6 * 3.6 * std::max(0.0, next_sample_s - 1)));
                next_sample_s += sensor_s;
              }
              const bool inside = t >= from_s && t < from_s + length_s;
              const float got =
                  speed.Take(static_cast<float>(sensor_kmh + (inside ? spike_kmh : 0)),
                             static_cast<uint64_t>(std::llround(t * 1000)) + 100'000);
              if (t >= settled_s) {
                ASSERT_NEAR(got, sensor_kmh, SpeedModel::kRoundingKmh)
                    << "+" << spike_kmh << " km/h from " << from_s << " s for " << length_s
                    << " s, sensor " << sensor_s << " s, reports " << report_s << " s, at " << t;
              }
            }
          }
        }
      }
    }
  }
}

// A value taken as it stands, with nothing to judge it by (the first after a no value's hold ran
// out, or a rise out of a 0 with no speed before it), stands only until a report beyond its reach
// replaces it: one false report is read for one report, and the true speed after it is neither
// held nor a jump. After a no value, the speed before it is the sound signal again at once.
TEST(SpeedSignal, AValueTakenAsItStandsIsReadUntilTheNextReportBeyondItsReach) {
  struct Case {
    const char* what;
    float before_kmh;  ///< Reported until 2 s; then the fault until `fault_end_ms`.
    float fault_kmh;
    uint64_t fault_end_ms;
    float false_kmh;  ///< One report after the fault.
    float after_kmh;  ///< The true speed from the next report on.
  };
  const Case cases[] = {
      {"a spike after 2 s of no value", 72, 255, 4000, 150, 72},
      {"a low reading after 2 s of no value", 72, 255, 4000, 10, 72},
      {"a spike after 2 s of no value, the vehicle slower since", 72, 255, 4000, 150, 50},
      {"a spike after 5 s of a non-number", 100, std::numeric_limits<float>::quiet_NaN(), 7000, 230,
       100},
      {"garbage after a not-ready 0 while moving", 0, 0, 2500, 222, 72},
      {"garbage after a not-ready 0 while moving fast", 0, 0, 2500, 40, 130},
  };
  for (const Case& c : cases) {
    for (const uint64_t report_ms : {40u, 100u, 200u})
      [&] {
        const std::string what =
            std::string(c.what) + ", every " + std::to_string(report_ms) + " ms";
        SpeedSignal speed;
        uint64_t now_ms = 100'000;
        for (uint64_t t_ms = 0; t_ms < 2000; t_ms += report_ms)
          speed.Take(c.before_kmh, now_ms + t_ms);
        uint64_t t_ms = 2000;
        for (; t_ms < c.fault_end_ms; t_ms += report_ms) speed.Take(c.fault_kmh, now_ms + t_ms);
        speed.Take(c.false_kmh, now_ms + t_ms);
        for (int i = 0; i < 100; ++i) {
          t_ms += report_ms;
          ASSERT_EQ(speed.Take(c.after_kmh, now_ms + t_ms), c.after_kmh) << what << ", at " << t_ms;
          ASSERT_FALSE(speed.IsJumping(now_ms + t_ms)) << what << ", at " << t_ms;
        }
      }();
  }
}

// A rise out of a not-ready 0 that later reports have followed is the signal: a spike beyond its
// reach is held against it, not taken in its place.
TEST(SpeedSignal, AFollowedRiseOutOfZeroIsTheSignalAgainstASpike) {
  for (const uint64_t report_ms : {20u, 40u, 100u}) {
    SpeedSignal speed;
    uint64_t t_ms = 0;
    for (; t_ms < 2500; t_ms += report_ms) speed.Take(0, 100'000 + t_ms);
    // 50 km/h out of the 0 is beyond a second's reach, so it is still held out at 3 s.
    for (; t_ms < 3000; t_ms += report_ms) speed.Take(50, 100'000 + t_ms);
    // 200 km/h from 3 s: held for the hold's time, against the 50 km/h followed before it.
    for (; t_ms < 3000 + SpeedModel::kLongestHoldMs; t_ms += report_ms) {
      ASSERT_EQ(speed.Take(200, 100'000 + t_ms), 50) << report_ms << " ms, at " << t_ms;
    }
  }
}

TEST(SpeedSignal, AJumpsDistrustEndsWhileTheVehicleStands) {
  for (const float first_kmh : {110.f, 120.f}) {
    for (const float second_kmh : {200.f, 254.f}) {
      for (const uint64_t gap_ms : {510u, 700u}) {
        SpeedSignal speed;
        for (uint64_t ms = 5000; ms < 60'000; ms += 10) {
          // From 100 km/h at 10 m/s² from 8 s, measured once a second at .37, reported every 10 ms.
          const double measured_s = std::floor(static_cast<double>(ms) / 1000 - 0.37) + 0.37;
          float kmh =
              static_cast<float>(std::round(std::clamp(100 - 36 * (measured_s - 8), 0.0, 100.0)));
          if (ms == 8600) kmh = first_kmh;
          if (ms == 8600 + gap_ms) kmh = second_kmh;
          speed.Take(kmh, ms);
          // The vehicle stands from 11.37 s; the distrust and a hold after it are over by 17 s.
          if (ms >= 17'000) {
            ASSERT_EQ(speed.speed_kmh(ms), 0) << first_kmh << " then " << second_kmh << " after "
                                              << gap_ms << " ms, at " << ms << " ms";
          }
        }
      }
    }
  }
}
}  // namespace
}  // namespace test
