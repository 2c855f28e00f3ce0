/*
 * Checks the ego state, the trajectory prediction, the regeneration of settings and the diagnostic
 * text against values worked out by hand. The ego tests plant a vanishing point in the lane
 * detector's shared state, step the simulated drive and read back what the forward code made of
 * it. Much of that state is global, so how many frames run before each check is part of what is
 * tested.
 */
#include <cstdio>
#include <cstring>

#include "adas/forward_helpers.h"
#include "src/common/self_status.h"
#include "src/forward/ego/ego_state.h"
#include "src/forward/ego/ego_trajectory.h"
#include "src/forward/ego/settings_generation.h"
#include "src/lane/detector_state.h"
#include "tests/forward/core_fixture.h"

namespace qm::forward::test {
namespace {

using Ego = Core;

struct StandingEgo : Core {
  StandingEgo() : Core(0) {}
};

void LanesMeetAt(float x, float y) {
  lane::Detector().geometry.gDaxVpWork.g_CorrectVanishPoint = {x, y};
}

TEST_F(Ego, ASlightlyLateFrameYieldsNothingButARestartIsTaken) {
  EXPECT_NEAR(ego.fNearDist, 900 * 1.42 / 179 - 1.695, 1e-3);
  drive.scene.road_users = {User(sim::Kind::kCar, 30, 72)};
  drive.Run(10);
  for (const auto& [back, objects] : {std::pair(10, 0), std::pair(60, 1)}) {
    // Ten frames back counts as a late frame and gives no object; sixty back is taken as a
    // restart, and the car is reported in that same step.
    qmGetParas()->nFrameIndex -= back;
    drive.Step();
    EXPECT_EQ(drive.out->nObjectNum, objects) << back;
  }
}

TEST_F(Ego, LongCruisingCorrectsTheCalibration) {
  const _QM_SETTINGS& settings = *qmGetSettings();
  qmReInit(&bus);
  LanesMeetAt(322.4f, 181.7f);
  drive.Run(1500);
  EXPECT_EQ(settings.ptVanishing.x, 320);
  // The correction falls due on frame 1501, not 1500. The integer point drops the fractions, while
  // the near distance below still uses row 181.7.
  drive.Step();
  EXPECT_EQ(std::pair(settings.ptVanishing.x, settings.ptVanishing.y), std::pair(322, 181));
  EXPECT_NEAR(settings.pfCameParam[5], 363.4, 0.01);
  EXPECT_NEAR(ego.fNearDist, 900 * 1.42 / (360 - 181.7) - 1.695, 1e-3);
  EXPECT_EQ(get_vanish_x(), 322);
}

TEST_F(Ego, TheVanishingPointInUseSettlesWhileMoving) {
  qmReInit(&bus);
  LanesMeetAt(320, 184);
  drive.Run(199);
  LanesMeetAt(320, 170);
  // The 200th frame still uses its own row, 170; from the 201st the mean of all frames so far
  // applies, here about 183.86.
  drive.Step();
  EXPECT_EQ(ego.fVpUsedY, 170);
  drive.Step();
  EXPECT_NEAR(ego.fVpUsedY, (199 * 184 + 2 * 170) / 201.0, 1e-3);
}

TEST_F(StandingEgo, UsesTheMedianVanishingPointAndKeepsItWhenTheLanesGo) {
  LanesMeetAt(324, 183);
  drive.Run(24);
  // A mean would shift: one row of 150 after 24 of 183 gives 181.7. Row 0 stands for lanes that
  // are gone.
  for (const float stray_row : {150.0f, 0.0f}) {
    LanesMeetAt(300, stray_row);
    drive.Step();
    EXPECT_EQ(std::pair(ego.fVpUsedX, ego.fVpUsedY), std::pair(324.0f, 183.0f));
  }
}

TEST(Trajectory, MovesARoadPointIntoThePresentFrame) {
  const auto after_a_second = [](float yaw_rate_dps) {
    DaxInitGpsImuData();
    // Six samples 200 ms apart span one second, so at 10 m/s the point 30 m ahead ends 20 m ahead.
    for (int i = 0; i < 9; ++i) {
      _GpsImuData sample{};
      sample.llTimeStamp = 200 * i;
      sample.fSpeed = 10;
      sample.fYawRate = yaw_rate_dps;
      DaxSetGpsImuData(sample);
      EXPECT_EQ(DaxCalcHistoryDistanceByYawRate(), std::min(i + 1, 6));
    }
    const _QM_POINT before = {0, 30000};
    _QM_POINT after{};
    EXPECT_TRUE(DaxGetPredictPoint(&before, 1, &after, 0));
    return after;
  };
  EXPECT_NEAR(after_a_second(0).y, 20000, 1);

  // A left turn of 100 m radius through 0.1 rad, which the steps of 0.2 s follow to within 0.15 m.
  const _QM_POINT turned = after_a_second(float(0.1 * 180 / M_PI));
  EXPECT_NEAR(turned.x, 100000 * (std::cos(0.1) - 1) + 30000 * std::sin(0.1), 150);
  EXPECT_NEAR(turned.y, 30000 * std::cos(0.1) - 100000 * std::sin(0.1), 150);
  ASSERT_EQ(DaxVehicleTrajectoryRadius(), 0);
  EXPECT_NEAR(DaxGetRadiusPtr()[5], 100, 0.1);
}

TEST_F(Ego, SettingsAreRegeneratedFromEnoughSamples) {
  _QM_SETTINGS settings{};
  GenInitSettings({1800, 0, 0, 0, 1800, 0, 0, 0, 1}, {4500, 1800, 900, 900, 1695, 755, 1420},
                  settings);
  // 72 camera rows below the horizon the road is 35.5 m away, and a working column 39.4 mm wide.
  EXPECT_EQ(settings.nCarLeftCol, 297);
  EXPECT_NEAR(qmGetVanishingPoint(settings).y, 360, 1e-3);
  float row = 0;
  // Row 220 lies 36 rows below 184, and 900 * 1.42 / 36 = 35.5 m from the camera.
  ASSERT_TRUE(modify_vpt_y(settings, {320, 220}, 35.5f - 1.695f, row));
  EXPECT_NEAR(row, 184, 1e-3);

  for (int sample = 1; sample <= 101; ++sample) {
    // Columns run from 280.5 to 380.5, centred on 330.5, which is stored as 330.
    LanesMeetAt(float(279.5 + sample), 175);
    ASSERT_EQ(Qm_Can_Gen_Settings(settings), sample == 101);
  }
  EXPECT_EQ(std::pair(settings.ptVanishing.x, settings.ptVanishing.y), std::pair(330, 175));
}

TEST(DiagnosticText, IsCutToTheHostsBuffer) {
  std::snprintf(get_self_status()->szExtMsg, sizeof(get_self_status()->szExtMsg), "7 72.0 1");
  const struct {
    int size;
    const char* copied;
  } kCases[] = {{9, "7 72.0 1"}, {32, "7 72.0 1"}, {8, "7 72.0 "}, {4, "7 7"}, {1, ""}};
  for (const auto& [size, copied] : kCases) {
    char text[32];
    std::memset(text, '#', sizeof(text));
    // The result is the full text length, 8, even when the copy is cut or nothing is copied.
    EXPECT_EQ(qmGetExtMsg(text, size), 8) << size;
    EXPECT_STREQ(text, copied) << size;
    EXPECT_EQ(text[size == 32 ? 31 : size], '#') << "written beyond " << size;
  }
  char untouched = '#';
  EXPECT_EQ(qmGetExtMsg(&untouched, 0), 8);
  EXPECT_EQ(untouched, '#');
  EXPECT_EQ(qmGetExtMsg(nullptr, 32), 8);
}

}  // namespace
}  // namespace qm::forward::test
