/*
 * Checks the forward camera's calibration, from four marks or from a vanishing point set earlier,
 * and the saving of self-learnt values. Results are read back from the settings file and from the
 * settings in memory, which have to agree. The calls share state, so steps within a test build on
 * those before. Marks and set points are in source pixels, saved vanishing points in half of that.
 */
#include "src/lane/forward_calibration.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>

#include "platform/clock_control.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "src/common/forward_state.h"

namespace qm::lane {
namespace {

namespace platform = zq::platform;
using Points = std::array<_QM_POINT, kCalibrationPoints>;

constexpr char kSettingsFile[] = "/appset/adas_track.bin";
constexpr _Calibration_ kVehicle{4500, 1800, 950, 850, 1700, 750, 1420, 1};
constexpr _Camera_ kCamera{{}, 5.47f, 0.003f, {}};

int SaveLearnt(const _QmSelfCailInfo& info) { return SaveLearntSettings(&info); }

class ForwardCalibration : public testing::Test {
 protected:
  ForwardCalibration() {
    platform::SetClockRate(1000);  // Every save is followed by a pause.
    QmCalibrationInit(nullptr, kSettingsFile, nullptr);
  }

  static _QM_SETTINGS Saved() {
    const std::string bytes = platform::ReadTextFile(kSettingsFile).value_or("");
    EXPECT_EQ(bytes.size(), 208u);
    _QM_SETTINGS settings{};
    std::memcpy(&settings, bytes.data(), std::min(bytes.size(), sizeof settings));
    return settings;
  }
};

// The left marks lie on x + y = 1000 and the right ones on y = x - 400, so the lines cross at
// (700, 300) and reach row 720 at x 280 and 1120. All 24 orders have to give this.
TEST_F(ForwardCalibration, MarksInAnyOrderGiveTheCrossingOfTheirLines) {
  const _QM_POINT marks[] = {{300, 700}, {500, 500}, {800, 400}, {1050, 650}};
  std::array<int, 4> order = {0, 1, 2, 3};
  do {
    Points points{marks[order[0]], marks[order[1]], marks[order[2]], marks[order[3]]};
    ASSERT_EQ(QmCalibrationProcess(points.data(), &kVehicle, &kCamera, false), 0);
    EXPECT_EQ(points[4].x, 280);
    EXPECT_EQ(points[5].x, 1120);
    EXPECT_EQ(std::pair(points[6].x, points[6].y), std::pair(700, 300));
  } while (std::next_permutation(order.begin(), order.end()));

  // The left line has no finite slope dy / dx. Its x = 600 meets y = x - 400 at (600, 200), which
  // is saved halved.
  Points vertical_left{{{600, 700}, {600, 500}, {800, 400}, {1000, 600}}};
  ASSERT_EQ(QmCalibrationProcess(vertical_left.data(), &kVehicle, &kCamera, false), 0);
  EXPECT_EQ(std::pair(Saved().ptVanishing.x, Saved().ptVanishing.y), std::pair(300, 100));
}

TEST_F(ForwardCalibration, TheFirstOneSavesAndInstallsACompleteRecord) {
  _QM_SETTINGS before{};
  // A marker that has to come through the calibration, showing that the new record builds on the
  // installed one.
  before.reserved188[3] = 0x5A;
  QmSetSettings(&before);
  ASSERT_EQ(QmCalibrationProcess(nullptr, &kVehicle, &kCamera, true), 0);

  const _QM_SETTINGS saved = Saved();
  // The focal length in pixels is 5.47 / 0.003 = 1823.33, and 640 and 360 are the centre expected
  // when no marks are given.
  EXPECT_THAT(saved.pfCameParam,
              testing::Pointwise(testing::FloatNear(0.01f), {1823.33f, 0.0f, 640.0f, 0.0f, 1823.33f,
                                                             360.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(saved.nFocusUm, 5470);
  EXPECT_EQ(saved.m_nCarLeft, 950);
  EXPECT_EQ(saved.m_nFront, 1700);
  EXPECT_EQ(saved.reserved188[3], 0x5A);
  // 72 rows below the horizon, a source column covers 1420 / 72 mm of road.
  EXPECT_NEAR(saved.fGroundPerColumn, 2 * 1420 / 72.0, 0.1);
  // A saved column spans two source columns, 39.4 mm of road, so the car's left side, 950 mm away,
  // lies about 24 columns left of the centre at 320.
  EXPECT_NEAR(saved.nCarLeftCol, 320 - 950 / 39.4, 1);
  EXPECT_TRUE(std::isfinite(saved.fGroundPerRow));

  _QM_SETTINGS warning_copy{};
  QmGetSettings(&warning_copy);
  EXPECT_EQ(std::memcmp(&warning_copy, &saved, sizeof saved), 0);
  EXPECT_EQ(std::memcmp(qmGetSettings(), &saved, sizeof saved), 0);
  EXPECT_EQ(QmGetSelfCailInfoStatus(), 2);
}

TEST_F(ForwardCalibration, AFailureChangesNothing) {
  ASSERT_EQ(QmCalibrationProcess(nullptr, &kVehicle, nullptr, false), 0);
  const _QM_SETTINGS good = Saved();

  Points parallel{{{300, 700}, {400, 500}, {800, 700}, {900, 500}}};
  // These lines, y = 900 - 2x and y = x, cross at (300, 300), left of the columns that a
  // calibration accepts.
  Points off_centre{{{100, 700}, {200, 500}, {500, 500}, {700, 700}}};
  // The lines cross at (750, 400), within reach, but then both left marks lie on the horizon.
  Points level_left{{{300, 400}, {500, 400}, {600, 700}, {700, 500}}};
  _Calibration_ on_the_ground = kVehicle;
  on_the_ground.CameraHeight = 0;
  const _Camera_ no_lens{{}, 0, 0.003f, {}};
  EXPECT_EQ(QmCalibrationProcess(parallel.data(), &kVehicle, &kCamera, true), -1);
  EXPECT_EQ(QmCalibrationProcess(off_centre.data(), &kVehicle, &kCamera, true), -1);
  EXPECT_EQ(QmCalibrationProcess(level_left.data(), &kVehicle, &kCamera, true), -1);
  EXPECT_EQ(QmCalibrationProcess(nullptr, nullptr, &kCamera, true), -1);
  EXPECT_EQ(QmCalibrationProcess(nullptr, &on_the_ground, &kCamera, true), -1);
  EXPECT_EQ(QmCalibrationProcess(nullptr, &kVehicle, &no_lens, true), -1);

  const _QmSelfCailInfo info{};
  // The failure has to cover both saves that follow. The third save fails for another reason: the
  // calibration has been shut down.
  platform::testing::Fail(platform::testing::Call::kFileWrite, 0, 2);
  EXPECT_EQ(QmCalibrationProcess(nullptr, &kVehicle, &kCamera, true), -1);
  EXPECT_EQ(SaveLearnt(info), -1);
  QmCalibrationUnInit();
  EXPECT_EQ(SaveLearnt(info), -1);
  EXPECT_EQ(QmCalibrationInit(nullptr, std::string(256, 'x').c_str(), nullptr), -1);

  const _QM_SETTINGS saved = Saved();
  EXPECT_EQ(std::memcmp(&saved, &good, sizeof good), 0);
  EXPECT_EQ(std::memcmp(qmGetSettings(), &good, sizeof good), 0);

  QmCalibrationInit(nullptr, nullptr, nullptr);
  EXPECT_EQ(SaveLearnt(info), 0);
  EXPECT_EQ(Saved().nCheckType, 2);
}

// The pause lets a saved file reach the flash before the answer; a save that failed has nothing
// to wait for. With the clock held, a pause would never end.
TEST_F(ForwardCalibration, AFailedSelfLearntSaveAnswersWithoutThePause) {
  platform::HoldClock();
  platform::testing::Fail(platform::testing::Call::kFileWrite);
  // Runs on its own thread, so that this one can limit the wait and then move the clock on;
  // otherwise a save that did pause would block get() for ever.
  std::future<int> save = std::async(std::launch::async, [] {
    const _QmSelfCailInfo info{};
    return SaveLearnt(info);
  });
  const bool answered = save.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  platform::AdvanceClock(2'000'000);  // ends the pause, if there was one
  EXPECT_TRUE(answered) << "the failed save paused";
  EXPECT_EQ(save.get(), -1);
  platform::testing::ClearFailures();
}

TEST_F(ForwardCalibration, TheSetterAcceptsMoreThanACalibrationDoes) {
  struct Case {
    _QM_POINT point;
    int set, calibrated, saved_x;
  };
  // The cases run in order on shared state: a refused point leaves the one before in force, so the
  // calibration still saves 322 / 2 = 161. The setter takes the limits 320, 10, 960 and 700
  // themselves, a calibration only what lies inside them; 959 / 2 is cut to 479.
  for (const Case& c :
       {Case{{322, 12}, 0, 0, 161}, Case{{319, 100}, -1, 0, 161}, Case{{640, 701}, -1, 0, 161},
        Case{{320, 10}, 0, -1, 161}, Case{{960, 700}, 0, -1, 161}, Case{{959, 699}, 0, 0, 479}}) {
    SCOPED_TRACE(c.point.x);
    EXPECT_EQ(QmSetVanishPoint(&c.point), c.set);
    EXPECT_EQ(QmCalibrationProcess(nullptr, &kVehicle, &kCamera, false), c.calibrated);
    EXPECT_EQ(Saved().ptVanishing.x, c.saved_x);
  }
}

TEST_F(ForwardCalibration, TakesTheLensFromItsIniWithoutAPixelPitch) {
  ASSERT_TRUE(
      platform::ReplaceFile("/appset/c.ini", "[Camera]\nIntrisic1=1500.5\nCameraFocus=4.5\n"));
  QmCalibrationInit("/appset/c.ini", nullptr, nullptr);
  // A pitch of 0 can't turn millimetres into pixels, so that focal length has to come from the
  // file, whose 4.5 mm also wins over the 8 given here.
  const _Camera_ no_pitch{{}, 8, 0, {}};
  ASSERT_EQ(QmCalibrationProcess(nullptr, &kVehicle, &no_pitch, false), 0);
  EXPECT_EQ(Saved().pfCameParam[4], 1500.5f);
  EXPECT_EQ(Saved().nFocusUm, 4500);
}

TEST_F(ForwardCalibration, SelfCalibrationProgressSurvivesARestart) {
  constexpr char kIni[] = "/appset/self.ini";
  QmCalibrationInit(nullptr, nullptr, kIni);
  EXPECT_THAT(platform::ReadTextFile(kIni).value_or(""), testing::HasSubstr("GesttingSaveFlag"));

  QmCalibrationInit(nullptr, nullptr, kIni);
  _QmSelfCailInfo info{2, 2000, 640, 360, 1};
  EXPECT_EQ(SetSelfCailInfo(&info), 0);
  // Both lie just outside the accepted range, whose upper end is 2000; a refused record must not
  // replace the saved one.
  for (const int times : {2001, -1}) {
    info.nFinishTimes = times;
    EXPECT_EQ(SetSelfCailInfo(&info), 1);
  }
  QmCalibrationInit(nullptr, nullptr, kIni);
  // `info` still holds the refused -1, so the 2000 can only come from what was kept.
  GetSelfCailInfo(&info);
  EXPECT_EQ(info.nFinishTimes, 2000);
  EXPECT_EQ(QmGetSelfCailInfoStatus(), 2);
}

}  // namespace
}  // namespace qm::lane
