/*
 * Checks end-of-line calibration against simulated cameras whose true poses are known. The fixture
 * projects ground points through slightly misaligned cameras. The tests then either run the whole
 * sequence of Eol_Init, Eol_Process and Eol_Get_Result, or call single stages on point pairs
 * already put in the shared workspace. The rig and that workspace are global, so a test must set
 * the lens and point count before the call that reads them. Ground points go in as metres, while
 * poses come out in millimetres. The tests without the fixture check the rotation, homography and
 * selection helpers on fixed numbers.
 */
#include "src/calibration/end_of_line/end_of_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <opencv2/calib3d.hpp>
#include <string>

#include "adas/end_of_line_poses.h"
#include "platform/files.h"
#include "sim/surround/calibration_site.h"
#include "src/calibration/end_of_line/combinations.h"
#include "src/calibration/end_of_line/homography.h"
#include "src/calibration/end_of_line/homography_pose.h"
#include "src/calibration/end_of_line/pose_refinement.h"
#include "src/calibration/end_of_line/result_files.h"
#include "src/camera/rig.h"
#include "tests/support/allocation_count.h"

namespace qm::calibration {
namespace {

namespace scene = sim::surround;
using camera::Rig;
using testing::ElementsAre;

// Angles are in radians and act about x first, then y, then z. The product order must stay z * y *
// x, because the tests rebuild rotations with it from the angles that the code under test returns.
cv::Matx33d RotationOf(const double angles[3]) {
  cv::Matx33d x, y, z;
  cv::Rodrigues(cv::Vec3d(angles[0], 0, 0), x);
  cv::Rodrigues(cv::Vec3d(0, angles[1], 0), y);
  cv::Rodrigues(cv::Vec3d(0, 0, angles[2]), z);
  return z * y * x;
}

class EndOfLine : public testing::Test {
 protected:
  EndOfLine() {
    Rig() = {};
    Rig().intrinsic.fill({{300, 0, 640, 0, 300, 360, 0, 0, 1}, {-0.02, 0.003, 0, 0}});
    for (const scene::Side side : scene::kHostOrder) {
      for (int i = 0; i < kTargetPoints; ++i) {
        // Project takes the point in millimetres, so the division by 1000 applies only to the copy
        // kept in ground_.
        const cv::Point2d point = scene::CalibrationSite().GroundPoints(side)[i];
        ground_[side][i] = point / 1000;
        image_[side][i] = cameras_[side].Project(point);
      }
    }
  }
  // The rig is the process's: the next test, a surround calibration perhaps, finds it as at load.
  ~EndOfLine() override { Rig() = {}; }

  // Hands tag_ over afresh on each call, so a test can change the tag and call again. Results are
  // fetched even after a failure, so poses_ means something only when 0 is returned.
  int Process() {
    EolHandle handle;
    EXPECT_EQ(Eol_Init(&handle, tag_), 0);
    const int result = Eol_Process(handle, tag_, image_, ground_, residual_);
    Eol_Get_Result(poses_, lenses_, tag_);
    return result;
  }

  void ExpectTruePoses(double within_mm) const {
    for (int i = 0; i < kCameraCount; ++i) {
      const camera::Pose& pose = poses_[i].camera_to_world;
      EXPECT_LT(cv::norm(cv::Vec3d(pose.translation) - cameras_[i].position), within_mm) << i;
      // The simulated rotation is world to camera, hence the transpose. The norm of the difference
      // is about 1.41 times the angle between the two rotations, so 2e-3 allows roughly 0.0014
      // rad, or 0.08 degrees.
      EXPECT_LT(cv::norm(cv::Matx33d(pose.rotation) - cameras_[i].rotation.t()), 2e-3) << i;
    }
  }

  // An omnidirectional lens that is a pinhole of 300 pixels. It takes its points as (y, x).
  void UsePinholeLens() {
    // Call this before StorePointPairs or before writing the point files, since it replaces the
    // image points that the constructor made.
    Rig().if_use_factory = 0;
    Rig().qm_config.point_count = kTargetPoints;
    Rig().vessaro_intrinsic.fill({{300}, {}, 640, 360, 1, 0, 0, {}});
    for (int c = 0; c < kCameraCount; ++c) {
      for (int i = 0; i < kTargetPoints; ++i) {
        const cv::Vec3d point(ground_[c][i].x * 1000, ground_[c][i].y * 1000, 0);
        const cv::Vec3d p =
            cameras_[c].matrix * (cameras_[c].rotation * point + cameras_[c].translation());
        // Dividing by p[2], the depth, turns the homogeneous product into pixels. No lens
        // distortion is applied on the way.
        image_[c][i] = cv::Point2d(p[1], p[0]) / p[2];
      }
    }
  }

  // These are the true cameras. They differ from the plain MountCameras() design, so a start from
  // the design poses is off and has to be refined.
  const scene::Cameras cameras_ = Misaligned(scene::MountCameras());
  Smc_Cal_Tag tag_;
  TargetPoints image_, ground_;
  float residual_[kCameraCount] = {};
  CameraPoses poses_{};
  CameraLenses lenses_{};
};

TEST_F(EndOfLine, RefinesTheNominalPosesWhenToldToSkipItsOwnStart) {
  Rig().qm_config.skip_initial_pose = 1;
  EXPECT_EQ(Process(), -1) << "no nominal poses";
  for (int i = 0; i < kCameraCount; ++i) {
    const scene::Camera design = scene::MountCameras()[i];
    const cv::Point3f angles = rotationMatrixToEulerAngles(design.rotation.t());
    const cv::Vec3f at = design.position;
    // The nominal pose is camera to world: three angles, then the position in millimetres. It
    // comes from the design, while the image points come from the misaligned cameras, so merely
    // returning the nominal pose is not the right answer.
    tag_.cameras[i].nominal_pose = {angles.x, angles.y, angles.z, at[0], at[1], at[2]};
  }
  ASSERT_EQ(Process(), 0);
  ExpectTruePoses(3);
}

TEST_F(EndOfLine, TheEstimatorNamesTheFirstCameraAtFault) {
  // The estimator reads the poses, lenses and workspace that this run leaves behind, so it has to
  // come first.
  ASSERT_EQ(Process(), 0);
  const auto status = [&] { return EOL_pose_estimator(poses_, lenses_, tag_, residual_); };
  EXPECT_EQ(status(), 0);
  // Faults are added and never undone, so each status also shows which fault wins. The last one
  // reports camera 2 with 16 + 2 although camera 1, with a lower index, is still at fault under 28
  // + 1.
  Rig().intrinsic0[3].centre_v = 31;
  EXPECT_EQ(status(), 24 + 3);
  lenses_[1].scale[0] = 21;
  EXPECT_EQ(status(), 28 + 1);
  EolWorkspace().image_corner[2][0].x += 10;
  EXPECT_EQ(status(), 16 + 2);
}

TEST_F(EndOfLine, HomographyIsThePose) {
  // Side cameras that sit exactly as designed have a right angle about z.
  for (const scene::Cameras& cameras : {cameras_, scene::MountCameras()}) {
    for (int c = 0; c < kCameraCount; ++c) {
      const cv::Matx33d r = cameras[c].rotation;
      const cv::Vec3d t = cameras[c].translation();
      // Ground points have z = 0, so the rotation's third column drops out and the homography is
      // the first two columns beside the translation.
      const cv::Matx33d truth(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1),
                              t[2]);
      std::vector<cv::Vec3d> world, rays;
      for (const cv::Point2f& metres : ground_[c]) {
        world.emplace_back(metres.x * 1000, metres.y * 1000, 1);
        // Normalising discards each point's depth, so the rays fix the homography only up to
        // scale. Comparing h with truth directly therefore also checks that its scale and sign are
        // restored.
        rays.push_back(cv::normalize(truth * world.back()));
      }
      cv::Matx33d h;
      // Each pair gives two equations and a homography has eight unknowns, so at least four pairs
      // are needed and two must be refused.
      EXPECT_EQ(EOL_calculate_homography(h.val, world.data(), rays.data(), 2), 1);
      ASSERT_EQ(EOL_calculate_homography(h.val, world.data(), rays.data(), kTargetPoints), 0);
      EXPECT_LT(cv::norm(h - truth, cv::NORM_INF), 1e-6) << c;

      double angles[6];
      // The result holds two triples because (x, y, z) and (x + pi, pi - y, z + pi) are the same
      // rotation. Both must rebuild r.
      homography_to_angle(h.val, angles);
      EXPECT_LT(cv::norm(RotationOf(angles) - r), 1e-6) << c;
      EXPECT_LT(cv::norm(RotationOf(angles + 3) - r), 1e-6) << c;
    }
  }
}

TEST(Homography, GivesBothPosesOfACameraThatLooksSidewaysAndLeans) {
  // With z at plus or minus a right angle, r(0, 0) = cos z * cos y vanishes, so z cannot come from
  // dividing by it. For the first triple r(1, 0) is cos 0.5 = 0.88 and r(2, 0) is sin 0.5 = 0.48.
  // The third triple is an ordinary case.
  for (const cv::Vec3d& angles :
       {cv::Vec3d(1, -0.5, CV_PI / 2), cv::Vec3d(-2, 0.2, -CV_PI / 2), cv::Vec3d(0.3, 0.6, 2.5)}) {
    const cv::Matx33d r = RotationOf(angles.val);
    const cv::Matx33d h(r(0, 0), r(0, 1), 100, r(1, 0), r(1, 1), -200, r(2, 0), r(2, 1), 1500);
    double found[6];
    homography_to_angle(h.val, found);
    EXPECT_LT(cv::norm(RotationOf(found) - r), 1e-9) << angles;
    EXPECT_LT(cv::norm(RotationOf(found + 3) - r), 1e-9) << angles;
  }
}

TEST_F(EndOfLine, HomographyStartsFromAllPoints) {
  UsePinholeLens();
  StorePointPairs(image_, ground_);
  ASSERT_EQ(Eol_calculate_init_rt_second_optimize(poses_), 0);
  ExpectTruePoses(1);

  // The side cameras then vouch for the points that the front camera shares with them.
  Workspace& workspace = EolWorkspace();
  // A copy, not a reference: the expectations below compare with the values from before the
  // rewrite. Clearing the world points then ensures that a match can only come from
  // write_second_optimize.
  const Workspace before = workspace;
  workspace.world_points = {};
  write_second_optimize(poses_);
  const auto same = [](const cv::Vec3d& a, const cv::Vec3d& b) { return cv::norm(a - b) < 1; };
  EXPECT_TRUE(same(workspace.world_points[2][7], before.world_points[2][7]));
  EXPECT_TRUE(same(workspace.world_points[1][0], before.world_points[0][5]));
  EXPECT_TRUE(same(workspace.world_points[3][3], before.world_points[0][6]));
  // Slot 3 of camera 3 now holds the corner that was in slot 4, so the image corners are
  // rearranged along with the world points.
  EXPECT_EQ(workspace.image_corner[3][3], before.image_corner[3][4]);
}

TEST_F(EndOfLine, TheHostsFormFillsItsFourSeparateRecords) {
  UsePinholeLens();
  StorePointPairs(image_, ground_);
  camera::Camera_Model_Ext_Struct records[kCameraCount] = {};
  camera::Camera_Model_Ext_Struct* ext[kCameraCount] = {&records[0], &records[1], &records[2],
                                                        &records[3]};
  ASSERT_EQ(Eol_calculate_init_rt_second_optimize(ext, nullptr, nullptr, nullptr), 0);
  std::copy(std::begin(records), std::end(records), poses_.begin());
  ExpectTruePoses(1);

  // A missing record refuses the call before any camera is solved.
  const camera::Camera_Model_Ext_Struct untouched{};
  // The successful call left a solved pose here. Resetting it makes the zero height checked below
  // prove that camera 0 was not solved again.
  records[0] = untouched;
  ext[3] = nullptr;
  EXPECT_EQ(Eol_calculate_init_rt_second_optimize(ext, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(Eol_calculate_init_rt_runsaic(nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(records[0].camera_to_world.translation[2], 0);
}

TEST_F(EndOfLine, HomographyStartsFromSubsetsOfThePointFiles) {
  UsePinholeLens();
  ASSERT_TRUE(zq::platform::MakeDirectories("parameter"));
  const auto write = [](int camera, const char* suffix, const TargetPoints& points) {
    std::string text;
    // One point per line. UsePinholeLens has swapped the image points, so their files hold the row
    // first.
    for (const cv::Point2f& p : points[camera]) text += cv::format("%f %f\n", p.x, p.y);
    const std::string name = camera::g_camera_name[camera];
    ASSERT_TRUE(zq::platform::ReplaceFile("parameter/" + name + suffix, text));
  };
  for (int c = 0; c < kCameraCount; ++c) {
    write(c, "_image_coordinate.txt", image_);
    write(c, "_world_coordinate_few.txt", ground_);
  }
  for (int run = 0; run < 2; ++run) {
    // Cleared so that the second run cannot pass on the first run's poses.
    poses_ = {};
    ASSERT_EQ(Eol_calculate_init_rt_runsaic(poses_), 0);
    ExpectTruePoses(1);
  }
  // The same files worked in both runs above, so the count alone causes this refusal.
  Rig().qm_config.point_count = 13;
  EXPECT_EQ(Eol_calculate_init_rt_runsaic(poses_), -1);
}

TEST_F(EndOfLine, CountsThePointsThatAPoseReprojects) {
  // A lens that puts every ray 100 pixels from its centre, looking along z from below the origin.
  Rig().vessaro_intrinsic[0] = {{}, {100}, 640, 360, 1, 0, 0, {}};
  Rig().qm_config.point_count = 2;
  EolWorkspace().world_points[0] = {cv::Vec3d(500, 0, 1), cv::Vec3d(0, 500, 1)};
  // The two points project to (740, 360) and (640, 460), so the corners miss by 3 pixels and by 5,
  // from offsets of 3 and 4. The expected error is the 5, not the mean of 4 or the sum of 8, and
  // only the 3 pixel miss counts as an inlier.
  EolWorkspace().image_corner[0] = {cv::Point2f(743, 360), cv::Point2f(643, 464)};
  Runsac_Para para{ToCameraModel({0, 0, 0, 0, 0, -1000})};
  EXPECT_FLOAT_EQ(paramer_error(para, 0), 5);
  EXPECT_EQ(para.inliers, 1);
}

TEST_F(EndOfLine, LaysOutTheStation) {
  using Row = std::vector<double>;
  const auto translations = [&](int layout) {
    tag_.station = {layout, 700, 2400, 6000, 150, 250};
    EolHandle handle;
    EXPECT_EQ(Eol_Init(&handle, tag_), 0);
    PerCamera<Row> rows;
    for (int c = 0; c < kCameraCount; ++c) {
      // Reads no further than board_count, so a camera without boards gives an empty row. Layout 3
      // does so for every camera, although Eol_Init still returns 0.
      for (int i = 0; i < handle->cameras[c].board_count; ++i) {
        rows[c].push_back(handle->cameras[c].boards[i].translation);
      }
    }
    return rows;
  };
  EXPECT_THAT(translations(0), ElementsAre(Row{-1900, 700}, Row{1900, -700}, Row{-2400, -950, 1200},
                                           Row{2400, 1050, -1200}));
  EXPECT_THAT(translations(1),
              ElementsAre(Row{-2600, -600, 700}, Row{4900, 600, -700}, Row{-4850}, Row{4850}));
  EXPECT_THAT(translations(2)[3], ElementsAre(3300, 1050, -1200));
  EXPECT_THAT(translations(3), testing::Each(Row{}));
}

TEST_F(EndOfLine, ConfiguresModelsFromTheTagsTables) {
  PerCamera<camera::Cam_Model64> models{};
  EXPECT_FALSE(EOL_Smc_Cfg(models, lenses_, poses_, tag_));
  tag_.lens_tables.resize(2);
  tag_.cameras[2].lens.lens_table_index = 1;
  tag_.cameras[2].lens.column_centre = 641;
  tag_.cameras[2].lens.scale[1] = 310;
  tag_.cameras[2].nominal_pose[5] = 2000;
  ASSERT_TRUE(EOL_Smc_Cfg(models, lenses_, poses_, tag_));
  // The model points into the tag's own table instead of copying it, so the tag must outlive the
  // models and its tables must not be resized meanwhile.
  EXPECT_EQ(models[2].intrinsic.lut, tag_.lens_tables[1].data());
  EXPECT_EQ(models[2].intrinsic.cx, 641);
  EXPECT_EQ(models[2].intrinsic.fy, 310);
  EXPECT_EQ(poses_[2].camera_to_world.translation[2], 2000);
}

TEST_F(EndOfLine, SavesItsResultAsText) {
  ASSERT_TRUE(zq::platform::MakeDirectories("station"));
  const std::filesystem::path root = std::filesystem::current_path();
  // The result goes to ../parameter/cameradata, relative to the working directory. The test
  // therefore works from a subdirectory, and the first save fails because the target directory
  // does not exist yet.
  std::filesystem::current_path("station");
  poses_[1] = ToCameraModel({0, 0, 0, 100, 200, 1000.5});
  lenses_[2].row_centre = 360;
  lenses_[2].column_centre = 640.25f;
  EXPECT_EQ(Eol_Save_Optimize_Result(poses_, lenses_), -1);
  zq::platform::MakeDirectories("../parameter/cameradata");
  EXPECT_EQ(Eol_Save_Optimize_Result(poses_, lenses_), 0);
  // The checks since the directory change are EXPECT, not ASSERT, so this line is reached even
  // when they fail. Otherwise later tests would run inside station.
  std::filesystem::current_path(root);

  EXPECT_EQ(zq::platform::ReadTextFile("parameter/cameradata/camera_model_int_left.txt"),
            "#center: row and column, starting from 0 (C convention)\n\n"
            "360.000000  640.250000  \n\n");
  // The file holds the inverse, vehicle to camera. With no rotation that just negates the
  // position, so 100, 200, 1000.5 becomes -100, -200, -1000.5.
  EXPECT_THAT(
      zq::platform::ReadTextFile("parameter/cameradata/camera_model_ext_back.txt").value(),
      testing::HasSubstr("-100.000000  -200.000000  -1000.500000  \n\n#the rotation matrix "
                         "from vehicle coordinate system to camera coordinate system\n\n1."));
}

TEST(EulerAngles, RebuildTheRotationInGimbalLockToo) {
  // In the second case y is a right angle, where only x - z is determined: any pair 0.3 apart
  // gives the same matrix. So rotations are compared, not angles.
  for (const cv::Vec3d& angles : {cv::Vec3d(-2.5, 0.3, 1.6), cv::Vec3d(0.4, CV_PI / 2, 0.1)}) {
    const cv::Vec3d found = cv::Point3d(rotationMatrixToEulerAngles(RotationOf(angles.val)));
    EXPECT_LT(cv::norm(RotationOf(found.val) - RotationOf(angles.val)), 1e-6) << angles;
  }
}

TEST(Selections, AreCountedAndListed) {
  EXPECT_EQ(sumzuhe(8, 6), 28);
  // The product 55 * 54 * 53 * 52 * 51 * 50 is about 20.9 billion, beyond 32 bits, before the
  // division by 720 brings it down to this.
  EXPECT_EQ(sumzuhe(55, 6), 28'989'675);
  // Here order counts: 20,160 is the 28 selections times the 720 orders of six items.
  EXPECT_EQ(sumpailie(8, 6), 8 * 7 * 6 * 5 * 4 * 3);
  EXPECT_EQ(zuhe({1, 2, 3}, 2), (Selections{{1, 2}, {1, 3}, {2, 3}}));
}

TEST(Selections, AreListedForTheHostUpToTenItems) {
  // Eleven items, so that the refused call for 11 still has a full array behind it.
  int items[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const auto printed = [&](int n, int k) {
    testing::internal::CaptureStdout();
    pailie(items, n, k, 0);
    return testing::internal::GetCapturedStdout();
  };
  EXPECT_EQ(printed(3, 2), "1 2 \n1 3 \n2 1 \n2 3 \n3 1 \n3 2 \n");
  EXPECT_EQ(printed(10, 1), "1 \n2 \n3 \n4 \n5 \n6 \n7 \n8 \n9 \n10 \n");
  EXPECT_EQ(printed(11, 1), "");
  EXPECT_EQ(printed(-1, 1), "");
  EXPECT_EQ(printed(3, 4), "");

  // By the items' positions, not their values.
  int unsorted[3] = {7, 5, 9};
  testing::internal::CaptureStdout();
  pailie(unsorted, 3, 3, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "7 5 9 \n7 9 5 \n5 7 9 \n5 9 7 \n9 7 5 \n9 5 7 \n");
}

// 40,320 selections of eight need no more memory than 2 of two: each is printed as it is found.
TEST(Selections, AreListedInMemoryThatDoesNotGrowWithTheirNumber) {
  if (const char* why = test::UncountedAllocations()) GTEST_SKIP() << why;
  int items[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const auto allocations = [&](int n) {
    testing::internal::CaptureStdout();
    pailie(items, n, n, 0);  // Once for the output's own buffers.
    // Only the listing itself is counted, not the capture or the string made from it.
    const uint64_t made = test::AllocationsDuring([&] { pailie(items, n, n, 0); });
    const std::string printed = testing::internal::GetCapturedStdout();
    // Both calls land in one capture, hence twice the number: 80,640 lines for n = 8 and 4 for n =
    // 2. This shows that the listing really ran while it was counted.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2 * sumpailie(n, n)) << n;
    return made;
  };
  EXPECT_EQ(allocations(8), allocations(2));
}

}  // namespace
}  // namespace qm::calibration
