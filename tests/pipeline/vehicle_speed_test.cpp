// The speed as the layer's own readers get it, from a host that calls the layer directly.

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "adas/vehicle_speed.h"
#include "platform/clock_control.h"
#include "tests/pipeline/layer_rig.h"
#include "tests/support/sweep.h"

namespace {

constexpr double kStepS = 0.12;  // The time base of lane and forward tracking.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class LayerSpeed : public LayerRig {
 protected:
  LayerSpeed() { zq::platform::SetClockRate(1000); }

  // A drift to the left at 80 km/h: the left side is on the line at 4.95 s and over it after.
  void DriftLeft() {
    scene_.speed_kmh = 80;
    scene_.x_m = {{2.4, 0}, {6, -1.2}};
  }
};

struct SpeedFault {
  const char* name;
  double from_s, until_s;
  float kmh;
};

constexpr double kTouchS = 4.95;

class LaneTouch : public LayerSpeed, public testing::WithParamInterface<SpeedFault> {};

// A touch that comes while the speed reads below the lane warning's 55 km/h is warned of once the
// speed is back, as long as the vehicle stays at the line.
TEST_P(LaneTouch, IsWarnedOfOnceTheSpeedIsBack) {
  DriftLeft();
  const SpeedFault fault = GetParam();
  reported_speed_kmh_ = [fault](double t_s) {
    return t_s >= fault.from_s && t_s < fault.until_s ? fault.kmh : 80.f;
  };
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  Play(DATA_CHANNEL_ADAS, 0, 8.4, kStepS);
  const std::optional<double> warned_s = FirstTime(EVENT_LDW_LEFT);
  ASSERT_TRUE(warned_s) << fault.name;
  EXPECT_GT(*warned_s, kTouchS) << fault.name;
  // Within three frames of the touch, or of the fault's end when it outlasts the touch.
  EXPECT_LE(*warned_s, std::max(kTouchS, fault.until_s) + 3 * kStepS) << fault.name;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LaneTouch,
    testing::Values(SpeedFault{"None", 0, 0, 80}, SpeedFault{"OneFrameOfZero", 4.92, 5.04, 0},
                    SpeedFault{"ZeroFor024s", 4.8, 5.04, 0}, SpeedFault{"ZeroFor3s", 3.6, 6.6, 0},
                    SpeedFault{"SlowFor2sBeforeTheTouch", 3.9, 5.9, 40},
                    SpeedFault{"NoSpeedFor3s", 3.6, 6.6, kNaN}),
    [](const testing::TestParamInfo<SpeedFault>& info) { return std::string(info.param.name); });

// A sensor dead at 0 that comes to at 80 km/h just before the touch: a rise out of 0 beyond the
// vehicle's reach, which the speed model holds back for up to a second. A host that calls the
// layer itself has it judged there, once; the service, which has judged it already, hands the
// speed over as it stands, so the hold is not paid twice.
TEST_F(LayerSpeed, ASpeedIsJudgedOnce) {
  constexpr double kComesToS = 4.8;
  const double hold_s = zq::vehicle::SpeedModel::kLongestHoldMs / 1000.0;
  for (const bool judged : {false, true}) {
    DriftLeft();
    speed_judged_ = judged;
    reported_speed_kmh_ = [](double t_s) { return t_s < kComesToS ? 0.f : 80.f; };
    ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
    Play(DATA_CHANNEL_ADAS, 0, 8.4, kStepS);
    const std::optional<double> warned_s = FirstTime(EVENT_LDW_LEFT);
    ASSERT_TRUE(warned_s) << judged;
    if (judged) {
      EXPECT_LE(*warned_s, kTouchS + 3 * kStepS) << "as the service judged it";
    } else {
      EXPECT_GE(*warned_s, kComesToS + hold_s - kStepS) << "held at the layer";
      EXPECT_LE(*warned_s, kComesToS + hold_s + 3 * kStepS) << "held at the layer";
    }
    StopAll();
    delivered_.clear();
  }
}

// Closing on a car 40 m ahead at 60 km/h until it too keeps 60, 2 s later: about 36 m, 2.1 s of
// headway, never close enough for a warning while the sensor reads 60. A bus's "no value", or a
// report beyond it, for longer than a jump is distrusted is no speed: read as the fastest speed,
// 36 m would be half a second of headway. A sensor that reads 200 km/h from the start (0.65 s)
// shows that this drive warns at such a speed.
TEST_F(LayerSpeed, NoValueWhileFollowingACarGivesNoWarning) {
  constexpr double kFromS = 3, kUntilS = 12;
  for (const float reported_kmh : {60.f, 255.f, 400.f, 200.f}) {
    scene_.speed_kmh = 60;
    scene_.road_users = {{sim::Kind::kCar, 40}};
    scene_.road_users[0].speed_kmh = sim::Curve({{1, 50}, {2, 60}});
    const bool too_fast = reported_kmh == 200;
    reported_speed_kmh_ = [=](double t_s) {
      return too_fast || (t_s >= kFromS && t_s < kUntilS) ? reported_kmh : 60.f;
    };
    ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
    Play(DATA_CHANNEL_ADAS, 0, kUntilS + 1, kStepS);
    if (too_fast) {
      EXPECT_NE(Events() & EVENT_HMW, 0u);
    } else {
      EXPECT_EQ(Events() & (EVENT_FCW | EVENT_HMW | EVENT_UFCW), 0u) << reported_kmh;
    }
    StopAll();
    delivered_.clear();
    scene_ = {};
  }
}

// A host whose frames carry a bus's "no value", or no number, from some time on, during a drift:
// each frame is a report at the layer, and the speed before the first of them holds for a second
// after the last frame with a value, then the vehicle is of unknown speed. A touch warned of within
// the second comes as with the sound speed; one due after it is not warned of at all.
TEST_F(LayerSpeed, ANoValueHoldsTheSpeedForASecondAfterTheLastValue) {
  const double hold_s = zq::vehicle::SpeedModel::kNoSpeedHoldMs / 1000.0;
  const auto first_touch_s = [&](float no_value, double last_value_s) {
    DriftLeft();
    reported_speed_kmh_ = [=](double t_s) { return t_s <= last_value_s + 1e-6 ? 80.f : no_value; };
    EXPECT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
    Play(DATA_CHANNEL_ADAS, 0, 8.4, kStepS);
    const std::optional<double> first_s = FirstTime(EVENT_LDW_LEFT);
    StopAll();
    delivered_.clear();
    scene_ = {};
    return first_s;
  };
  const std::optional<double> sound_s = first_touch_s(80, 100);
  ASSERT_TRUE(sound_s);
  for (const float no_value : {255.f, kNaN}) {
    for (const double before_s : {hold_s - 0.4, hold_s + 0.4}) {
      // The last frame with a value, on the frames' 0.12 s grid.
      const double last_value_s = std::floor((*sound_s - before_s) / kStepS) * kStepS;
      const std::optional<double> got_s = first_touch_s(no_value, last_value_s);
      std::printf("no value %g after %.2f s: touch warned at %.2f (sound %.2f)\n", no_value,
                  last_value_s, got_s.value_or(-1), *sound_s);
      if (*sound_s - last_value_s < hold_s) {
        ASSERT_TRUE(got_s) << no_value << " " << before_s;
        EXPECT_NEAR(*got_s, *sound_s, kStepS / 2) << no_value << " " << before_s;
      } else {
        EXPECT_FALSE(got_s) << no_value << " " << before_s << ": at " << got_s.value_or(-1);
      }
    }
  }
}

// Closing at 3 m/s on a car 40.5 m ahead at 72 km/h: the headway is within 1.2 s from about 5.5 s,
// and never within reach of the urban collision warning, which is judged only below the collision
// warning's speed. While the sensor is dead at 0, or sends no value, the speed reads 0 once the
// hold is over, and the headways of the frames before, at 72 km/h, must not make a time gap of it:
// a standing vehicle has none. The headway warning still comes once the speed is back.
TEST_F(LayerSpeed, ASpeedThatReadsStandingGivesNoTimeGapToWarnOf) {
  constexpr double kFromS = 3, kUntilS = 6;
  for (const float fault_kmh : {0.f, -5.f, 255.f, kNaN}) {
    scene_.speed_kmh = 72;
    scene_.road_users = {{sim::Kind::kCar, 40.5}};
    scene_.road_users[0].speed_kmh = 61.2;
    reported_speed_kmh_ = [fault_kmh](double t_s) {
      return t_s >= kFromS && t_s < kUntilS ? fault_kmh : 72.f;
    };
    ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
    Play(DATA_CHANNEL_ADAS, 0, 9, kStepS);
    EXPECT_EQ(Events() & EVENT_UFCW, 0u)
        << fault_kmh << ": first at " << FirstTime(EVENT_UFCW).value_or(-1);
    const std::optional<double> headway_s = FirstTime(EVENT_HMW);
    ASSERT_TRUE(headway_s) << fault_kmh;
    // The window of headways fills with frames at the speed again: half of it, 0.6 s.
    EXPECT_LE(*headway_s, kUntilS + 0.6 + 3 * kStepS) << fault_kmh;
    StopAll();
    delivered_.clear();
    scene_ = {};
  }
}

// The cabin belt and cargo cameras report their own speeds beside the forward camera, which drives
// at 80 km/h towards a car that stands 100 m ahead: the car is reached at 4.5 s, and the warning is
// due 2.4 s before. The forward frames are judged by their own speed alone: they warn in the same
// frames as when every camera reports 80 km/h.
TEST_F(LayerSpeed, EachCameraIsJudgedByItsOwnSpeed) {
  constexpr double kWarningDueS = 100 / (80 / 3.6) - 2.4;
  std::vector<double> baseline;
  for (const float other_kmh : {80.f, 0.f, kNaN}) {
    scene_.speed_kmh = 80;
    scene_.road_users = {{sim::Kind::kCar, 100}};
    int channel = DATA_CHANNEL_ADAS;
    reported_speed_kmh_ = [&channel, other_kmh](double) {
      return channel == DATA_CHANNEL_ADAS ? 80.f : other_kmh;
    };
    ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS) | Flag(DATA_CHANNEL_BELT) | Flag(DATA_CHANNEL_CARGO)),
              0);
    for (int i = 0; i < 34; ++i) {
      const double t_s = std::round(i * kStepS * 1000) / 1000;
      channel = DATA_CHANNEL_ADAS;
      ASSERT_EQ(Offer(channel, t_s), 0);
      // The other cameras' frames come while the forward frame is worked on.
      for (int k = 1; k <= 3; ++k) {
        for (const int each : {DATA_CHANNEL_BELT, DATA_CHANNEL_CARGO}) {
          channel = each;
          ASSERT_EQ(Offer(each, t_s + k * kStepS / 4), 0);
          Settle();
        }
      }
      Settle();
    }
    const std::optional<double> warned_s = FirstTime(EVENT_FCW);
    ASSERT_TRUE(warned_s) << other_kmh;
    EXPECT_NEAR(*warned_s, kWarningDueS, 0.4) << other_kmh;
    std::vector<double> warned;
    for (const Delivered& call : delivered_) {
      if (call.channel == DATA_CHANNEL_ADAS && (call.result.nEventType & EVENT_FCW) != 0) {
        warned.push_back(call.t_s);
      }
    }
    if (baseline.empty()) baseline = warned;
    EXPECT_GT(warned.size(), 10u) << other_kmh;
    EXPECT_EQ(warned, baseline) << other_kmh;
    StopAll();
    delivered_.clear();
  }
}

// Sensors that update every 0.02 to 1 s, read with every forward frame, and faults of the sensor:
// a 5 m/s² start toward a car standing 87 m ahead, and a drift after a start. Each warning comes as
// with a fresh sound signal, later by no more than the sensor's lag, or for a fault at worst once
// the fault is over.
struct LayerDrive {
  const char* name;
  uint32_t event;
  double length_s, fault_from_s;
};

class LayerTable : public LayerSpeed, public testing::WithParamInterface<LayerDrive> {
 protected:
  std::optional<double> Warned(double sensor_s, double fault_s, float fault_kmh) {
    const LayerDrive drive = GetParam();
    if (drive.event == EVENT_FCW) {
      scene_.speed_kmh = sim::Curve({{1, 20}, {1 + 30 / 18.0, 50}});
      scene_.road_users = {{sim::Kind::kCar, 87}};
    } else {
      scene_.speed_kmh = sim::Curve({{1, 30}, {1 + 50 / 18.0, 80}});
      scene_.x_m = sim::Curve({{4, 0}, {7.6, -1.2}});
    }
    const sim::Curve truth = scene_.speed_kmh;
    reported_speed_kmh_ = [=](double t_s) {
      if (t_s >= drive.fault_from_s && t_s < drive.fault_from_s + fault_s) return fault_kmh;
      const double measured_s = sensor_s > 0 ? std::floor(t_s / sensor_s + 1e-9) * sensor_s : t_s;
      return static_cast<float>(std::round(truth.At(measured_s)));
    };
    EXPECT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
    Play(DATA_CHANNEL_ADAS, 0, drive.length_s, kStepS);
    const std::optional<double> warned_s = FirstTime(drive.event);
    StopAll();
    delivered_.clear();
    scene_ = {};
    return warned_s;
  }
};

TEST_P(LayerTable, EachWarningComesAsWithAFreshSoundSignalOrOnceTheFaultIsOver) {
  const LayerDrive drive = GetParam();
  const std::optional<double> reference_s = Warned(0, 0, 0);
  ASSERT_TRUE(reference_s) << drive.name;
  const struct {
    double length_s;
    float kmh;
  } faults[] = {{0, 0}, {0.4, 0}, {1, 0}, {3, 0}, {3, 255}, {3, kNaN}};
  std::vector<std::pair<double, size_t>> cells;  // sensor period, fault
  for (const double sensor_s : {0.02, 0.1, 0.2, 0.5, 1.0}) {
    for (size_t fault = 0; fault < std::size(faults); ++fault) cells.emplace_back(sensor_s, fault);
  }
  for (const auto& [sensor_s, which] : test::SweepSample(cells, 8, drive.event)) {
    const auto& fault = faults[which];
    const std::optional<double> warned_s = Warned(sensor_s, fault.length_s, fault.kmh);
    const double due_s =
        std::max(*reference_s, drive.fault_from_s + fault.length_s) + sensor_s + 3 * kStepS;
    std::printf("%s sensor %.2f s, fault %.1f s of %.0f: %.2f (fresh %.2f)\n", drive.name, sensor_s,
                fault.length_s, fault.kmh, warned_s.value_or(-1), *reference_s);
    ASSERT_TRUE(warned_s) << drive.name << " " << sensor_s << " " << fault.length_s;
    EXPECT_LE(*warned_s, due_s) << drive.name << " " << sensor_s << " " << fault.length_s;
  }
}

INSTANTIATE_TEST_SUITE_P(Drives, LayerTable,
                         testing::Values(LayerDrive{"StartTowardACar", EVENT_FCW, 7.2, 3.5},
                                         LayerDrive{"DriftAfterAStart", EVENT_LDW_LEFT, 9.6, 5.5}),
                         [](const testing::TestParamInfo<LayerDrive>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
