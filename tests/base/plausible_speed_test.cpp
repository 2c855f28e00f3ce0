#include "adas_svc/base/plausible_speed.h"

#include <gmock/gmock.h>

#include <vector>

namespace test {
namespace {

using zq::rpc::PlausibleSpeed;

/// The speeds held after reports made every `period_ms`, the first at tick 1000.
std::vector<int> Held(const std::vector<int>& reports, uint64_t period_ms = 200) {
  PlausibleSpeed speed;
  std::vector<int> held;
  uint64_t now_ms = 1000;
  for (const int kmh : reports) {
    held.push_back(speed.Take(static_cast<uint8_t>(kmh), now_ms));
    now_ms += period_ms;
  }
  return held;
}

// Hard braking on a dry road is about 10 m/s², 7 km/h in 200 ms; 12 m/s² is the most taken.
TEST(PlausibleSpeed, HoldsOverAStepThatNoVehicleMakesAndFollowsOneThatItCan) {
  using testing::ElementsAreArray;
  const struct {
    const char* what;
    std::vector<int> reports, held;
    uint64_t period_ms = 200;
  } cases[] = {
      {"the first report is taken as it stands", {72, 72}, {72, 72}},
      {"one sample of 0", {50, 0, 50}, {50, 50, 50}},
      {"0 for 0.4 s", {50, 0, 0, 50}, {50, 50, 50, 50}},
      {"20 for 0.4 s", {50, 20, 20, 50}, {50, 50, 50, 50}},
      {"0 for 1 s, at 30 km/h", {30, 0, 0, 0, 0, 0, 30}, {30, 30, 30, 30, 30, 30, 30}},
      {"a spike to 255", {60, 255, 61}, {60, 60, 61}},
      {"braking at 10 m/s²", {70, 63, 56, 49}, {70, 63, 56, 49}},
      {"12 m/s² and the rounding: 8.64 + 2 km/h", {70, 60}, {70, 60}},
      {"a little more", {70, 59}, {70, 70}},
      {"at 25 reports a second", {50, 46, 50}, {50, 50, 50}, 40},
      {"a fall to 0 in a second, reported once a second", {44, 0}, {44, 0}, 1000},
      {"a fault that outlasts 1 s is taken",
       {50, 0, 0, 0, 0, 0, 0, 0, 50},
       {50, 50, 50, 50, 50, 50, 50, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(Held(c.reports, c.period_ms), ElementsAreArray(c.held)) << c.what;
  }
}

// A host that holds its clock still reports with no time between: the odd value is still taken
// in the end, after as many reports as 1 s holds at 50 reports a second.
TEST(PlausibleSpeed, AClockThatStandsStillHoldsAFaultForFiftyReportsOnly) {
  std::vector<int> reports(52, 0);
  reports[0] = 50;
  std::vector<int> held(52, 50);
  held[51] = 0;
  EXPECT_THAT(Held(reports, 0), testing::ElementsAreArray(held));
  EXPECT_THAT(Held({50, 51, 52, 53}, 0), testing::ElementsAre(50, 51, 52, 53))
      << "a step within the rounding needs no time";
}

TEST(PlausibleSpeed, NothingIsHeldBeforeTheFirstReportOrAcrossAClockThatWentBack) {
  PlausibleSpeed speed;
  EXPECT_EQ(speed.speed_kmh(), std::nullopt);
  EXPECT_EQ(speed.Take(80, 5000), 80);
  EXPECT_EQ(speed.speed_kmh(), 80);
  EXPECT_EQ(speed.Take(0, 4000), 0);
}

}  // namespace
}  // namespace test
