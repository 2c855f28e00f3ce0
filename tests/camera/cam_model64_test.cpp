/*
 * Checks a table-driven camera model against a simulated front camera that serves as the
 * reference. The fixture samples the lens into a radius table and initialises the model from it at
 * the reference camera's position. The tests then project ground points, bring pixels back, map
 * them between two models and probe the table's limits.
 */
#include "src/camera/cam_model64.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "sim/surround/cameras.h"

namespace qm::camera {
namespace {

constexpr double kDegree = CV_PI / 180;

// The simulated front camera, with its lens tabulated.
class CamModel64 : public testing::Test {
 protected:
  CamModel64() {
    // Entry i holds the radius at i tenths of a degree, so entry 600 belongs to 60 degrees.
    for (int i = 0; i < kLensTableSize; ++i) {
      const double t = i * 0.1 * kDegree;
      table_[i] = static_cast<float>(t - 0.02 * std::pow(t, 3) + 0.003 * std::pow(t, 5));
    }
    const double angles[3] = {-145 * kDegree, 0, 0};
    Cam_Init64(&model_, 1280, 720, table_.data(), 640, 360, 1, 0, 0, 300, 300, 0, angles,
               truth_.position.val);
  }

  [[nodiscard]] cv::Point2d Project(cv::Point2d ground) const {
    cv::Point2d pixel;
    Cam_ProjectGlobal3D2ImagePoint64_2(&pixel.x, &pixel.y, ground.x, ground.y, 0, &model_);
    return pixel;
  }

  const sim::surround::Camera truth_ = sim::surround::MountCameras()[sim::surround::kFront];
  const std::array<cv::Point2d, 3> ground_ = {{{0, 4400}, {-2800, 4600}, {3500, 3200}}};
  std::array<float, kLensTableSize> table_{};
  Cam_Model64 model_{};
};

TEST_F(CamModel64, ProjectsLikeTheFisheyeModel) {
  for (const cv::Point2d& ground : ground_) {
    EXPECT_LT(cv::norm(Project(ground) - truth_.Project(ground)), 0.01) << ground;
  }
}

TEST_F(CamModel64, ReturnsToTheGroundThroughASkewedSensorAndATurnedView) {
  // Copied before model_ is set up anew. Turning the view leaves the camera in place, so pixels
  // can be mapped between the two models without knowing the depth.
  const Cam_Model64 plain = model_;
  Cam_InitIntrinsic64(&model_, 1280, 720, table_.data(), 630, 350, 1.02, 0.01, -0.03, 90 * kDegree,
                      60 * kDegree, 1);
  // The 60 degree ray must land 350 pixels from the principal point: table_[600] is about 1.028,
  // so fy is about 340.5.
  EXPECT_NEAR(model_.intrinsic.fy * table_[600], 350, 0.01);
  for (const cv::Vec3d& turn : {cv::Vec3d(0.2, 0, 0), cv::Vec3d(0, -0.1, 0.3)}) {
    ASSERT_EQ(Cam_UpdateViewRotation64(&model_, turn.val), 1);
  }
  for (const cv::Point2d& ground : ground_) {
    const cv::Point2d pixel = Project(ground);
    cv::Point2d back, in_plain;
    Cam_ProjectImagePoint2GroundPoint64_2(&back.x, &back.y, pixel.x, pixel.y, &model_);
    EXPECT_LT(cv::norm(back - ground), 5) << ground;
    Cam_MapImagePoints64_2(&in_plain.x, &in_plain.y, &pixel.x, &pixel.y, 1, &model_, &plain);
    EXPECT_LT(cv::norm(in_plain - truth_.Project(ground)), 0.01) << ground;
  }
}

TEST_F(CamModel64, TheTableHoldsAtItsEnds) {
  EXPECT_EQ(_RfromA64(-1, table_.data()), 0);
  EXPECT_EQ(_RfromA64(99.95 * kDegree, table_.data()), table_.back());
  EXPECT_EQ(_RfromA64(NAN, table_.data()), table_.back());
  EXPECT_EQ(_AfromR64(0, table_.data()), 0);
  EXPECT_NEAR(_AfromR64(table_[999] + 1e-6, table_.data()), 99.9 * kDegree, 1e-5);
  // The lens reaches a radius of only about 1.69 at 100 degrees, so 9 lies far outside and takes
  // the last angle.
  EXPECT_DOUBLE_EQ(_AfromR64(9, table_.data()), 100 * kDegree);
}

}  // namespace
}  // namespace qm::camera
