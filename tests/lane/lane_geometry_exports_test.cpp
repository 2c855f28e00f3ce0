#include "adas/lane_geometry.h"

#include <gtest/gtest.h>

namespace {

// A camera 1.5 m above the road, 0.5 m right of the origin and 2 m ahead of it, looking along the
// road: 1000 px focal length, principal point at the centre of the 1280 x 720 image.
constexpr float kLevel[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
constexpr float kCameraAt[3] = {0.5f, 2, 1.5f};
constexpr float kLens[9] = {1000, 0, 640, 0, 1000, 360, 0, 0, 1};

// By the pinhole: the road point (1.5 m, 12 m) lies 1 m right, 1.5 m below and 10 m ahead of the
// camera, so at (640 + 1000 * 1 / 10, 360 + 1000 * 1.5 / 10) source pixels.
TEST(LaneGeometryExports, MapsBetweenImageAndRoadForAPlacedCamera) {
  _QM_POINT pixel{};
  ASSERT_EQ(QmWPt2ImgPt({1500, 12000}, kLevel, kCameraAt, kLens, &pixel), 0);
  EXPECT_NEAR(pixel.x, 740, 1);
  EXPECT_NEAR(pixel.y, 510, 1);

  _QM_POINT road{};
  ASSERT_EQ(QmImgPt2WPt({370, 255}, kLevel, kCameraAt, kLens, &road), 0);
  EXPECT_NEAR(road.x, 1500, 5);
  EXPECT_NEAR(road.y, 12000, 5);
}

TEST(LaneGeometryExports, RefusesThePointsThatMeetNoRoad) {
  _QM_POINT road{};
  EXPECT_EQ(QmImgPt2WPt({320, 180}, kLevel, kCameraAt, kLens, &road), -1) << "on the horizon";
  EXPECT_EQ(QmImgPt2WPt({320, 100}, kLevel, kCameraAt, kLens, &road), -1) << "above it";
  EXPECT_EQ(QmImgPt2WPt({320, 300}, nullptr, kCameraAt, kLens, &road), -1);
  EXPECT_EQ(QmImgPt2WPt({320, 300}, kLevel, kCameraAt, kLens, nullptr), -1);
  EXPECT_EQ(QmWPt2ImgPt({0, 10000}, kLevel, nullptr, kLens, &road), -1);
}

// A camera pitched down by atan(0.1) sees the horizon 100 source pixels above the principal point;
// a road point 1 km ahead lies atan(1.5 / 1000) below it, 1.5 px lower.
TEST(LaneGeometryExports, APitchFoundFromTheVanishingPointMovesTheHorizonThere) {
  float pitched[9] = {};
  QmGetCameraPosition(kLens, {320, 130}, {320, 180}, pitched);
  _QM_POINT far{};
  ASSERT_EQ(QmWPt2ImgPt({500, 1'002'000}, pitched, kCameraAt, kLens, &far), 0);
  EXPECT_NEAR(far.x, 640, 1);
  EXPECT_NEAR(far.y, 261.5, 1.5);

  float level[9] = {};
  QmGetCameraPosition(kLens, {320, 180}, {320, 180}, level);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(level[i], kLevel[i]) << i;
}

}  // namespace
