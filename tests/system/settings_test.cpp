// Settings as the desk host sends them, at their odd values, against the warnings they configure:
// what cannot work is refused and the warning stays; what can be held is held and the warning comes
// no later than the setting says.

#include <gmock/gmock.h>

#include <cstring>

#include "tests/system/drives.h"

namespace sim {
namespace {

constexpr int kLaneAlarm = 45, kHeadwayAlarm = 46;
constexpr int kRefused = -3;

/// When each of `alarm_id`'s alarms came, in scene seconds.
std::vector<double> AlarmTimes(const Terminal& terminal, int alarm_id) {
  std::vector<double> times;
  for (const Event& event : terminal.events()) {
    if (event.kind == Event::Kind::kAlarm && event.alarm_id == alarm_id) times.push_back(event.t_s);
  }
  return times;
}

/// At 72 km/h, drifting over the right line at 0.3 m/s: the side reaches it at 4.8 s.
Scene RightDrift() {
  Scene scene;
  scene.speed_kmh = 72;
  scene.x_m = {{2, 0}, {7, 1.5}};
  return scene;
}

TerminalSetup Forward() {
  TerminalSetup setup;
  setup.functions = {"forward"};
  return setup;
}

// The installation of request 112: height, front distance, left distance and width in cm, then
// the wheel base and the rear value.
Bytes Installation(uint8_t height_cm, uint8_t left_cm, uint8_t width_cm) {
  constexpr uint16_t kWheelBaseCm = 284, kRearCm = 288;
  return {height_cm,      170,         left_cm, width_cm, kWheelBaseCm & 0xFF, kWheelBaseCm >> 8,
          kRearCm & 0xFF, kRearCm >> 8};
}

// An installation that no road vehicle has is answered -3, the one in force stays, and the lane
// departure is warned as the scene makes it due.
TEST(Settings, AForwardCameraThatNoVehicleCarriesIsRefusedAndTheLaneWarningStays) {
  const struct {
    const char* name;
    Bytes installation;
  } cases[] = {
      {"all zero", Bytes(8)},
      {"camera 5 cm high", Installation(5, 90, 180)},
      {"vehicle 5 cm wide", Installation(142, 2, 5)},
      {"vehicle 60,026 mm long (rear value 4,802)", {142, 170, 90, 180, 0x16, 0x03, 0xC2, 0x12}},
      {"every bit set but the height",
       [] {
         Bytes record(8, 0xFF);
         record.at(0) = 0;
         return record;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal(Forward(), RightDrift());
    terminal.Boot();
    const Bytes before = terminal.Common(kGetInstallation).payload;
    EXPECT_EQ(terminal.Common(kSetInstallation, c.installation).header.result, kRefused);
    EXPECT_EQ(terminal.Common(kGetInstallation).payload, before);
    terminal.RunUntil(5.8);
    // The side reaches the line (1.75 m - 0.9 m off) at 2 s + 0.85 / 0.3 s = 4.8 s.
    const std::vector<double> times = AlarmTimes(terminal, kLaneAlarm);
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times.front(), 4.8, 0.7);
  }
}

// The lowest camera on the narrowest vehicle that a SET takes still has working lane lines: a
// vehicle 1 m wide with its camera at 50 cm drifts over the right line at 0.3 m/s, and its right
// side reaches it (1.75 m - 0.5 m = 1.25 m off) at 2 s + 1.25 / 0.3 s = 6.2 s.
TEST(Settings, TheLowestCameraOnTheNarrowestVehicleStillWarnsOfTheLane) {
  Scene scene = RightDrift();
  scene.rig.camera_height_m = 0.5;
  scene.rig.left_m = scene.rig.right_m = 0.5;
  Terminal terminal(Forward(), scene);
  terminal.Boot();
  ASSERT_EQ(terminal.Common(kGetInstallation).payload.at(0), 50);
  ASSERT_EQ(terminal.Common(kGetInstallation).payload.at(3), 100);
  terminal.RunUntil(7);
  const std::vector<double> times = AlarmTimes(terminal, kLaneAlarm);
  ASSERT_FALSE(times.empty());
  EXPECT_NEAR(times.front(), 6.2, 0.7);
}

/// Sets both warning times and both intervals at their largest, and checks what was kept.
void SetLongestTimes(Terminal& terminal) {
  constexpr size_t kFcwThre = 36, kFcwDua = 38, kHmwThre = 41, kHwlDua = 42;
  Bytes warnings = terminal.Common(kGetWarnings).payload;
  ASSERT_EQ(warnings.size(), 56u);
  warnings.at(kFcwThre) = warnings.at(kHmwThre) = 0xFF;
  for (const size_t at : {kFcwDua, kHwlDua}) warnings.at(at) = warnings.at(at + 1) = 0xFF;
  EXPECT_EQ(terminal.Common(kSetWarnings, warnings).header.result, 0);
  const Bytes kept = terminal.Common(kGetWarnings).payload;
  EXPECT_EQ(kept.at(kFcwThre), 99);
  EXPECT_EQ(kept.at(kHmwThre), 99);
  EXPECT_EQ(kept.at(kFcwDua) | kept.at(kFcwDua + 1) << 8, 0xFFFF);
}

// Times of 25.5 s are held at 9.9 s, the longest below the 10 s that the forward camera gives a
// target that is no danger, and the longest intervals stay as they are. At 72 km/h behind a car
// 40.5 m ahead at 61.2 km/h (3 m/s slower), the headway is 2 s from the start, so within 9.9 s at
// once (at the default 1 s it would wait until 20 m, at 6.8 s), and the time to collision falls to
// 9.9 s at 29.7 m, at 3.6 s (at the default 2.4 s never: the gap stops closing at 16.5 m, 5.5 s).
// Each warns once; the interval of 6553.5 s keeps the next one off.
TEST(Settings, TheLongestWarningTimesWarnEarlierThanShorterOnes) {
  Scene scene;
  scene.speed_kmh = 72;
  scene.road_users.push_back({Kind::kCar, 40.5, Curve{{8, 61.2}, {9, 72}}});
  Terminal terminal(Forward(), scene);
  terminal.Boot();
  SetLongestTimes(terminal);
  terminal.RunUntil(10);
  const std::vector<double> headway = AlarmTimes(terminal, kHeadwayAlarm);
  ASSERT_EQ(headway.size(), 1u);
  EXPECT_LT(headway.front(), 2);
  const std::vector<double> collision = AlarmTimes(terminal, kCollisionAlarm);
  ASSERT_EQ(collision.size(), 1u);
  EXPECT_NEAR(collision.front(), 3.6, 0.5);
}

// A car that keeps its distance 30 m ahead is no danger, and the forward camera gives it 10 s; a
// collision time that reached 10 s would take it for one.
TEST(Settings, TheLongestCollisionTimeLeavesACarThatKeepsItsDistanceUnwarned) {
  Scene scene;
  scene.speed_kmh = 72;
  scene.road_users.push_back({Kind::kCar, 30, 72});
  Terminal terminal(Forward(), scene);
  terminal.Boot();
  SetLongestTimes(terminal);
  terminal.RunUntil(8);
  EXPECT_THAT(AlarmTimes(terminal, kCollisionAlarm), testing::IsEmpty());
}

/// The desk host's demarcation of the right rear camera (as the terminal sends it at its start),
/// with the coordinates divided by `divisor` and the size given. The coordinates are multiplied by
/// the size over 1280 x 720 to give pixels.
Bytes RightRearZones(uint32_t width, uint32_t height, uint32_t divisor = 1) {
  constexpr uint32_t kEdges[] = {36,  713, 1243, 713, 145, 351, 1134, 351,
                                 109, 474, 1170, 474, 72,  597, 1207, 597};
  Bytes request = {3, 1, 0, 0};
  for (const uint32_t value : {width, height, 713 / divisor}) AppendU32(request, value);
  for (const uint32_t coordinate : kEdges) AppendU32(request, coordinate / divisor);
  return request;
}

/// Zones as a camera that looks along the vehicle's side sees them: four edges side by side, from
/// the vehicle outwards, each from row `top` down to row `bottom`, in a 1280 x 720 picture.
Bytes SideZones(uint32_t top, uint32_t bottom) {
  Bytes request = {3, 1, 0, 0};
  for (const uint32_t value : {1280u, 720u, top}) AppendU32(request, value);
  // The vehicle's edge, then the outermost, the middle and the innermost band's outer edge.
  for (const uint32_t x : {100u, 400u, 300u, 200u}) {
    for (const uint32_t value : {x, top, x + 10, bottom}) AppendU32(request, value);
  }
  return request;
}

// At 15 km/h a person walks into the right rear camera's outer band at 6 s. Zones that their own
// size takes to the corner of the picture or beyond it are refused and the zones in force stay;
// the same zones given at half their coordinates in a picture twice the size are taken. Either way
// the person is warned of.
TEST(Settings, BlindSpotZonesThatNoPointCanFallInAreRefused) {
  constexpr uint32_t kGetRegion = 104, kBlindSpotAlarm = 99;
  TerminalSetup setup;
  setup.functions = {"right_rear"};
  setup.settings["blind_spot"] = 1;
  Scene scene;
  scene.speed_kmh = 15;
  scene.figures.push_back({Camera::kRightRear, Kind::kPerson, 700, {{4, 271}, {8, 431}}, 70, 150});
  const struct {
    const char* name;
    Bytes zones;
    int result;
  } cases[] = {
      {"in a 1 x 1 picture", RightRearZones(1, 1), kRefused},
      {"in a picture of every bit set", RightRearZones(UINT32_MAX, UINT32_MAX), kRefused},
      {"every bit set", Bytes(80, 0xFF), kRefused},
      {"in a picture twice the size", RightRearZones(2560, 1440, 2), 0},
      // Edges in their order, but on one row, or on two that the camera's half-size picture
      // makes one: no object can stand between them.
      {"side by side on one row", SideZones(700, 700), kRefused},
      {"side by side one pixel high", SideZones(700, 701), kRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal(setup, scene);
    terminal.Boot();
    const Bytes before = terminal.Common(kGetRegion, {3, 1}).payload;
    EXPECT_EQ(terminal.Common(kSetBlindSpotRegion, c.zones).header.result, c.result);
    if (c.result != 0) {
      EXPECT_EQ(terminal.Common(kGetRegion, {3, 1}).payload, before);
    }
    terminal.RunUntil(6.4);
    const std::vector<double> times = AlarmTimes(terminal, kBlindSpotAlarm);
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times.front(), 6.1, 0.3);
  }
}

// Load regions in which the overboard camera could find no whole pixel of its half-size picture
// are refused, the region in force reads back as it was, and a load that shows above the box's
// side from 5 s is warned of after four looks in a row, 240 ms apart.
TEST(Settings, LoadRegionsWithoutRoomForALoadAreRefusedAndTheLoadIsWarnedOf) {
  constexpr uint32_t kSetLoad = 125, kGetLoad = 126;
  constexpr int kOverboardAlarm = 29;
  const auto region = [](uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    Bytes record(36);
    record.at(0) = 0x00, record.at(1) = 0x05, record.at(2) = 0xD0, record.at(3) = 0x02;
    size_t at = 4;
    for (const uint16_t value : {left, top, right, top, right, bottom, left, bottom}) {
      record.at(at++) = static_cast<uint8_t>(value);
      record.at(at++) = static_cast<uint8_t>(value >> 8);
    }
    return record;
  };
  TerminalSetup setup;
  setup.functions = {"overboard"};
  setup.settings["overboard"] = 1;
  Scene scene;
  scene.speed_kmh = 40;
  scene.figures.push_back({Camera::kLoad, Kind::kLoad, 640, 450, 200, 160, 5});
  Terminal terminal(setup, scene);
  terminal.Boot();
  const Bytes in_force = terminal.Common(kGetLoad).payload;
  const struct {
    const char* name;
    Bytes record;
  } cases[] = {
      {"one pixel", region(600, 300, 601, 301)},
      {"a pixel high", region(100, 300, 1100, 301)},
      {"in the last column", region(1279, 0, 1400, 719)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terminal.Common(kSetLoad, c.record).header.result, kRefused);
    EXPECT_EQ(terminal.Common(kGetLoad).payload, in_force);
  }
  // The load shows from 5 s and must stay above the side for the factory's 4 s.
  terminal.RunUntil(9.6);
  const std::vector<double> times = AlarmTimes(terminal, kOverboardAlarm);
  ASSERT_FALSE(times.empty());
  EXPECT_GE(times.front(), 9.0);
  EXPECT_LE(times.front(), 9.4);
}

// A camera at the right side of a vehicle of odd width lies on the vehicle, so the calibration
// takes it: 1.71 m wide, with the camera 1.71 m from its left side, in a lane whose left line is
// well clear of that side. Drifting right at 0.3 m/s from 2 s, the right side reaches the right
// line, 1.75 m off, at 2 s + 1.75 / 0.3 s = 7.8 s; with the installation before (0.9 m each way)
// it would be at 4.8 s.
TEST(Settings, ACameraAtTheRightSideOfAVehicleOfOddWidthIsTaken) {
  Scene scene = RightDrift();
  scene.x_m = {{2, 0}, {9, 2.1}};
  scene.road.lines = {{-2.75}, {1.75}};
  Terminal terminal(Forward(), scene);
  terminal.Boot();
  Bytes installation = Installation(142, 171, 171);
  ASSERT_EQ(terminal.Common(kSetInstallation, installation).header.result, 0);
  installation.at(6) = 289 & 0xFF;  // The rear value held at the wheel base + 5.
  EXPECT_EQ(terminal.Common(kGetInstallation).payload, installation);
  terminal.Rewind();
  terminal.RunUntil(9);
  const std::vector<double> times = AlarmTimes(terminal, kLaneAlarm);
  ASSERT_FALSE(times.empty());
  EXPECT_NEAR(times.front(), 7.8, 0.7);
}

// An image that an older service wrote holds values that the rules now refuse: a vanishing point
// where the forward camera's calibration does not take it, a settings block whose camera stands
// 3,000.5 mm high and a load region of one pixel. The service starts with the values in force in
// their place (the program's defaults, and the settings file on the device), and so after a
// restore (190); either way the lane departure is warned of as the scene makes it due.
TEST(Settings, AnOlderImageWithValuesNowRefusedStartsAndARestoreKeepsTheWarning) {
  constexpr uint32_t kGetLoad = 126, kRestore = 190, kNotification = 192;
  constexpr size_t kVanishing = 32 + 52, kLoad = 776, kCameraHeight = 876 + 92;
  constexpr size_t kImageBytes = 1944;
  Bytes image, factory_warnings, factory_load;
  {
    Terminal terminal(Forward(), RightDrift());
    terminal.Boot();
    factory_warnings = terminal.Common(kGetWarnings).payload;
    factory_load = terminal.Common(kGetLoad).payload;
    image = terminal.channel().Eeprom();
  }
  ASSERT_GE(image.size(), kImageBytes);
  const auto put16 = [&](size_t at, uint16_t value) {
    image.at(at) = static_cast<uint8_t>(value);
    image.at(at + 1) = static_cast<uint8_t>(value >> 8);
  };
  put16(kVanishing, 300);
  put16(kVanishing + 2, 705);
  const uint16_t one_pixel[] = {600, 300, 601, 300, 601, 301, 600, 301};
  for (size_t i = 0; i < std::size(one_pixel); ++i) put16(kLoad + 4 + 2 * i, one_pixel[i]);
  const float height_mm = 3000.5F;
  std::memcpy(&image.at(kCameraHeight), &height_mm, sizeof height_mm);
  // CRC-32 (IEEE 802.3, reflected) of the payload, bytes 32 to 1943, at 28.
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 32; i < kImageBytes; ++i) {
    crc ^= image[i];
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  crc = ~crc;
  for (size_t i = 0; i < 4; ++i) image.at(28 + i) = static_cast<uint8_t>(crc >> (8 * i));

  for (const bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "restored" : "started");
    Terminal terminal(Forward(), RightDrift());
    std::vector<uint8_t> reasons;
    terminal.on_message = [&](const Message& message) {
      if (message.header.type == kIndication && message.common_id == kNotification) {
        reasons.push_back(message.payload.at(1));
      }
    };
    terminal.Boot(image);
    EXPECT_THAT(reasons, testing::Contains(1)) << "the image was loaded";
    if (restore) {
      EXPECT_EQ(terminal.Common(kRestore, {0, 0}).header.result, 0);
      EXPECT_EQ(reasons.back(), 4) << "the factory's values";
    }
    const Bytes warnings = terminal.Common(kGetWarnings).payload;
    ASSERT_EQ(warnings.size(), 56u);
    EXPECT_EQ(Bytes(warnings.begin() + 52, warnings.end()),
              Bytes(factory_warnings.begin() + 52, factory_warnings.end()));
    EXPECT_EQ(terminal.Common(kGetLoad).payload, factory_load);
    terminal.Rewind();
    terminal.RunUntil(5.8);
    // The side reaches the line (1.75 m - 0.9 m off) at 2 s + 0.85 / 0.3 s = 4.8 s.
    const std::vector<double> times = AlarmTimes(terminal, kLaneAlarm);
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times.front(), 4.8, 0.7);
  }
}

}  // namespace
}  // namespace sim
