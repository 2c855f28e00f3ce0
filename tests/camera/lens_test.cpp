/*
 * Exercises three lens models that convert between camera rays and pixels: a fisheye polynomial,
 * an angle table read from a file, and an omnidirectional polynomial held in two kinds of record.
 * Expected values come from OpenCV, from finite differences or from numbers small enough to work
 * out by hand. The file-based tests write their input under /tmp, load it, and also check what a
 * failed load leaves behind.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <opencv2/calib3d.hpp>

#include "platform/files.h"
#include "src/camera/rig.h"

namespace qm::camera {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;

constexpr FisheyeLens kLens = {{250, 0, 630, 0, 255, 365, 0, 0, 1}, {-0.02, 0.003, -0.001, 0.0004}};

cv::Vec3d Ray(double off_axis_deg, double around_deg) {
  const double theta = off_axis_deg * CV_PI / 180, phi = around_deg * CV_PI / 180;
  return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

TEST(FisheyeLens, AgreesWithOpenCvAndInvertsItself) {
  // Stops at 70 degrees, where the radius is about 304 pixels and still inside the frame. Project
  // clamps to the frame and OpenCV does not, so clamped pixels could not be compared.
  for (int off_axis = 0; off_axis <= 70; off_axis += 5) {
    for (int around = 0; around < 360; around += 50) {
      const cv::Vec3f ray = Ray(off_axis, around);
      std::vector<cv::Point2f> expected;
      cv::fisheye::projectPoints(std::vector{ray}, expected, cv::Vec3d(), cv::Vec3d(),
                                 cv::Matx33d(kLens.matrix), cv::Vec4d(kLens.k));
      const _QM_FLOAT_POINT pixel = Project(kLens, {ray[0], ray[1], ray[2]});
      EXPECT_LT(cv::norm(cv::Point2f(pixel.x, pixel.y) - expected[0]), 0.01) << off_axis;
      const Point3f back = Unproject(kLens, pixel);
      EXPECT_LT(cv::norm(cv::Vec3f(back.x, back.y, back.z) - ray), 1e-4) << off_axis;
    }
  }
}

TEST(FisheyeLens, NeverLeavesTheFrame) {
  const FisheyeLens narrow = {{900, 0, 640, 0, 900, 360, 0, 0, 1}, {}};
  // Without distortion, 9 over 1 is 1.46 radians or 1314 pixels from the centre, so the result is
  // clamped to the edge. The point behind the camera lands on the left like the first one, since
  // both have x / z = -9.
  const struct {
    Point3f point;
    float u, v;
  } cases[] = {{{-9, 0, 1}, 1, 360}, {{9, 0, 1}, 1279, 360}, {{0, 9, 1}, 640, 719},
               {{9, 0, -1}, 1, 360}, {{1, 1, 0}, 1, 1},      {{NAN, 0, 1}, 1, 1}};
  for (const auto& [point, u, v] : cases) {
    EXPECT_EQ(Project(narrow, point).x, u);
    EXPECT_EQ(Project(narrow, point).y, v);
  }
}

TEST(FisheyeLens, TheJacobianIsTheDistortionsSlope) {
  constexpr float kStep = 0.004f;
  for (const cv::Vec2f& at : {cv::Vec2f(0, 0), cv::Vec2f(0.3f, -0.8f), cv::Vec2f(-2, 1)}) {
    float jacobian[4], unused[4];
    // Distort overwrites its point, so it gets a copy and the differences below can still start
    // from the original.
    Distort(kLens, cv::Vec2f(at).val, jacobian);
    for (int axis = 0; axis < 2; ++axis) {
      cv::Vec2f before = at, after = at;
      before[axis] -= kStep;
      after[axis] += kStep;
      Distort(kLens, before.val, unused);
      Distort(kLens, after.val, unused);
      const cv::Vec2f slope = (after - before) / (2 * kStep);
      // The Jacobian is stored by rows: entries 0 and 1 are the slopes of the first output, 2 and
      // 3 those of the second.
      EXPECT_NEAR(jacobian[axis], slope[0], 1e-3);
      EXPECT_NEAR(jacobian[2 + axis], slope[1], 1e-3);
    }
  }
}

TEST(TableLens, InterpolatesItsFileBothWays) {
  // The last rows pair degrees with an image height, and 0.01 is the height of one pixel. The
  // final 80 has no height and is dropped, so the table ends at 60 degrees.
  ASSERT_TRUE(zq::platform::ReplaceFile(
      "/tmp/lens", "7 8 0.01\n0 0 0 0 0 0 0 0 0 0 0\n0 0\n20 1\n40 1.8\n60 2.4\n80"));
  _QM_INTRISIC& lens = Rig().intrinsic0[kRear];
  ASSERT_EQ(qmLoadIntrinsic("/tmp/lens", lens), 1);
  lens.centre_u = 640;
  lens.centre_v = 360;

  double pt[2], ray[3];
  // 30 degrees lies midway between the heights 1 and 1.8, so the point is 1.4 / 0.01 = 140 pixels
  // from the centre, at row 500.
  ASSERT_EQ(Cam_Ray_To_Image_Point_look_table(pt, Ray(30, 90).val, lens), 1);
  EXPECT_THAT(pt, Pointwise(DoubleNear(1e-3), {640, 500}));
  EXPECT_EQ(Cam_Ray_To_Image_Point_look_table(pt, Ray(61, 0).val, lens), 0);
  EXPECT_THAT(pt, Pointwise(DoubleNear(1e-3), {640, 500}));

  // 270 pixels lie beyond the table, whose last rows continue to 70 degrees there.
  for (const auto& [pixels, degrees] : {std::pair{0, 0}, {140, 30}, {270, 70}}) {
    // The inverse takes the row first, whereas the projection above writes the column first.
    const double swapped[2] = {360, 640.0 + pixels};
    Image_Point_To_Cam_Ray_look_table(ray, swapped, lens);
    EXPECT_LT(cv::norm(cv::Vec3d(ray) - Ray(degrees, 0)), 1e-5) << degrees;
  }

  PerCamera<Camera_Model_Ext_Struct> poses{};
  poses[kRear].camera_to_world = {{CV_PI, 0, 0}, {5, 0, 1000}, {}};  // Looks straight down.
  Sync_Camera_Model_Ext(&poses[kRear]);
  // 195 pixels are a height of 1.95, a quarter of the way from 40 to 60 degrees, hence 45. From
  // 1000 up, that ray lands 1000 to the side, plus the camera's own 5.
  const double at_45_degrees[2] = {360, 640 + 195};
  double ground[3];
  get_img_to_world(at_45_degrees, ground, kRear, poses);
  EXPECT_THAT(ground, Pointwise(DoubleNear(0.01), {1005, 0, 0}));

  EXPECT_EQ(qmLoadIntrinsic("/tmp/none", lens), 0);
  double untouched[3] = {7, 7, 7};
  Image_Point_To_Cam_Ray_look_table(untouched, pt, lens);
  EXPECT_EQ(Cam_Ray_To_Image_Point_look_table(untouched, Ray(0, 0).val, lens), 0);
  EXPECT_THAT(untouched, ElementsAre(7, 7, 7));
}

// Both polynomials put a ray of elevation -45 degrees at a radius of 200.
TEST(OmniLens, BothRecordsMapByTheirOwnConventions) {
  const auto load = [](Camera_Model_Cam_Int_Struct& lens, const std::string& direct) {
    EXPECT_TRUE(zq::platform::ReplaceFile(
        "/tmp/lens", "#a\n\n" + direct + "\n\n#b\n2 278.5398\n100\n#c\n360 640\n#d\n1.1 0.1 0.2\n" +
                         "#e\n720 1280\n"));
    return Load_Camera_Model_Int(&lens, "/tmp/lens");
  };
  Camera_Model_Cam_Int_Struct file{};
  ASSERT_EQ(load(file, "3 -240 0 0.001"), 0);
  // A count of 17, a negative count and a missing coefficient are refused, and the lens loaded
  // before must stay usable.
  for (const char* bad : {"17 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "-1", "3 1 2"}) {
    EXPECT_EQ(load(file, bad), 1) << bad;
  }
  EXPECT_EQ(Load_Camera_Model_Int(&file, "/tmp/none"), 1);
  EXPECT_EQ(file.width, 1280);
  // The inverse polynomial is given here with its constant last, in the file with its constant
  // first. At -45 degrees it yields 278.5398 - 100 * pi / 4 = 200.
  const _OcamParams by_value = {{-240, 0, 0.001f}, {100, 278.5398f}, 360, 640, 1.1, 0.1, 0.2, {}};

  const double ray[3] = {0.6 * M_SQRT1_2, 0.8 * M_SQRT1_2, -M_SQRT1_2};
  // The radius of 200 splits into 120 and 160, which gives row 508 and column 824.
  const double expected[2] = {360 + 1.1 * 120 + 0.1 * 160, 640 + 0.2 * 120 + 160};
  double pt[2], back[3];
  EXPECT_NEAR(Cam_Ray_To_Image_Point(pt, ray, &file), -M_PI / 4, 1e-12);
  EXPECT_THAT(pt, Pointwise(DoubleNear(1e-3), expected));
  vessaro_cam_to_point(ray, by_value, pt);
  EXPECT_THAT(pt, Pointwise(DoubleNear(1e-3), expected));

  Image_Point_To_Cam_Ray(back, expected, &file);
  EXPECT_THAT(back, Pointwise(DoubleNear(1e-5), ray));
  // vessaro_point_to_cam takes the column first, although vessaro_cam_to_point writes the row
  // first.
  const double swapped[2] = {expected[1], expected[0]};
  vessaro_point_to_cam(back, swapped, by_value);
  EXPECT_THAT(back, Pointwise(DoubleNear(1e-5), ray));

  // A ray along the axis has no direction around it to scale, so it must come out at the image
  // centre.
  vessaro_cam_to_point(Ray(0, 0).val, by_value, pt);
  EXPECT_THAT(pt, ElementsAre(360, 640));
}

}  // namespace
}  // namespace qm::camera
