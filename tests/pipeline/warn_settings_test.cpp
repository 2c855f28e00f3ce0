#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/clock_control.h"
#include "src/common/event_params.h"
#include "tests/pipeline/layer_rig.h"

namespace {

using sim::Curve;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The host's record is packed, so its members are set and read by value.
struct Setting {
  const char* name;
  std::function<void(_EventWarnParamConfig&)> set;
  std::function<double(const _EventWarnParamConfig&)> read_back;
  std::function<double(const qm::_QmEventWarnParamConfig&)> worked_with;
  double sent, kept;
};

// clang-format off
#define FIELD(expression, value, kept)                                               \
  Setting{#expression " = " #value,                                                  \
          [](_EventWarnParamConfig& p) { p.expression = value; },                    \
          [](const _EventWarnParamConfig& p) -> double { return p.expression; },      \
          [](const qm::_QmEventWarnParamConfig& p) -> double { return p.expression; }, \
          static_cast<double>(value), kept}
// clang-format on

class WarnSettings : public LayerRig {};

// The defaults of the forward and driver channels are the record before each setting: among them a
// collision warning from 30 km/h, and a smoking score threshold of 0.55.
TEST_F(WarnSettings, ValuesThatWouldSwitchAWarningOffAreWorkedWithAtTheirLimits) {
  const Setting settings[] = {
      FIELD(bStartWarn[FCW_TYPE], 255, 1),
      FIELD(bStartWarn[FCW_TYPE], 0, 0),
      FIELD(nAbnormalWarnFrameCount[SMOKE_TYPE], -1, 1),
      FIELD(nAbnormalWarnFrameCount[SMOKE_TYPE], INT_MIN, 1),
      FIELD(nAbnormalWarnFrameCount[SMOKE_TYPE], 0, 1),
      FIELD(nAbnormalWarnFrameCount[SMOKE_TYPE], 50, 50),
      FIELD(nAbnormalWarnFrameCount[SMOKE_TYPE], 65535, 6375),
      FIELD(nAbnormalWarnFrameCount[SMOKE_TYPE], INT_MAX, 6375),
      FIELD(nAbnormalWarnFrameCount[ABSENT_DRIVER_TYPE], 100000, 100000),
      FIELD(nAbnormalWarnFrameCount[ABSENT_DRIVER_TYPE], INT_MAX, 1638375),
      FIELD(nNormalWarnFrameCount[YAWN_TYPE], -7, 1),
      FIELD(nWarnIntervalFrameCount[SMOKE_TYPE], 0, 1),
      FIELD(nWarnIntervalFrameCount[SMOKE_TYPE], INT_MAX, 1638375),
      FIELD(fAbnormalWarnScoreThreshold[SMOKE_TYPE], kNaN, 0.55f),
      FIELD(fAbnormalWarnScoreThreshold[SMOKE_TYPE], 0.7f, 0.7f),
      FIELD(nFcwHighTime, 0, 500),
      FIELD(nFcwHighTime, -2400, 500),
      FIELD(nFcwHighTime, 3000, 3000),
      // A target that is no danger has a time of 10 s; a warning time must stay below it.
      FIELD(nFcwHighTime, 9900, 9900),
      FIELD(nFcwHighTime, 10000, 9900),
      FIELD(nFcwHighTime, 25500, 9900),
      FIELD(nFcwHighTime, INT_MAX, 9900),
      FIELD(nHmwTime, 100, 500),
      FIELD(nHmwTime, 25500, 9900),
      FIELD(nPcwTime, 10000, 9900),
      FIELD(nPcwTime, 300000, 9900),
      FIELD(nUFcwTime, 25500, 9900),
      FIELD(nUFcwTime, 0, 500),
      FIELD(fFcwVel, kNaN, 30),
      FIELD(fFcwVel, std::numeric_limits<float>::infinity(), 30),
      FIELD(fFcwVel, 1000, 254),  // The fastest speed; 255 is a bus's "no value".
      FIELD(fFcwVel, -5, 0),
      FIELD(fDsmVel, 256, 254),
      // The pedestrian warning comes from 7 to 50 km/h by default.
      FIELD(fPcwHighVel, 0, 50),
      FIELD(fPcwHighVel, 6, 50),
      FIELD(fPcwHighVel, 7, 7),
      FIELD(fPcwLowVel, 51, 7),
      FIELD(fPcwLowVel, 0, 0),
      FIELD(nLdwDistance, 100000, 20),
      FIELD(nLdwDistance, -21, -20),
      FIELD(nLdwDistance, -5, -5),
  };
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS) | Flag(DATA_CHANNEL_DSM)), 0);
  _EventWarnParamConfig defaults;
  ASSERT_EQ(QmGetEventWarnParamConfig(&defaults), 0);
  for (const Setting& setting : settings) {
    _EventWarnParamConfig params = defaults;
    setting.set(params);
    EXPECT_EQ(QmSetEventWarnParamConfig(&params), 0) << setting.name;
    _EventWarnParamConfig read;
    ASSERT_EQ(QmGetEventWarnParamConfig(&read), 0);
    const auto same = [](double a, double b) {
      return (std::isnan(a) && std::isnan(b)) || static_cast<float>(a) == static_cast<float>(b);
    };
    EXPECT_PRED2(same, setting.read_back(read), setting.sent) << setting.name;
    EXPECT_FLOAT_EQ(static_cast<float>(setting.worked_with(qm::QmGetEventWarnParam())),
                    static_cast<float>(setting.kept))
        << setting.name;
    ASSERT_EQ(QmSetEventWarnParamConfig(&defaults), 0);
  }
}

// 60 m ahead at 36 km/h, the car is reached at 6 s, and the warning is due 2.4 s before.
TEST_F(WarnSettings, AnyNonZeroSwitchTurnsTheCollisionWarningOn) {
  zq::platform::SetClockRate(1000);
  scene_.speed_kmh = 36;
  scene_.road_users = {{sim::Kind::kCar, 60}};
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  _EventWarnParamConfig params;
  ASSERT_EQ(QmGetEventWarnParamConfig(&params), 0);
  params.bStartWarn[FCW_TYPE] = 255;
  ASSERT_EQ(QmSetEventWarnParamConfig(&params), 0);
  Play(DATA_CHANNEL_ADAS, 0, 5.4, 0.12);
  EXPECT_NEAR(FirstTime(EVENT_FCW).value_or(0), 3.6, 0.35);
}

// A count of 0 or less asks for no evidence at all; a single frame of it is the least there is.
TEST_F(WarnSettings, SmokingNeedsEvidenceWhateverCountIsSet) {
  constexpr double kLightsUpS = 1.2, kStepS = 0.04;
  for (const int frames : {0, -1, INT_MIN}) {
    SCOPED_TRACE(frames);
    delivered_.clear();
    scene_.driver.cigarette = Curve::Step(kLightsUpS, 0, 1);
    ASSERT_EQ(Start(Flag(DATA_CHANNEL_DSM)), 0);
    _EventWarnParamConfig params;
    ASSERT_EQ(QmGetEventWarnParamConfig(&params), 0);
    params.nAbnormalWarnFrameCount[SMOKE_TYPE] = frames;
    ASSERT_EQ(QmSetEventWarnParamConfig(&params), 0);
    Play(DATA_CHANNEL_DSM, 0, kLightsUpS + 0.4, kStepS);
    EXPECT_EQ(Events(), uint32_t{EVENT_SMOKE});
    EXPECT_GE(FirstTime(EVENT_SMOKE).value_or(0), kLightsUpS);
    StopAll();
  }
}

}  // namespace
