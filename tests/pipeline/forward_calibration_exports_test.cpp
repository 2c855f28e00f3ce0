#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "adas/camera_learning.h"
#include "adas/forward_calibration.h"
#include "adas/forward_helpers.h"
#include "platform/clock_control.h"
#include "src/common/forward_state.h"
#include "tests/pipeline/layer_rig.h"

namespace {

using ForwardCalibrationExports = LayerRig;

// A host keeps the learnt mounting across restarts of the layer: the settings file holds the
// vanishing point and the heading, and the host stores and hands back the learning's progress.
TEST_F(ForwardCalibrationExports, ALearntVanishingPointAndHeadingSurviveARestart) {
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  _QM_POINT vanishing{};
  float heading_rad = 0;
  QmGetCriticalParams(&vanishing, &heading_rad);
  ASSERT_NE(vanishing.x, 331) << "the learnt values must differ from those at the start";

  // What the heading learner leaves in the live settings: working pixels, the principal point in
  // source pixels, and the camera's yaw in radians.
  _QM_SETTINGS& live = *qm::qmGetSettings();
  live.ptVanishing = {331, 174};
  live.pfCameParam[2] = 662;
  live.pfCameParam[5] = 348;
  live.fGroundPerColumn = 0.021f;
  const _QmSelfCailInfo learnt{2, 1000, 662, 348, 1};
  ASSERT_EQ(SetSelfCailInfo(&learnt), 0);
  _QmSelfCailInfo kept{};
  GetSelfCailInfo(&kept);
  ASSERT_EQ(QmProcessGenGSettingsBuf(&kept), 0);
  EXPECT_EQ(QmGetSelfCalibrationStatus(), 1);

  StopAll();
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  QmGetCriticalParams(&vanishing, &heading_rad);
  EXPECT_EQ(vanishing.x, 331);
  EXPECT_EQ(vanishing.y, 174);
  EXPECT_FLOAT_EQ(heading_rad, 0.021f);
  EXPECT_EQ(QmGetSelfCalibrationStatus(), 1);

  ASSERT_EQ(SetSelfCailInfo(&kept), 0);
  _QmSelfCailInfo restored{};
  GetSelfCailInfo(&restored);
  EXPECT_EQ(restored.nStatus, 2);
  EXPECT_EQ(restored.nFinishTimes, 1000);
  EXPECT_EQ(restored.nVanishX, 662);
  EXPECT_EQ(restored.nVanishY, 348);
  EXPECT_EQ(restored.nGesttingSaveFlag, 1);
}

// The host saves what was learnt while the vehicle drives. The save pauses a second for the flash
// to settle, here for as long as the clock is held; meanwhile the forward channel goes on
// delivering its frames, and the other forward entries answer.
TEST_F(ForwardCalibrationExports, FramesAreDeliveredAndEntriesAnswerDuringASave) {
  constexpr double kStepS = 0.12;
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  Play(DATA_CHANNEL_ADAS, 0, 3 * kStepS, kStepS);
  zq::platform::HoldClock();
  ASSERT_FALSE(zq::platform::WaitForSleepers(1, 0)) << "only the save may pause";

  const _QmSelfCailInfo learnt{2, 1000, 662, 348, 1};
  std::future<int> save =
      std::async(std::launch::async, [&learnt] { return QmProcessGenGSettingsBuf(&learnt); });
  std::future<int> vanishing_point;
  // Whatever happens below, the save ends, and the clock runs again as it does at the start of a
  // program, before the test waits for the calls in flight.
  const struct EndThePause {
    ~EndThePause() {
      zq::platform::SetClockRate(1);
      zq::platform::AdvanceClock(2'000'000);
    }
  } end_the_pause;
  ASSERT_TRUE(zq::platform::WaitForSleepers(1, 20'000)) << "the save never paused";

  const size_t before = delivered_.size();
  constexpr int kFrames = 5;
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_EQ(Offer(DATA_CHANNEL_ADAS, (3 + i) * kStepS), 0);
    ASSERT_TRUE(zq::platform::WaitUntilIdle(20'000)) << "the forward worker is held up";
  }
  EXPECT_EQ(delivered_.size(), before + kFrames);
  vanishing_point = std::async(std::launch::async, [] {
    _CalibrationPoint point{};
    return QmGetVanishPoint(&point);
  });
  ASSERT_EQ(vanishing_point.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(vanishing_point.get(), 0);
  ASSERT_EQ(save.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the save must still be pausing";

  zq::platform::AdvanceClock(1'000'000);
  EXPECT_EQ(save.get(), 0);
  EXPECT_EQ(QmGetSelfCalibrationStatus(), 1);
}

// All that a host thread can read of the live settings, through every entry that reads them.
struct SettingsReadings {
  _CalibrationPoint vanishing{};
  _CameraCalibration camera{};
  int self_calibrated = -1;
  _LinePoint ten_metres{};
  _QM_POINT critical_vanishing{};
  float heading_rad = -1;
  float horizon_row = 0;

  static SettingsReadings Take() {
    SettingsReadings r;
    EXPECT_EQ(QmGetVanishPoint(&r.vanishing), 0);
    EXPECT_EQ(QmGetCameraCalibrationInfo(&r.camera), 0);
    r.self_calibrated = QmGetSelfCalibrationStatus();
    EXPECT_EQ(QmGetDistanceLine(&r.ten_metres, 10'000, 3'500), 0);
    QmGetCriticalParams(&r.critical_vanishing, &r.heading_rad);
    r.horizon_row = reverse_vpt_y({320, 300}, 12);
    return r;
  }

  /// The entries whose reading is neither that of `before` nor that of `after`. Each entry reads
  /// on its own, so a reading may hold some entries from before and others from after.
  std::string Mixed(const SettingsReadings& before, const SettingsReadings& after) const {
    std::string mixed;
    const auto check = [&](const char* entry, auto field) {
      if (!(field(*this) == field(before)) && !(field(*this) == field(after))) {
        mixed += std::string(entry) + " ";
      }
    };
    check("QmGetVanishPoint",
          [](const SettingsReadings& r) { return std::make_pair(r.vanishing.x, r.vanishing.y); });
    check("QmGetCameraCalibrationInfo", [](const SettingsReadings& r) {
      return std::make_tuple(r.camera.fCarLen, r.camera.fCarWidth, r.camera.fRefCenter,
                             r.camera.fRefTop, r.camera.fDisLen2Tyre, r.camera.fCameraHeight,
                             r.camera.fCameraFocus, r.camera.fCameraDx);
    });
    check("QmGetSelfCalibrationStatus",
          [](const SettingsReadings& r) { return r.self_calibrated; });
    check("QmGetDistanceLine", [](const SettingsReadings& r) {
      return std::make_tuple(r.ten_metres.ptBegin.x, r.ten_metres.ptBegin.y, r.ten_metres.ptEnd.x,
                             r.ten_metres.ptEnd.y);
    });
    check("QmGetCriticalParams", [](const SettingsReadings& r) {
      return std::make_tuple(r.critical_vanishing.x, r.critical_vanishing.y, r.heading_rad);
    });
    check("reverse_vpt_y", [](const SettingsReadings& r) { return r.horizon_row; });
    return mixed;
  }
};

constexpr _CameraCalibration kInstallation = {4500, 1800, 0, 1695, 755, 1420, 5.4f, 0.003f, 0, 0};

// A calibration installs new settings while host threads read them through every entry that does:
// each reading is wholly that of the settings before or wholly that of those after.
TEST_F(ForwardCalibrationExports, ReadersSeeTheSettingsFromBeforeOrAfterACalibration) {
  zq::platform::SetClockRate(1000);  // The calibration pauses for a second.
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  Play(DATA_CHANNEL_ADAS, 0, 0.4);
  const SettingsReadings before = SettingsReadings::Take();
  const _CalibrationPoint vanishing = {660, 340};
  ASSERT_NE(before.vanishing.x, vanishing.x) << "the calibration must change the settings";
  ASSERT_EQ(QmSetVanishPoint(&vanishing), 0);

  constexpr int kReaders = 2;
  std::atomic<bool> calibrated{false};
  std::atomic<int> ready{0};
  std::vector<std::future<std::vector<SettingsReadings>>> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.push_back(std::async(std::launch::async, [&] {
      std::vector<SettingsReadings> seen;
      ++ready;
      do {
        seen.push_back(SettingsReadings::Take());
      } while (!calibrated);
      return seen;
    }));
  }
  while (ready < kReaders) std::this_thread::yield();
  ASSERT_EQ(QmCameraCalibration(&kInstallation), 0);
  calibrated = true;

  const SettingsReadings after = SettingsReadings::Take();
  EXPECT_EQ(after.vanishing.x, vanishing.x);
  EXPECT_EQ(after.vanishing.y, vanishing.y);
  EXPECT_EQ(after.camera.fCarWidth, kInstallation.fCarWidth);
  for (auto& reader : readers) {
    for (const SettingsReadings& seen : reader.get()) {
      EXPECT_EQ(seen.Mixed(before, after), "");
    }
  }
}

// The camera-learning aids run in the forward callback, once per frame, while a host thread saves
// the live settings again and again and reads the vanishing point.
TEST_F(ForwardCalibrationExports, LearningAidsInTheCallbackRunBesideASaveAndTheVanishingPoint) {
  zq::platform::SetClockRate(1000);  // A save pauses for a second.
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  std::atomic<int> aided_frames{0};
  in_callback_ = [&aided_frames] {
    QmInitalSelfLearningHeadingAngle();
    // Started afresh in every frame, the learning never gets beyond its first sample.
    EXPECT_EQ(QmStartSelfLearningHeadingAngle(0), 0);
    _QM_POINT vanishing{};
    float heading_rad = -1;
    QmGetCriticalParams(&vanishing, &heading_rad);
    int height_mm = 0;
    int samples = -1;
    _QM_FLOAT_POINT mean{};
    EXPECT_EQ(QmSelfLearnCameraHeight(&height_mm, &samples, &mean), 0);
    QmCameraPositionStatusBuffer();
    int height = -1;
    int lateral = -1;
    QmGetCameraPositionStatus(&height, &lateral);
    EXPECT_EQ(height, 0) << "no round of samples is complete";
    EXPECT_EQ(lateral, 0);
    ++aided_frames;
  };

  std::atomic<bool> played{false};
  std::future<int> host = std::async(std::launch::async, [&played] {
    int saves = 0;
    const _QmSelfCailInfo learnt{2, 1000, 662, 348, 1};
    do {
      EXPECT_EQ(QmProcessGenGSettingsBuf(&learnt), 0);
      _CalibrationPoint point{};
      EXPECT_EQ(QmGetVanishPoint(&point), 0);
      ++saves;
    } while (!played);
    return saves;
  });
  constexpr double kUntilS = 2;
  Play(DATA_CHANNEL_ADAS, 0, kUntilS);
  played = true;
  EXPECT_GT(host.get(), 0);
  in_callback_ = nullptr;
  EXPECT_EQ(aided_frames, static_cast<int>(delivered_.size()));
  EXPECT_EQ(QmGetSelfCalibrationStatus(), 1) << "the saves have marked the settings as learnt";
}

// A host saves the learnt settings back to back while calibrations, a stop and a start come from
// other threads. With the clock held, each save's pause for the flash lasts until the clock moves:
// whatever waits for a save's pause waits for good.
TEST_F(ForwardCalibrationExports, SavesBackToBackKeepNeitherCalibrationsNorAStopWaiting) {
  constexpr double kStepS = 0.12;
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  Play(DATA_CHANNEL_ADAS, 0, 3 * kStepS, kStepS);
  zq::platform::HoldClock();

  std::atomic<bool> stop_saving{false};
  std::future<int> saver = std::async(std::launch::async, [&stop_saving] {
    const _QmSelfCailInfo learnt{2, 1000, 662, 348, 1};
    int saved = 0;
    while (!stop_saving) saved += QmProcessGenGSettingsBuf(&learnt) == 0;
    return saved;
  });
  std::future<int> calibration;
  std::future<void> stop;
  // Whatever happens below, the clock runs again, as it does at the start of a program, before the
  // test waits for the threads.
  const struct EndThePauses {
    std::atomic<bool>& stop_saving;
    ~EndThePauses() {
      stop_saving = true;
      zq::platform::SetClockRate(1);
      zq::platform::AdvanceClock(2'000'000);
    }
  } end_the_pauses{stop_saving};

  constexpr int kCalibrations = 3;
  const _CalibrationPoint kFirstVanishing = {620, 340};
  int offered = 3;
  for (int i = 0; i < kCalibrations; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(zq::platform::WaitForSleepers(1, 20'000)) << "the save never paused";
    // Each calibration moves the vanishing point, so that a save's copy from before it shows.
    const _CalibrationPoint vanishing = {kFirstVanishing.x + 20 * i, kFirstVanishing.y};
    calibration = std::async(std::launch::async, [vanishing] {
      return QmSetVanishPoint(&vanishing) == 0 ? QmCameraCalibration(&kInstallation) : -2;
    });
    ASSERT_TRUE(zq::platform::WaitForSleepers(2, 20'000)) << "the calibration waits for the save";

    // Both pause now; the calibration has installed its settings and let the frames go on.
    const size_t before = delivered_.size();
    ASSERT_EQ(Offer(DATA_CHANNEL_ADAS, offered++ * kStepS), 0);
    ASSERT_TRUE(zq::platform::WaitUntilIdle(20'000)) << "the forward worker is held up";
    EXPECT_EQ(delivered_.size(), before + 1);
    _CalibrationPoint installed{};
    ASSERT_EQ(QmGetVanishPoint(&installed), 0);
    EXPECT_EQ(std::pair(installed.x, installed.y), std::pair(vanishing.x, vanishing.y));

    zq::platform::AdvanceClock(1'000'000);
    EXPECT_EQ(calibration.get(), 0);
  }

  ASSERT_TRUE(zq::platform::WaitForSleepers(1, 20'000)) << "the save never paused";
  stop = std::async(std::launch::async, [] { StopAll(); });
  ASSERT_EQ(stop.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "the stop waits for the save";
  stop_saving = true;
  zq::platform::AdvanceClock(1'000'000);
  EXPECT_GE(saver.get(), kCalibrations + 1);

  // The settings file holds the last calibration's settings, or a save's copy of them.
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  _CalibrationPoint reloaded{};
  ASSERT_EQ(QmGetVanishPoint(&reloaded), 0);
  EXPECT_EQ(reloaded.x, kFirstVanishing.x + 20 * (kCalibrations - 1));
  EXPECT_EQ(reloaded.y, kFirstVanishing.y);
}

// The other side of the same: while a calibration pauses for the flash, for as long as the clock is
// held, a save writes its file and pauses too, the self-calibration record answers and a stop
// returns.
TEST_F(ForwardCalibrationExports, ACalibrationsPauseKeepsNeitherASaveNorAStopWaiting) {
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  zq::platform::HoldClock();
  std::future<int> calibration;
  std::future<int> save;
  std::future<_QmSelfCailInfo> record;
  std::future<void> stop;
  // Whatever happens below, the clock runs again before the test waits for the threads.
  const struct EndThePauses {
    ~EndThePauses() {
      zq::platform::SetClockRate(1);
      zq::platform::AdvanceClock(2'000'000);
    }
  } end_the_pauses;

  calibration = std::async(std::launch::async, [] { return QmCameraCalibration(&kInstallation); });
  ASSERT_TRUE(zq::platform::WaitForSleepers(1, 20'000)) << "the calibration never paused";
  save = std::async(std::launch::async, [] {
    const _QmSelfCailInfo learnt{2, 1000, 662, 348, 1};
    return QmProcessGenGSettingsBuf(&learnt);
  });
  ASSERT_TRUE(zq::platform::WaitForSleepers(2, 20'000)) << "the save waits for the calibration";
  record = std::async(std::launch::async, [] {
    _QmSelfCailInfo info{};
    GetSelfCailInfo(&info);
    return info;
  });
  ASSERT_EQ(record.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "the self-calibration record waits for the calibration";
  stop = std::async(std::launch::async, [] { StopAll(); });
  ASSERT_EQ(stop.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "the stop waits for the calibration";

  zq::platform::AdvanceClock(1'000'000);
  EXPECT_EQ(calibration.get(), 0);
  EXPECT_EQ(save.get(), 0);
}

// The learning entries sample the frame tracked last, at that frame's speed: called from a host
// thread after each frame they learn just as they do from the forward callback.
TEST_F(ForwardCalibrationExports, LearningEntriesLearnFromAHostThreadAsFromTheCallback) {
  constexpr int kFrames = 40;
  constexpr float kHeadingFromKmh = 60;
  scene_.speed_kmh = 72;
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  // Long enough for the lines to count as paired and old enough to be sampled.
  constexpr double kStepS = 0.12;  // The forward channel analyses a frame per 0.12 s.
  Play(DATA_CHANNEL_ADAS, 0, 1.2, kStepS);
  QmInitalSelfLearningHeadingAngle();

  int progress = -1;
  int samples = -1;
  const auto learn = [&progress, &samples] {
    progress = QmStartSelfLearningHeadingAngle(kHeadingFromKmh);
    int height_mm = 0;
    _QM_FLOAT_POINT vanishing{};
    EXPECT_EQ(QmSelfLearnCameraHeight(&height_mm, &samples, &vanishing), 0);
  };
  in_callback_ = learn;
  Play(DATA_CHANNEL_ADAS, 1.2, 1.2 + kFrames * kStepS, kStepS);
  in_callback_ = nullptr;
  // Each frame gives each learner a sample. The two share the vanishing point's sums, which the
  // height learning empties at its first sample, and each of the 1,000 sums that a heading round
  // takes is worth 0.1 %.
  const auto sums_after = [](int frames) { return 1 + 2 * (frames - 1); };
  EXPECT_EQ(samples, kFrames) << "from the callback";
  EXPECT_EQ(progress, sums_after(kFrames) / 10) << "from the callback";

  for (int i = 0; i < kFrames; ++i) {
    ASSERT_EQ(Offer(DATA_CHANNEL_ADAS, 1.2 + (kFrames + i) * kStepS), 0);
    Settle();
    learn();
  }
  EXPECT_EQ(samples, 2 * kFrames) << "from a host thread";
  EXPECT_EQ(progress, sums_after(2 * kFrames) / 10) << "from a host thread";
}

// A host thread reads and sets the self-calibration progress and reads the lens while the forward
// channel stops and starts, each start loading both again: every record it reads is whole, and
// what it sets after the last start stays.
TEST_F(ForwardCalibrationExports, CalibrationRecordsAreWholeBesideStarts) {
  static constexpr _QmSelfCailInfo kLoaded{1, 0, 0, 0, 0};  // No self-calibration INI is given.
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  std::atomic<bool> started{false};
  std::future<std::string> host = std::async(std::launch::async, [&started] {
    std::string torn;
    for (int32_t times = 0; !started; times = (times + 1) % 2000) {
      const _QmSelfCailInfo set{2, times, 662, 348, 1};
      EXPECT_EQ(SetSelfCailInfo(&set), 0);
      _QmSelfCailInfo read{};
      GetSelfCailInfo(&read);
      const bool as_set = read.nStatus == 2 && read.nVanishX == 662 && read.nVanishY == 348 &&
                          read.nGesttingSaveFlag == 1;
      const bool as_loaded = std::memcmp(&read, &kLoaded, sizeof read) == 0;
      if (!as_set && !as_loaded) torn += "progress ";
      _Camera_ lens{};
      EXPECT_EQ(QmGetCameraIntrisicParam(&lens), &lens);
      if (lens.Intrisic[0] != 1823 || lens.Intrisic[2] != 640 || lens.CameraFocus != 5.47f) {
        torn += "lens ";
      }
    }
    return torn;
  });
  constexpr int kRestarts = 5;
  for (int i = 0; i < kRestarts; ++i) {
    StopAll();
    ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  }
  started = true;
  EXPECT_EQ(host.get(), "");

  const _QmSelfCailInfo set{2, 1999, 640, 360, 0};
  ASSERT_EQ(SetSelfCailInfo(&set), 0);
  _QmSelfCailInfo read{};
  GetSelfCailInfo(&read);
  EXPECT_EQ(std::memcmp(&read, &set, sizeof read), 0);
}

}  // namespace
