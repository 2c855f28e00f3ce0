#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/clock_control.h"
#include "tests/pipeline/layer_rig.h"

namespace {

constexpr int kChannel = DATA_CHANNEL_ADAS;
constexpr double kStepS = 0.12;  // The time base of forward tracking.

constexpr double kSpeedKmh = 36;
constexpr double kGapM = 130;
// The car is reached at 13 s, and the warning is due 2.4 s before.
constexpr double kWarningDueS = kGapM / (kSpeedKmh / 3.6) - 2.4;
constexpr double kOddFromS = 1.2, kOddUntilS = 2.4;

struct OddSpeed {
  const char* name;
  float kmh;
};

constexpr float kInf = std::numeric_limits<float>::infinity();

constexpr OddSpeed kOddSpeeds[] = {
    {"Normal", static_cast<float>(kSpeedKmh)},
    {"NaN", std::numeric_limits<float>::quiet_NaN()},
    {"PlusInfinity", kInf},
    {"MinusInfinity", -kInf},
    {"PlusFltMax", FLT_MAX},
    {"MinusFltMax", -FLT_MAX},
    {"Negative", -20},
    {"BeyondTheRange", 400},
};

class HostSpeed : public LayerRig, public testing::WithParamInterface<OddSpeed> {
 protected:
  HostSpeed() { zq::platform::SetClockRate(1000); }
};

// The own car drives at 36 km/h towards one that stands 130 m ahead, while the host reports an odd
// speed for 1.2 s early on.
TEST_P(HostSpeed, AnOddSpeedLeavesTheCollisionWarningAsItWas) {
  scene_.speed_kmh = kSpeedKmh;
  scene_.road_users = {{sim::Kind::kCar, kGapM}};
  const float odd_kmh = GetParam().kmh;
  reported_speed_kmh_ = [odd_kmh](double t_s) {
    return t_s >= kOddFromS && t_s < kOddUntilS ? odd_kmh : static_cast<float>(kSpeedKmh);
  };
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, kWarningDueS + 0.84, kStepS);

  EXPECT_EQ(Events() & ~(EVENT_HMW | EVENT_UFCW), uint32_t{EVENT_FCW});
  EXPECT_NEAR(FirstTime(EVENT_FCW).value_or(0), kWarningDueS, 0.4);
  ASSERT_GE(Last().nObjectNumber, 1);
  EXPECT_NEAR(Last().objInfo[0].fDistance, kGapM - kSpeedKmh / 3.6 * delivered_.back().t_s, 1);
  for (const Delivered& call : delivered_) ExpectFinite(call.result, call.t_s);
}

INSTANTIATE_TEST_SUITE_P(Values, HostSpeed, testing::ValuesIn(kOddSpeeds),
                         [](const testing::TestParamInfo<OddSpeed>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
