#include "adas/camera_learning.h"

#include <gtest/gtest.h>

#include "tests/lane/lane_drive.h"

namespace qm::lane::test {
namespace {

// The aids sample whatever the detector last saw, so one settled frame can be sampled many times.

TEST(CameraLearning, LearnsTheVanishingPointAndThenTheHeading) {
  Drive drive;
  drive.road.horizon_px = 340;
  drive.Run(20);
  QmInitalSelfLearningHeadingAngle();
  EXPECT_EQ(QmStartSelfLearningHeadingAngle(80), 0);  // Too slow.
  for (int i = 1; i <= 500; ++i) ASSERT_EQ(QmStartSelfLearningHeadingAngle(60), i / 10);
  EXPECT_NEAR(qmGetSettings()->pfCameParam[5], 340, 4);

  drive.road.slope = 0.02;
  drive.Run(20);
  for (int i = 501; i <= 1005; ++i) ASSERT_EQ(QmStartSelfLearningHeadingAngle(60), i / 10);
  _QM_POINT vanishing{};
  float heading = 0;
  QmGetCriticalParams(&vanishing, &heading);
  EXPECT_NEAR(vanishing.x, 320, 2);
  EXPECT_NEAR(vanishing.y, 170, 2);
  EXPECT_NEAR(heading, 0.02, 0.003);
}

TEST(CameraLearning, FindsTheTrueHeightFromTheLaneWidth) {
  Drive drive(Road{{{-1.7}, {1.7}}});
  drive.road.height_m = 1.6;  // The settings say 1.42.
  drive.Run(20);
  int height_mm = 0;
  int samples = 0;
  _QM_FLOAT_POINT vanishing{};
  for (int i = 1; i < 1000; ++i)
    ASSERT_EQ(QmSelfLearnCameraHeight(&height_mm, &samples, &vanishing), 0);
  ASSERT_EQ(QmSelfLearnCameraHeight(&height_mm, &samples, &vanishing), 1);
  EXPECT_NEAR(height_mm, 1600, 30);
  EXPECT_NEAR(vanishing.y, 360, 6);

  drive.Step({});  // The lines are carried on, but there is no vanishing point to average.
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(QmSelfLearnCameraHeight(&height_mm, &samples, &vanishing), 0);
  EXPECT_EQ(samples, 1000);
}

TEST(CameraLearning, ReportsACameraThatHasMoved) {
  Road road{{{-1.5}, {1.5}, {4.5}}};
  road.height_m = 2;
  road.slope = 0.03;  // 27 working pixels to the right.
  Drive drive(road);
  drive.Run(20);
  int height = -1;
  int lateral = -1;
  for (int i = 0; i < 999; ++i) QmCameraPositionStatusBuffer();
  QmGetCameraPositionStatus(&height, &lateral);
  EXPECT_EQ(std::pair(height, lateral), std::pair(0, 0));
  QmCameraPositionStatusBuffer();
  QmGetCameraPositionStatus(&height, &lateral);
  EXPECT_EQ(std::pair(height, lateral), std::pair(1, 2));
}

}  // namespace
}  // namespace qm::lane::test
