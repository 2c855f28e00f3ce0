#include <gmock/gmock.h>

#include <cstring>

#include "adas/layer.h"
#include "platform/files.h"
#include "sim/scene/scripted_networks.h"
#include "tests/system/drives.h"

namespace sim {
namespace {

using testing::ElementsAre;

TEST(Requests, BlindSpotFrameRateFollowsTheSpeed) {
  TerminalSetup setup;
  setup.functions = {"right_rear", "left_rear"};
  setup.settings["blind_spot_until_kmh"] = 60;
  Scene scene;
  // Each change as quick as a vehicle's: 8 km/h in 200 ms.
  scene.speed_kmh = {{0.2, 0}, {1, 32}, {2, 32}, {2.8, 61}, {3, 61}, {3.8, 30}, {4, 30}, {4, 29}};
  Terminal terminal(setup, scene);
  terminal.Boot();
  terminal.AwaitEveryResult();  // So that no frame is dropped for a camera thread still drawing.
  // The frames that a camera gives, as a host that obeys the requests, in a second from `from_s`.
  const auto frames_in_a_second = [&](int camera_id, double from_s) {
    terminal.RunUntil(from_s);
    const uint64_t before = terminal.camera(camera_id).frames_taken();
    terminal.RunUntil(from_s + 1);
    return terminal.camera(camera_id).frames_taken() - before;
  };
  EXPECT_EQ(frames_in_a_second(ASI_CAMERA_LEFT_REAR, 0), 25u) << "before any request";
  EXPECT_EQ(frames_in_a_second(ASI_CAMERA_RIGHT_REAR, 2), 12u);
  terminal.RunUntil(5);

  std::vector<std::pair<int, int>> rate_by_second;
  for (const Event& event : terminal.events()) {
    if (event.kind != Event::Kind::kFrameRate) continue;
    EXPECT_EQ(event.values.at(0), kBlindSpotRateItem);
    rate_by_second.emplace_back(static_cast<int>(event.t_s), event.values.at(1));
  }
  EXPECT_THAT(rate_by_second, ElementsAre(std::pair(1, 12), std::pair(4, 6)));
  EXPECT_EQ(frames_in_a_second(ASI_CAMERA_LEFT_REAR, 5), 6u);
  EXPECT_EQ(frames_in_a_second(ASI_CAMERA_RIGHT_REAR, 6), 6u);
}

// A drive already past 30 km/h when the cameras start: the service asked for 12 frames a second
// while the terminal was getting up to speed, and a host that keeps what it was asked starts its
// blind-spot cameras at that rate.
TEST(Requests, ARateAskedBeforeTheCamerasRunIsKept) {
  TerminalSetup setup;
  setup.functions = {"right_rear"};
  setup.settings["blind_spot_until_kmh"] = 60;
  Scene scene;
  scene.speed_kmh = 40;
  Terminal terminal(setup, scene);
  terminal.Boot();
  terminal.AwaitEveryResult();
  terminal.RunUntil(1);
  const uint64_t before = terminal.camera(ASI_CAMERA_RIGHT_REAR).frames_taken();
  terminal.RunUntil(2);
  EXPECT_EQ(terminal.camera(ASI_CAMERA_RIGHT_REAR).frames_taken() - before, 12u);
}

TEST(Requests, TheFirstDriveCalibratesTheDriverCameraWithoutLosingFrames) {
  constexpr uint32_t kGetDriverCalibration = 119;
  TerminalSetup setup;
  setup.functions = {"driver"};
  Scene scene;
  scene.speed_kmh = 50;
  scene.driver.yaw_deg = 15;
  Terminal terminal(setup, scene);
  terminal.Boot();
  terminal.RunUntil(7.5);
  std::atomic<int> frames{0};
  ObserveInputs([&](const std::string& name, const auto&) { frames += name == "dsm_face_detect"; });
  terminal.RunUntil(9.5);
  ObserveInputs(nullptr);
  EXPECT_EQ(frames, 50);

  const Bytes record = terminal.Common(kGetDriverCalibration).payload;
  float yaw_deg = 0;
  std::memcpy(&yaw_deg, &record.at(4), sizeof yaw_deg);
  EXPECT_NEAR(yaw_deg, 15, 2);
  EXPECT_EQ(record.at(16), 1);
}

TEST(Requests, ADriverCalibrationThatSeesNobodyStoresNothing) {
  constexpr uint32_t kCalibrateDriver = 0, kGetDriverCalibration = 119;
  TerminalSetup setup;
  setup.functions = {"driver"};
  Scene scene;
  scene.driver.present = 0;
  Terminal terminal(setup, scene);
  terminal.Boot();
  EXPECT_EQ(terminal.Common(kCalibrateDriver).header.result, 0);
  terminal.RunUntil(4.5);
  EXPECT_NE(terminal.Common(kGetDriverCalibration).payload.at(16), 1);
}

// A collision warning time of 0 would warn only at the moment of the crash. 60 m ahead at 36 km/h,
// the car is reached at 6 s, and the half second that the service takes instead is due at 5.5 s.
TEST(Requests, AWarningTimeOfZeroIsRaisedSoThatTheWarningStillComes) {
  constexpr size_t kFcwWarnThre = 36;
  TerminalSetup setup;
  setup.functions = {"forward"};
  Scene scene;
  scene.speed_kmh = 36;
  scene.road_users.push_back({Kind::kCar, 60});
  Terminal terminal(setup, scene);
  terminal.Boot();
  Bytes warnings = terminal.Common(kGetWarnings).payload;
  ASSERT_EQ(warnings.size(), 56u);
  warnings.at(kFcwWarnThre) = 0;
  EXPECT_EQ(terminal.Common(kSetWarnings, warnings).header.result, 0);
  EXPECT_EQ(terminal.Common(kGetWarnings).payload.at(kFcwWarnThre), 5);
  terminal.RunUntil(5.3);
  EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 0) << "not before its time";
  terminal.RunUntil(5.9);
  EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 1);
}

// A lens that no forward camera has is refused at the door, and the camera goes on with the lens
// that it has: the collision warning of a standing car 60 m ahead at 36 km/h comes 3.5 s before
// it is reached, at 2.5 s.
TEST(Requests, ALensThatNoCameraHasIsRefusedAndTheCollisionWarningStillComes) {
  constexpr uint32_t kSetLens = 139;
  TerminalSetup setup;
  setup.functions = {"forward"};
  Scene scene;
  scene.speed_kmh = 36;
  scene.road_users.push_back({Kind::kCar, 60});
  Terminal terminal(setup, scene);
  terminal.Boot();
  for (const uint32_t focus_um : {0u, 1u, 100'000u, UINT32_MAX}) {
    Bytes lens = LensRequest(scene.rig);
    std::memcpy(&lens.at(8), &focus_um, sizeof focus_um);
    EXPECT_EQ(terminal.Common(kSetLens, lens).header.result, -3) << focus_um;
  }
  terminal.RunUntil(2.4);
  EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 0) << "not before its time";
  terminal.RunUntil(3.2);
  EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 1);
}

class DebugRequests : public testing::Test {
 protected:
  static constexpr uint32_t kTag = 0xABCD, kDump = 16, kText = 32, kSetting = 33;

  DebugRequests() {
    terminal_.on_message = [this](const Message& message) {
      if (message.common_id == 193) reports_.push_back(message.payload);
    };
    terminal_.Boot();
  }

  /// The report that it brings, or nothing.
  Bytes Ask(uint32_t type, uint32_t subject, uint32_t a = 0, uint32_t b = 0) {
    Bytes request;
    for (const uint32_t word : {kTag, 0u, type, subject, a, b}) AppendU32(request, word);
    reports_.clear();
    terminal_.channel().SendCommon(194, request);
    terminal_.Common(kHeartbeat);
    return reports_.empty() ? Bytes() : reports_.back();
  }

  static std::vector<size_t> Head(const Bytes& report) {
    return {report.size(), ReadU32(report, 0), ReadU32(report, 8), ReadU32(report, 12)};
  }

  Terminal terminal_{{}, {}};
  std::vector<Bytes> reports_;
};

TEST_F(DebugRequests, ReportsCarryTheirTagAndWholeLength) {
  EXPECT_THAT(Head(Ask(kDump, 100)), ElementsAre(976, kTag, kDump, 1948));
  const Bytes dump = Ask(kDump, 200);
  EXPECT_THAT(Head(dump), ElementsAre(976, kTag, kDump, 296));
  const Bytes sent = InitialParametersRequest({}, {});
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), dump.begin() + 16));

  const std::string expected =
      "MaInit:Ver=34 SyncNo=0 ClientSeq=0 Mask=00000000-00000000-00000000-00000000";
  const Bytes text = Ask(kText, 200);
  EXPECT_THAT(Head(text), ElementsAre(976, kTag, kText, expected.size()));
  EXPECT_EQ(reinterpret_cast<const char*>(&text[16]), expected);
  EXPECT_THAT(reinterpret_cast<const char*>(&Ask(kText, 100).at(16)),
              testing::StartsWith("NotifyData:Ver=776 "));
  EXPECT_TRUE(Ask(kText, 300).empty());
  EXPECT_TRUE(Ask(17, 100).empty());
}

TEST_F(DebugRequests, SettingsInRangeReachTheLayerAndTheirFile) {
  const std::string file = "/appset/qmconfig/data/KTDFW.txt";
  Ask(kSetting, 50, 0, 99);
  EXPECT_FALSE(zq::platform::FileExists(file));
  Ask(kSetting, 50, 0, 88);
  EXPECT_EQ(zq::platform::ReadTextFile(file), "88");
  _EventWarnParamConfig config{};
  SERVICE_SYMBOL(terminal_.library(), ZqGetEventWarnParamConfigFunc)(&config);
  EXPECT_FLOAT_EQ(float{config.fAbnormalWarnScoreThreshold[EYE_CLOSING_TYPE]}, 0.88f);

  Ask(kSetting, 40, 400, 300);
  terminal_.RunUntil(terminal_.t_s() + 3);
  _CalibrationPoint vanishing{};
  SERVICE_SYMBOL(terminal_.library(), ZqGetVanishPointFunc)(&vanishing);
  EXPECT_EQ(std::pair(vanishing.x, vanishing.y), std::pair(400, 300));
}

}  // namespace
}  // namespace sim
