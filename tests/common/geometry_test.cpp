/*
 * Checks the mapping between picture and road against hand-worked pinhole figures, then box
 * overlaps and a median. The ground plane functions read the camera from shared live settings,
 * which the first test fills before it converts points, whereas the calibration test passes a
 * camera of its own.
 */
#include "src/common/geometry.h"

#include <gmock/gmock.h>

#include <cmath>

#include "src/common/forward_state.h"
#include "src/common/ground_plane.h"

namespace qm {
namespace {

_QM_SETTINGS LevelCamera() {
  _QM_SETTINGS camera{};
  camera.nImgWidth = 640;
  camera.nImgHeight = 360;
  camera.fCameraHeight = 1420;
  camera.pfCameParam[0] = camera.pfCameParam[4] = 1000;
  camera.pfCameParam[2] = 640;
  camera.pfCameParam[5] = 360;
  camera.ptVanishing = {320, 180};
  return camera;
}

TEST(GroundPlane, FollowsThePinholeModel) {
  *qmGetSettings() = LevelCamera();
  _QM_FLOAT_POINT ground;
  qmTransImage2Ground({740, 560}, &ground);
  // The pixel is 100 right of and 200 below the centre: depth 1000 * 1420 / 200 = 7100, sideways
  // 100 * 7100 / 1000 = 710.
  EXPECT_FLOAT_EQ(ground.x, 710);
  EXPECT_FLOAT_EQ(ground.y, 7100);
  _QM_POINT pixel;
  qmTransGround2Image({-1505, 10000}, &pixel);
  // 640 - 150.5 = 489.5 is cut to 489.
  EXPECT_EQ(pixel.x, 489);
  EXPECT_EQ(pixel.y, 502);

  // Tilted down, the optical axis meets the road at height / tan(pitch).
  qmGetSettings()->fPitchDeg = 10;
  qmTransImage2Ground({640, 360}, &ground);
  EXPECT_NEAR(ground.y, 1420 / std::tan(10 * M_PI / 180), 0.1);
  qmTransGround2Image(ground, &pixel);
  EXPECT_NEAR(pixel.y, 360, 1);
}

TEST(GroundPlane, CompletesAFirstCalibrationWithoutLiveSettings) {
  _QM_SETTINGS camera = LevelCamera();
  camera.ptVanishing = {};
  camera.m_nCarLeft = 900;
  camera.m_nCarRight = 1600;
  qmGetIPM({300, 170}, &camera);

  // The reference row lies 72 pixels below the horizon, the bottom row 379.
  EXPECT_NEAR(camera.fGroundPerColumn, 1420.0 * 1279 / 72 / 640, 1e-3);
  EXPECT_NEAR(camera.fGroundPerRow, (1420e3 / 72 - 1420e3 / 379) / 360, 1e-3);
  EXPECT_EQ(camera.nCarLeftCol, 277);
  EXPECT_EQ(camera.nCarRightCol, 340);
  // The given point (300, 170) is doubled to the camera's scale, (600, 340).
  EXPECT_EQ(camera.pfCameParam[2], 600);
  EXPECT_EQ(camera.fHorizonRow, 340);
}

TEST(Geometry, MeasuresOverlaps) {
  EXPECT_FLOAT_EQ(OverlapRatio({0, 0, 10, 10}, {0, 0, 10, 10}), 1);
  EXPECT_FLOAT_EQ(OverlapRatio({0, 0, 10, 10}, {5, 0, 10, 10}), 1.0f / 3);
  // One shared column is 10 of 190, yet it counts as no overlap.
  EXPECT_FLOAT_EQ(OverlapRatio({0, 0, 10, 10}, {9, 0, 10, 10}), 0);
  EXPECT_FLOAT_EQ(fMaxOverlapRatio({0, 0, 10, 10}, {2, 2, 4, 4}), 1);
  // The shared 50 is divided by the second box's area, 200.
  EXPECT_FLOAT_EQ(fMaxOverlapRatio({0, 0, 10, 10}, {5, 0, 20, 10}), 0.25f);
  EXPECT_FLOAT_EQ(f_overlap_ratio({630, 0, 20, 10}, {600, 0, 100, 10}), 0.5f);
  EXPECT_FLOAT_EQ(f_overlap_ratio({0, 400, 10, 10}, {0, 400, 10, 10}), 0);
}

TEST(Geometry, TakesTheUpperMedianOfAtLeastThree) {
  float values[] = {1, 4, 2, 3};
  EXPECT_EQ(findMidShift(2, values), 0);
  // The array is sorted downwards in place, and the larger of the middle values 3 and 2 is taken.
  EXPECT_EQ(findMidShift(4, values), 3);
  EXPECT_THAT(values, testing::ElementsAre(4, 3, 2, 1));
}

}  // namespace
}  // namespace qm
