#include "sim/desk/drive.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>

#include "platform/device.h"
#include "sim/scene/device_files.h"
#include "sim/scene/forward_view.h"

namespace sim {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

Drive Load(const std::string& text) {
  WriteDeviceFile("/tmp/scene.yaml", text);
  return LoadDrive(zq::platform::DevicePath("/tmp/scene.yaml"));
}

TEST(SceneFile, ABadOneIsRefusedWithItsKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"speed: 50", "line 1: speed: unknown key"},
      {"road_users:\n  - {kind: tram, gap_m: 5}", "line 2: road_users[0].kind: expected one of"},
      {"road_users: [{kind: car}]", "road_users[0]: gap_m is missing"},
      {"driver: {yaw_deg: [[2, 0], [1, 5]]}", "driver.yaw_deg: a curve needs points in order"},
      {"terminal: {settings: {colision: 1}}", "terminal.settings.colision: unknown key"},
      {"terminal: {settings: {collision_ds: 280}}", "settings: collision_ds is at most 255"},
      {"terminal: {functions: [cargo, water]}", "cargo and water exclude each other"},
      {"terminal: {drivers: [13]}", "drivers are from 1 to 12"},
      {"rig: {camera_height_m: 2.8}", "rig: camera_height_m"},
      {"road: {lines: [{x_m: 1.75, style: dashed, dash_m: 20}]}",
       "road.lines[0]: dash_m must be above 0 and at most period_m"},
      {"duration_s: soon", "duration_s: expected a number"},
      {"speed_kmh: [", "scene.yaml"},
      {"speed_signal: {period: 1}", "speed_signal.period: unknown key"},
      {"speed_signal: {report_period_s: 0}", "speed_signal: report_period_s: 0.001 to 10 s"},
      {"speed_signal: {period_s: -1}", "speed_signal: period_s: 0 to 60 s"},
      {"speed_signal:\n  kmh: 300", "line 2: speed_signal.kmh: a host sends 0 to 255 km/h"},
      {"speed_signal: {kmh: -5}", "line 1: speed_signal.kmh: a host sends 0 to 255 km/h"},
      {"speed_signal: {kmh: [[0, 10], [2, 256]]}", "speed_signal.kmh: a host sends 0 to 255 km/h"},
      {"road:\n  lines: [{x_m: 1.75, worn_share: 1.5}]", "line 2: road.lines[0]: worn_share"},
      {"road: {lines: [{x_m: 1.75, width_m: 0}]}", "road.lines[0]: width_m must be above 0"},
      {"road: {lines: [{x_m: 1.75, beside_m: -0.1}]}", "road.lines[0]: beside_m must be 0 or"},
      {"road: {lines: [{x_m: 1.75, seed: -1}]}", "road.lines[0].seed: expected a whole number"},
      {"road: {seams: [{from_s: 2}]}", "road.seams[0]: x_m is missing"},
      {"road: {seams: [{x_m: 1, for_s: 0.5, every_s: 0.2}]}", "road.seams[0]: for_s must be"},
      {"road: {tar_lines: [{at_m: 9, length_m: 10, every_m: 5}]}", "road.tar_lines[0]: length_m"},
      {"road: {tar_lines: [{at_m: 9, slant: 1}]}", "road.tar_lines[0].slant: unknown key"},
  };
  for (const auto& [text, error] : cases) {
    EXPECT_THAT([text = text] { Load(text); },
                testing::ThrowsMessage<std::runtime_error>(HasSubstr(error)));
  }
}

// A fault for a while of a drive whose speed changes: outside it the sensor reads the vehicle's own
// curve, not its speed at the start.
TEST(SceneFile, ASpeedFaultForAWhileKeepsTheVehiclesCurveOutsideIt) {
  const Drive drive =
      Load("{speed_kmh: [[1, 20], [3, 50]], speed_signal: {kmh: {during: [1.5, 2], value: 0}}}");
  ASSERT_TRUE(drive.terminal.speed_signal.kmh);
  const Curve& kmh = *drive.terminal.speed_signal.kmh;
  EXPECT_DOUBLE_EQ(kmh.At(0.5), 20);
  EXPECT_DOUBLE_EQ(kmh.At(1.25), 23.75);
  EXPECT_DOUBLE_EQ(kmh.At(1.75), 0);
  EXPECT_DOUBLE_EQ(kmh.At(2.5), 42.5);
  EXPECT_DOUBLE_EQ(kmh.At(4), 50);
}

TEST(SceneFile, MissingAndUnexpectedAlarmsFailIt) {
  // 10 m/s toward a car at 50 m: 2 s to collision at 3 s.
  const Drive drive = Load(
      "{speed_kmh: 36, road_users: [{kind: car, gap_m: 50}], expect: [{alarm: 44, ttc_s: [1.9, "
      "2.1]}]}");
  const auto at = [](double t_s) { return Event{t_s, Event::Kind::kAlarm, 44}; };
  EXPECT_THAT(Failures(drive, {at(3)}), ElementsAre());
  EXPECT_THAT(Failures(drive, {at(3), at(3)}), ElementsAre(HasSubstr("not expected")));
  EXPECT_THAT(Failures(drive, {at(4)}),
              ElementsAre(HasSubstr("missing"), HasSubstr("not expected")));
}

TEST(Scene, ABrakingVehicleSeesACarWhereThePinholePutsIt) {
  Scene scene;
  scene.rig.front_m = 2;
  scene.speed_kmh = {{1, 36}, {3, 0}};  // 10 m, then 10 m of braking
  scene.road_users.push_back({Kind::kCar, 38});
  const Box tail = ForwardView(scene, 5).Sightings().at(0).tail;  // 20 m from the camera
  EXPECT_NEAR(tail.left, 640 - 1800 * 0.9 / 20, 1e-9);
  EXPECT_NEAR(tail.bottom, 360 + 1800 * 1.42 / 20, 1e-9);
}

TEST(SceneFile, ReadsWornAndCompositeLinesSeamsAndTarLines) {
  const Drive drive = Load(R"(
road:
  lines:
    - {x_m: -1.75, style: dashed, dash_m: 3, period_m: 9, worn_share: 0.3, seed: 7, width_m: 0.2}
    - {x_m: 1.75, beside_m: 0.3}
  seams: [{x_m: 1.0, from_s: 5, for_s: 0.36, every_s: 20}]
  tar_lines: [{at_m: 200, every_m: 300, from_x_m: -2, to_x_m: 2, length_m: 8, width_m: 0.05}]
)");
  const Road& road = drive.scene.road;
  ASSERT_EQ(road.lines.size(), 2U);
  EXPECT_EQ(road.lines[0].worn_share, 0.3);
  EXPECT_EQ(road.lines[0].seed, 7U);
  EXPECT_EQ(road.lines[0].width_m, 0.2);
  EXPECT_EQ(road.lines[1].beside_m, 0.3);
  EXPECT_EQ(road.lines[1].width_m, kLineWidthM);
  ASSERT_EQ(road.seams.size(), 1U);
  EXPECT_EQ(road.seams[0].x_m, 1.0);
  EXPECT_EQ(road.seams[0].from_s, 5);
  EXPECT_EQ(road.seams[0].for_s, 0.36);
  EXPECT_EQ(road.seams[0].every_s, 20);
  ASSERT_EQ(road.tar_lines.size(), 1U);
  const TarLine& tar = road.tar_lines[0];
  EXPECT_EQ(tar.at_m, 200);
  EXPECT_EQ(tar.every_m, 300);
  EXPECT_EQ(tar.from_x_m, -2);
  EXPECT_EQ(tar.to_x_m, 2);
  EXPECT_EQ(tar.length_m, 8);
  EXPECT_EQ(tar.width_m, 0.05);
}

/// The middles of the stripes at a distance ahead.
std::vector<double> StripesAt(const Scene& scene, double t_s, double ahead_m) {
  std::vector<double> middles;
  for (const Stripe& stripe : ForwardView(scene, t_s).StripesAt(ahead_m)) {
    middles.push_back(stripe.x_m);
  }
  return middles;
}

// The share of dashes worn away is the one asked for, each dash wholly there or wholly gone, and
// the same dashes go on every run with one seed.
TEST(Scene, WornDashesGoAtRandomInTheirShareAndTheSameForOneSeed) {
  LaneLine line{1.75, LaneLine::Style::kDashed};
  line.dash_m = 3;
  line.period_m = 9;
  line.worn_share = 0.3;
  Scene scene;
  scene.road.lines = {line};
  const auto pattern = [&](uint32_t seed) {
    scene.road.lines[0].seed = seed;
    const ForwardView view(scene, 0);
    std::vector<bool> dashes;
    for (int dash = 1; dash <= 4000; ++dash) {
      const double start_m = 9.0 * dash;
      const bool painted = view.IsPainted(scene.road.lines[0], start_m + 0.1);
      EXPECT_EQ(view.IsPainted(scene.road.lines[0], start_m + 2.9), painted) << dash;
      EXPECT_FALSE(view.IsPainted(scene.road.lines[0], start_m + 3.1)) << dash;
      dashes.push_back(painted);
    }
    return dashes;
  };
  const std::vector<bool> first = pattern(7);
  const double worn = std::count(first.begin(), first.end(), false) / 4000.0;
  EXPECT_NEAR(worn, 0.3, 0.025);  // about 3.5 standard deviations of a binomial share
  EXPECT_EQ(pattern(7), first);
  const std::vector<bool> other = pattern(8);
  EXPECT_GT(std::inner_product(first.begin(), first.end(), other.begin(), 0, std::plus<>(),
                               std::not_equal_to<>()),
            1000);
  // Where a dash is painted as the vehicle passes the road is the same: 100 m on at 36 km/h.
  scene.speed_kmh = 36;
  scene.road.lines[0].seed = 7;
  for (int dash = 12; dash < 100; ++dash) {
    EXPECT_EQ(ForwardView(scene, 10).IsPainted(scene.road.lines[0], 9.0 * dash - 100 + 1),
              first[dash - 1]);
  }
}

// A solid stripe beside a line is there in its dash gaps, and a seam or tar line shows where and
// when the scene puts it.
TEST(Scene, StripesBesideLinesSeamsAndTarLinesShowWhereTheSceneHasThem) {
  using testing::UnorderedElementsAre;
  Scene scene;
  LaneLine dashed{1.75, LaneLine::Style::kDashed};
  dashed.dash_m = 3;
  dashed.period_m = 9;
  dashed.beside_m = 0.3;
  LaneLine pair{-1.75};
  pair.beside_m = -0.3;
  scene.road.lines = {pair, dashed};
  scene.road.seams = {{1.0, 5, 0.36, 20}};
  scene.road.tar_lines = {{200, -2, 2, 8, 300}};
  scene.speed_kmh = 36;  // 10 m/s
  // The road has run 0 m: a dash from 9 to 12 m ahead, a gap from 12 to 18 m.
  EXPECT_THAT(StripesAt(scene, 0, 10), UnorderedElementsAre(-1.75, -2.05, 1.75, 2.05));
  EXPECT_THAT(StripesAt(scene, 0, 15), UnorderedElementsAre(-1.75, -2.05, 2.05));
  // The seam for 0.36 s from 5 s, 25 s, ...
  for (const double t_s : {5.0, 5.3, 25.0, 45.2}) {
    EXPECT_THAT(StripesAt(scene, t_s, 10), testing::Contains(1.0)) << t_s;
  }
  for (const double t_s : {4.9, 5.4, 24.9, 25.4}) {
    EXPECT_THAT(StripesAt(scene, t_s, 10), testing::Not(testing::Contains(1.0))) << t_s;
  }
  // The tar line crosses from -2 m at 200 m to 2 m at 208 m, and again from 500 m.
  scene.road.lines.clear();
  const auto tar_at = [&](double along_m) { return StripesAt(scene, 1, along_m - 10); };
  EXPECT_THAT(tar_at(199), testing::IsEmpty());
  EXPECT_THAT(tar_at(202), testing::ElementsAre(testing::DoubleNear(-1, 1e-9)));
  EXPECT_THAT(tar_at(208 - 1e-9), testing::ElementsAre(testing::DoubleNear(2, 1e-6)));
  EXPECT_THAT(tar_at(209), testing::IsEmpty());
  EXPECT_THAT(tar_at(506), testing::ElementsAre(testing::DoubleNear(1, 1e-9)));
}

}  // namespace
}  // namespace sim
