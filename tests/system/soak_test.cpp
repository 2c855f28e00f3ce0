// A fully equipped terminal drives one lap again and again while its host keeps it busy.
// ADAS_SOAK_MINUTES lengthens the run; `./dev soak` asks for an hour.

#include <gmock/gmock.h>

#include <cstdio>
#include <map>

#include "platform/log.h"
#include "platform/testing.h"
#include "sim/scene/frames.h"
#include "tests/system/drives.h"
#include "tests/system/footprint.h"

namespace sim {
namespace {

constexpr double kLapS = 12;
constexpr int kNetworkIds = 16;
constexpr int kDriver = 3, kGuest = 5;
constexpr uint32_t kGetExt = 109, kSetExt = 108, kGetExt2 = 99, kSetExt2 = 98, kGetRegions = 107;

// Each indication or answer that goes first holds a request up by 20 ms.
constexpr double kSlowestAnswerS = 0.5;

// The heap swings by a few face pictures. Over the hour this is under one byte a frame.
constexpr int64_t kHeapSwingBytes = 512 << 10;
constexpr int64_t kResidentSwingBytes = 16 << 20;

/// Twelve cameras, which is one on every input.
TerminalSetup FullTerminal() {
  TerminalSetup setup;
  setup.functions = {"forward",      "driver",       "identification", "fisheye_front",
                     "fisheye_rear", "fisheye_left", "right_front",    "left_rear",
                     "right_rear",   "cabin_belt",   "water",          "front_door",
                     "rear_door"};
  setup.settings = {{"blind_spot", 1},
                    {"blind_spot_until_kmh", 60},
                    {"blind_spot_interval_s", 5},
                    {"collision_interval_ds", 80},
                    {"smoking_interval_s", 8}};
  setup.drivers = {kDriver};
  setup.identify_at_s = {8};
  return setup;
}

/// From a stop, where a passenger gets on, to a halt just behind a standing car. The driver smokes,
/// and somebody stays in every blind spot, so that all six cameras report with every frame.
Scene Lap() {
  Scene scene;
  scene.speed_kmh = {{2.5, 0}, {4.5, 50}, {10, 50}, {11.8, 0}};
  scene.road_users.push_back({Kind::kCar, 108});
  scene.driver.identity = kDriver;
  scene.driver.cigarette = Curve::During(4, 9);
  scene.figures.push_back(
      {Camera::kFrontDoor, Kind::kHead, 500, {{0, 130}, {2, 480}}, 90, 90, 0, 2});
  for (const Camera camera : {Camera::kFisheyeFront, Camera::kFisheyeRear, Camera::kFisheyeLeft,
                              Camera::kRightFront, Camera::kLeftRear, Camera::kRightRear}) {
    scene.figures.push_back({camera, Kind::kPerson, {{0, 560}, {6, 720}, {kLapS, 560}}, 650});
  }
  scene.noise.jitter_px = 0.5;
  return scene;
}
constexpr int kAlarmsOfALap[] = {kSmokingAlarm, kCollisionAlarm, 97, 98, 99, 100};

class Soak : public testing::Test {
 protected:
  Soak() {
    zq::platform::SetLogSink([](int, std::string_view, std::string_view) {});
    terminal_.on_message = [this](const Message& message) {
      if (message.common_id == kBlindSpotResult) ++boxes_by_camera_[message.payload.at(0)];
    };
  }

  void DriveLap() {
    terminal_.Rewind();
    boxes_by_camera_.clear();
    ChangeDrivers();
    for (int second = 1; second < kLapS; ++second) {
      terminal_.RunUntil(second);
      Ask(kGetRegions);
      // A change starts the warnings' hold times anew, so the cigarette gets some seconds without.
      if (second <= 2 || second >= 8) ChangeSettings();
    }
    terminal_.RunUntil(kLapS);
  }

  void ExpectTheLapsOutcome() {
    for (const int alarm_id : kAlarmsOfALap) EXPECT_GT(Alarms(terminal_, alarm_id), 0) << alarm_id;
    EXPECT_GT(Recognitions(terminal_, kDriver), 0);
    // The channel carries 50 a second, and each camera must get its share.
    EXPECT_THAT(boxes_by_camera_, testing::SizeIs(6));
    EXPECT_THAT(boxes_by_camera_, testing::Each(testing::Pair(testing::_, testing::Gt(2 * kLapS))));
  }

  Terminal terminal_{FullTerminal(), Lap()};
  double slowest_answer_s_ = 0;

 private:
  Bytes Ask(uint32_t common_id, const Bytes& payload = {}) {
    const double asked_s = terminal_.t_s();
    const Message answer = terminal_.Common(common_id, payload);
    slowest_answer_s_ = std::max(slowest_answer_s_, terminal_.t_s() - asked_s);
    EXPECT_EQ(answer.header.result, 0) << "request " << common_id;
    EXPECT_LE(terminal_.t_s() - asked_s, kSlowestAnswerS) << "request " << common_id;
    return answer.payload;
  }

  void ChangeDrivers() {
    Ask(kAddDriver, AddDriverRequest(kGuest, "Guest", guest_portrait_));
    EXPECT_EQ(ReadU32(Ask(kListDrivers), 0), 2u);
    Ask(kListFeatures, DriverId(kGuest));
    Ask(kDeleteDriver, DriverId(kGuest));
  }

  void ChangeSettings() {
    constexpr std::pair<uint32_t, uint32_t> kRecords[] = {
        {kGetWarnings, kSetWarnings}, {kGetExt, kSetExt}, {kGetExt2, kSetExt2}};
    const auto [get, set] = kRecords[changes_++ % std::size(kRecords)];
    const Bytes record = Ask(get);
    Ask(set, record);
    EXPECT_EQ(Ask(get), record) << "request " << set;
  }

  const Bytes guest_portrait_ = Portrait(kGuest);
  std::map<int, int> boxes_by_camera_;
  size_t changes_ = 0;
};

/// At lap 0 there is no time yet to share the processor over.
void Report(int laps, const Footprint& now, const Footprint& start) {
  constexpr double kMiB = 1 << 20;
  std::fprintf(stderr,
               "%5.1f min: resident %.1f MiB, heap %.2f MiB, %d blocks, %d threads, %d descriptors",
               laps * kLapS / 60, now.resident_bytes / kMiB, now.heap_bytes / kMiB, now.pool_blocks,
               now.threads, now.descriptors);
  if (laps > 0) {
    std::fprintf(stderr, ", %.0f %% of a core",
                 100 * (now.others_cpu_s - start.others_cpu_s) / (laps * kLapS));
  }
  std::fputc('\n', stderr);
}

TEST_F(Soak, EveryLapBringsItsAlarmsAndNothingGrows) {
  const int laps = std::max(2, static_cast<int>(FromEnvironment("ADAS_SOAK_MINUTES") * 60 / kLapS));
  const int warm_up_laps = (laps + 19) / 20;
  terminal_.Boot();
  ASSERT_EQ(zq::platform::testing::OpenNetworks(), kNetworkIds);

  const Footprint start = Footprint::Now();
  Report(0, start, start);
  Footprint warm = start;
  for (int lap = 1; lap <= laps && !HasFailure(); ++lap) {
    SCOPED_TRACE(testing::Message() << "lap " << lap);
    DriveLap();
    ExpectTheLapsOutcome();
    const Footprint now = Footprint::Now();
    if (lap <= warm_up_laps) warm = now;
    if (lap % warm_up_laps == 0) Report(lap, now, start);
    EXPECT_LE(now.heap_bytes, warm.heap_bytes + kHeapSwingBytes);
    EXPECT_EQ(now.pool_blocks, warm.pool_blocks);
    EXPECT_EQ(now.threads, warm.threads);
    EXPECT_EQ(now.descriptors, warm.descriptors);
    // A sanitizer's or an emulator's own memory takes longer to settle than the short run lasts.
    if (warm_up_laps > 1) {
      EXPECT_LE(now.resident_bytes, warm.resident_bytes + kResidentSwingBytes);
    }
  }
  std::fprintf(stderr, "The slowest answer took %.2f s.\n", slowest_answer_s_);
  terminal_.Shutdown();
  EXPECT_EQ(zq::platform::testing::OpenNetworks(), 0);
}

}  // namespace
}  // namespace sim
