/*
 * Checks the lookup tables that map a virtual view's pixels to a fisheye image. The fixture
 * installs an ideal lens in the global rig, so a table entry can be turned back into a viewing
 * angle. Each generator fills the same table, so an angle has to be read before the next generator
 * runs.
 */
#include "src/surround/virtual_views.h"

#include <gmock/gmock.h>

#include <opencv2/imgcodecs.hpp>

#include "platform/files.h"
#include "src/camera/rig.h"
#include "tests/surround/test_block.h"

namespace qm::surround {
namespace {

class VirtualViews : public testing::Test {
 protected:
  VirtualViews() {
    // An equidistant lens of 100 pixels a radian; the direct polynomial is the series of r cot r.
    camera::Rig().vessaro_intrinsic[camera::kFront] = {
        {100, 0, -1 / 300.0f, 0, -1 / 45e6f}, {-100, 50 * M_PI}, 360, 640, 1, 0, 0, {}};
    camera::Rig().intrinsic[camera::kFront] = BlockOf().cameras[camera::kFront].lens;
  }

  // The angle from the optical axis at which the view's middle row looks, by column.
  double AngleDeg(int column) const {
    // Each pixel has two words. The first holds the source row from bit 21 up and the column in
    // bits 10 to 20.
    const uint32_t word = lut_[2 * (8 * 16 + column)];
    return std::hypot((word >> 21) - 359.5, (word >> 10 & 2047) - 639.5) / 100 * 180 / M_PI;
  }

  std::vector<uint32_t> lut_ = std::vector<uint32_t>(2 * 16 * 16);
  // Keeps a pointer into lut_, which must therefore be declared before it and not be resized.
  VirtualView view_ = {camera::kFront, lut_.data(), {16, 16}, 2000, PoseOf(BlockOf().cameras[1])};
};

TEST_F(VirtualViews, LookWhereTheirSurfacesLie) {
  EXPECT_LT(cv::norm(generate_plane(view_) - cv::Point2d(0, 3000)), 2);
  EXPECT_NEAR(AngleDeg(8), 35, 0.5);
  EXPECT_LT(cv::norm(generate_plane_right(view_) - cv::Point2d(1000, 3000)), 2);

  generate_camera_coorld_zhumian(view_);
  EXPECT_NEAR(AngleDeg(12), 45, 0.5);
  generate_plane_quillmar_zhumian(view_);
  EXPECT_NEAR(AngleDeg(8), 55, 0.5);

  view_.view_width_mm = 20000;
  ASSERT_TRUE(generate_world_coorld_zhumian(view_));
  EXPECT_NEAR(AngleDeg(8), 55, 0.5);
  // On Linux a backslash is an ordinary character, so this names one file in the working
  // directory.
  EXPECT_THAT(*zq::platform::ReadTextFile("..\\RT.txt"), testing::HasSubstr("\n R  T\n1 "));
}

TEST_F(VirtualViews, EntriesInterpolateTheImage) {
  cv::Mat3b image(720, 1280, cv::Vec3b(0, 0, 0));
  image.colRange(640, 1280) = cv::Vec3b(200, 0, 100);
  image.row(11) = cv::Vec3b(0, 80, 0);

  const float between[2] = {10.5f, 639.25f}, beyond[2] = {5000, 5000};
  int out[3];
  zip_data_new(0, between, 0.5f, lut_.data(), 1);
  EXPECT_EQ(lut_[0] & 1023, 127u << 2 | 3);
  resolve_data_from_lut_new(0, image, out, lut_.data());
  // Rows 10 and 11 count half each and column 640 a quarter: blue is 200 * 0.25 * 0.5 = 25, green
  // 80 * 0.5 = 40. The weight kept as 127 is not quite a half, hence the tolerance.
  EXPECT_LE(cv::norm(cv::Vec3i(out) - cv::Vec3i(25, 40, 12), cv::NORM_INF), 1);
  zip_data_new(0, beyond, 1, lut_.data(), 0);
  resolve_data_from_lut_new(0, image, out, lut_.data());
  EXPECT_THAT(out, testing::ElementsAre(200, 0, 100));

  ASSERT_TRUE(generate_plane_quillmar(view_, image));
  const cv::Mat3b saved = cv::imread("plane.jpg");
  // The limits leave room for JPEG losses around 0 and 200.
  EXPECT_LT(saved(8, 2)[0], 20);
  EXPECT_GT(saved(8, 13)[0], 180);
}

}  // namespace
}  // namespace qm::surround
