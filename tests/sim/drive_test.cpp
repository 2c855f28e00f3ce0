#include "sim/desk/drive.h"

#include <gmock/gmock.h>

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

}  // namespace
}  // namespace sim
