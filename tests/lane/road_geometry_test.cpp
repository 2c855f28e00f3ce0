/*
 * Builds roads with known line offsets, curvature and camera rotation, projects them to whole
 * pixels, and checks that the vanishing point, the arc fit and the frame-to-frame tracker get the
 * known values back. The fixture holds one camera, one fit and one tracker, so the calls within a
 * test build on each other: the fit keeps its last good result and the tracker its queue of
 * earlier frames. The later tests check the cost functions' derivatives against differences, the
 * size checks of the public callbacks, and the small linear solver.
 */
#include "src/lane/geometry/road_geometry.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <opencv2/calib3d.hpp>
#include <utility>
#include <vector>

#include "adas/lane_geometry.h"
#include "src/lane/geometry/tracking_models.h"
#include "src/lane/linear_solver.h"
#include "tests/lane/lane_drive.h"

namespace qm::lane::test {
namespace {

Mat3 Rodrigues(const Vec3& rotation_vector) {
  Mat3 rotation;
  cv::Rodrigues(rotation_vector, rotation);
  return rotation;
}

class Geometry : public testing::Test {
 protected:
  Geometry() {
    DaxInitialRadiusAndIntercep(*fit_);
    qmLaneTrackingInit({camera_.matrix, 1.42f, Mat3::eye()}, *tracker_);
    qmLaneTrackingConfig({2000, 1, 20, 20, 0.01, 0}, *tracker_);
  }

  // The road's lines from 8 to 40 m, as a camera turned by `rotation` sees them.
  const SelectedSlots& See(const Road& road, const Vec3& rotation = {}) {
    // See and TwoLines both write into this one list and return a reference to it, so a later call
    // replaces the picture an earlier one returned.
    selected_->clear();
    for (const Line& line : road.lines) {
      selected_->Push({});
      // Growing by 3 % a step puts the points closer together near the camera, where a metre
      // covers more pixels; 8 to 40 m gives 55 points a line.
      for (double y = 8; y < 40; y *= 1.03) {
        // Camera axes: x to the right, y down, z ahead. The road therefore lies at y = 1.42, the
        // camera's height.
        const Vec3 p = camera_.matrix * Rodrigues(rotation) * Vec3(road.XAt(line, y), 1.42, y);
        // The points belong to an image half the size of the one the camera matrix describes: its
        // centre column is 320 here and 640 in the matrix's pixels. Rounding to whole pixels is
        // what limits the accuracy the tests below can ask for.
        selected_->back().points.Push({cvRound(p[0] / p[2] / 2), cvRound(p[1] / p[2] / 2)});
      }
    }
    return *selected_;
  }

  const SelectedSlots& TwoLines(_QM_POINT left_step, _QM_POINT right_step) {
    selected_->clear();
    for (const auto& [x, step] : {std::pair(200, left_step), std::pair(440, right_step)}) {
      selected_->Push({});
      for (int i = 0; i < 10; ++i)
        selected_->back().points.Push({x + i * step.x, 300 + i * step.y});
    }
    return *selected_;
  }

  TrackStep Track(const SelectedSlots& selected, const ImuMotion& motion = {}) {
    return qmLaneTrackingProcess(selected, motion, 0, 0, *tracker_);
  }

  CameraParams camera_ = CameraOf(PinholeSettings(1.42), false);
  std::unique_ptr<SelectedSlots> selected_ = std::make_unique<SelectedSlots>();
  std::unique_ptr<ArcFit> fit_ = std::make_unique<ArcFit>();
  std::unique_ptr<LaneTracker> tracker_ = std::make_unique<LaneTracker>();
};

TEST(Rotation, AgreesWithOpenCv) {
  // The zero vector and the angle of 1e-6 exercise the range where a formula that divides by the
  // angle breaks down.
  for (const Vec3& v : {Vec3(), Vec3(1e-6, 0, 0), Vec3(0.3, -0.2, 0.9)}) {
    EXPECT_LT(cv::norm(RotationOf(v) - Rodrigues(v)), 1e-12);
    EXPECT_LT(cv::norm(RotationVectorOf(Rodrigues(v)) - v), 1e-12);
    const Vec3 d(1e-6, 2e-6, -1e-6);
    // LeftJacobian turns a small change of the vector into a rotation applied from the left. What
    // it neglects is of the order of |d| squared, about 6e-12, while a wrong Jacobian would leave
    // an error near |d| itself, about 2e-6, far over the limit.
    EXPECT_LT(cv::norm(Rodrigues(v + d) - Rodrigues(LeftJacobian(v) * d) * Rodrigues(v)), 1e-10);
  }
}

TEST_F(Geometry, VanishingPointIsWhereTheLinesMeet) {
  VanishPointModel model = DaxInitialVanishPointParas(camera_);
  // Twenty steps of (6, -5) lead from (200, 300) to (320, 200), and the mirrored line gets there
  // from (440, 300). The drawn points stop after nine steps, so the meeting point is extrapolated.
  model.g_CorrectVanishPoint = DaxCalVpPoint(model, TwoLines({6, -5}, {-6, -5}));
  EXPECT_NEAR(model.g_CorrectVanishPoint.x, 320, 0.05);
  EXPECT_NEAR(model.g_CorrectVanishPoint.y, 200, 0.05);

  // Taken as the camera's pitch, it makes the two lines parallel on the ground.
  DaxUpDateCameraParas(camera_, model);
  // Both points are on the left line, 15 steps apart, so on the ground they must have the same
  // sideways position once that line runs straight ahead.
  EXPECT_NEAR(QmImgPt2WPt(model, {200, 300})->x, QmImgPt2WPt(model, {290, 225})->x, 5);

  // Lines that never meet have no vanishing point, which is reported as (0, 0).
  const _QM_FLOAT_POINT of_parallels = DaxCalVpPoint(model, TwoLines({6, -5}, {6, -5}));
  EXPECT_EQ(of_parallels.x, 0);
  EXPECT_EQ(of_parallels.y, 0);
}

TEST_F(Geometry, ArcFitRecoversRoadAndCamera) {
  const Vec3 rotation(0.012, -0.02, 0);
  const Road road{{{-1.6}, {1.9}, {5.4}}, -1 / 300.0};
  ASSERT_TRUE(IsUsable(QmGetRadiusAndIntercep(camera_, See(road, rotation), *fit_)));
  EXPECT_NEAR(fit_->camera_rotation[0], rotation[0], 2e-4);
  // Yaw and curvature stand in for each other, so whole pixels fix them less well than the pitch.
  EXPECT_NEAR(fit_->camera_rotation[1], rotation[1], 3e-3);
  EXPECT_NEAR(fit_->result.curvature, road.curvature, 1.5e-4);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(fit_->result.offsets[i], road.lines[i].offset_m, 0.02);
}

TEST_F(Geometry, ArcFitKeepsItsHistoryThroughUnusableFrames) {
  // The first line lies exactly along the camera's axis, which gives it no centre.
  ASSERT_TRUE(IsUsable(QmGetRadiusAndIntercep(camera_, See({{{0}, {3}}}), *fit_)));
  EXPECT_NEAR(fit_->result.curvature, 0, 1e-4);

  // From here on each call is turned down for another reason: one line is too few, 16 are too
  // many, no point lies below the horizon, or the camera has no height.
  EXPECT_EQ(QmGetRadiusAndIntercep(camera_, See({{{1}}}), *fit_), FitResult::kTooFewLanes);
  EXPECT_EQ(QmGetRadiusAndIntercep(camera_, See({std::vector<Line>(16, {1})}), *fit_),
            FitResult::kTooLarge);
  const Vec3 looking_at_the_ground(0.3, 0, 0);  // Every point is above the calibrated horizon.
  EXPECT_EQ(QmGetRadiusAndIntercep(camera_, See({}, looking_at_the_ground), *fit_),
            FitResult::kRefused);
  camera_.height_m = 0;
  EXPECT_EQ(QmGetRadiusAndIntercep(camera_, See({}), *fit_), FitResult::kRefused);
  // The refused calls neither count as fits nor touch the result, so the second line of the first
  // picture is still at 3 m.
  EXPECT_EQ(fit_->fit_count, 1);
  EXPECT_NEAR(fit_->result.offsets[1], 3, 0.02);
}

TEST_F(Geometry, APointAheadOfTheVehicleIsSeenAheadWithOrWithoutAFit) {
  const auto geometry = std::make_unique<RoadGeometry>();
  geometry->g_CameraParams = camera_;
  geometry->gDaxVpWork = DaxInitialVanishPointParas(camera_);
  // The camera looks along the vehicle, so a point on its axis is on the image's centre column.
  const auto column_of_ahead = [&] {
    const _QM_POINT ahead_mm{0, 20'000};
    // The point goes from the vehicle's axes to the road's and from there into the image. Both
    // conversions must use the same rotation, so that the yaw of 0.02 cancels; applied in just one
    // of them, it would shift the column by about 0.02 focal lengths.
    return DaxArcGetWorldtoImgPt(*geometry, QmArcCarWdPt2WdPt(*geometry, ahead_mm)).x;
  };
  EXPECT_EQ(column_of_ahead(), 640);  // Before any fit.

  const Vec3 vehicle_on_the_road(0, 0.02, 0);
  ArcFit& fit = geometry->gDaxArcFitWork;
  ASSERT_TRUE(IsUsable(QmGetRadiusAndIntercep(camera_, See({}, vehicle_on_the_road), fit)));
  DaxUpDateCameraRotation(fit);
  geometry->g_nArcCircleSuccessFlag = true;
  EXPECT_NEAR(column_of_ahead(), 640, 1);
  geometry->g_nArcCircleSuccessFlag = false;  // A later frame that gave no fit.
  EXPECT_NEAR(column_of_ahead(), 640, 1);
}

TEST_F(Geometry, TrackingFollowsAMeasuredPitchAndRecognisesItsLanes) {
  Road road{{{-1.75}, {30}, {1.75}}};
  ASSERT_EQ(Track(See(road)), TrackStep::kDone);
  // Index 1 is the line at 30 m.
  EXPECT_TRUE(QmGetRealCircleLane(*tracker_)[1]);  // Too far out for a lane.

  // Unpredicted, this pitch would move the lines out of each other's reach.
  const Vec3 pitch(0.04, 0, 0);
  road.lines = {{1.75}, {-1.75}, {-5}};
  // See turns road into camera axes by the pitch; the motion is passed as the inverse of that
  // rotation.
  ASSERT_EQ(Track(See(road, pitch), {Rodrigues(pitch).t()}), TrackStep::kDone);
  const auto& identities = CircularQueueBack(tracker_->g_LaneStatusQueue).identities;
  // The line at 1.75 was third in the first picture but gets identity 1, because the one at 30 m
  // between them was not kept as a lane. The line at -5 has no predecessor.
  EXPECT_THAT(std::vector<int>(identities.begin(), identities.end()),
              testing::ElementsAre(1, 0, _LaneStatus::kNewLane));
  const _LaneTrackResult& result = qmLaneTrackingResult(*tracker_);
  EXPECT_LT(cv::norm(result.rotation - pitch), 1e-3);
  EXPECT_NEAR(result.camera_height_m, 1.42, 0.02);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(result.group_offsets[i], road.lines[i].offset_m, 0.05);
}

TEST_F(Geometry, TrackingMeasuresWithAReloadedCameraAndReportsTheVehiclesYaw) {
  camera_.matrix(0, 0) *= 1.2;
  // See already draws with the changed matrix, so the tracker must be given it too before it
  // measures. With the old focal length the lane would come out 1.2 times as wide, 4.2 m instead
  // of 3.5.
  QmGetRadiusAndIntercepImu(camera_, *tracker_);
  constexpr double kMountingYawRad = 0.03;
  ASSERT_EQ(qmLaneTrackingProcess(See({{{-1.75}, {1.75}}}, {0, kMountingYawRad, 0}), {}, 0,
                                  kMountingYawRad, *tracker_),
            TrackStep::kDone);
  const _LaneStatus& status = GetQmLaneTrackingPreStatus(*tracker_);
  EXPECT_NEAR(status.offsets[1] - status.offsets[0], 3.5, 0.05);
  // The picture is turned by exactly the mounting yaw, so nothing is left as the vehicle's own
  // yaw.
  EXPECT_NEAR(status.rotation[1], 0, 2e-3);
}

TEST_F(Geometry, TrackingRestartsAtTheThirdFailureInARow) {
  for (int i = 0; i < 6; ++i) Track(See({}));
  // Six frames were tracked, but the queue holds no more than four.
  EXPECT_EQ(CircularQueueSize(tracker_->g_LaneStatusQueue), 4);
  // Two different failures, a picture with a single line and a motion that is not a number, add to
  // the same count.
  const auto fail_twice = [&] {
    EXPECT_EQ(Track(See({{{1.75}}})), TrackStep::kFailed);
    EXPECT_EQ(Track(See({}), {Mat3::eye(), Mat3::all(NAN)}), TrackStep::kFailed);
  };
  fail_twice();
  // A good frame sets the count back to zero. Without that, the next pair would make four failures
  // and tracking would already have stopped.
  EXPECT_EQ(Track(See({})), TrackStep::kDone);
  fail_twice();
  EXPECT_TRUE(tracker_->tracking);
  Track(See({{{1.75}}}));
  EXPECT_FALSE(tracker_->tracking);
}

TEST_F(Geometry, JacobiansMatchCentralDifferences) {
  const ImuMotion motion{Mat3::eye(), Rodrigues({0.01, 0, 0.02})};
  Track(See({{{-1.75}, {1.75}}, 0.002}), motion);
  // The first frame has nothing to be matched with. Showing the same picture again gives the
  // tracker the one pair of frames that the correspondence terms need.
  ASSERT_EQ(Track(*selected_, motion), TrackStep::kDone);
  const _LaneTracking& data = tracker_->g_imu_tracker;
  ASSERT_EQ(data.g_vec_corres.size(), 1);

  for (const auto make : {InitialModel, TrackingModel, UnweightedModel, FullRotationModel}) {
    const ArcModel model = make(data);
    const size_t rows = model.ResidualCount();
    // A point away from the solution, so that the derivatives are compared where the residuals are
    // not close to zero.
    const ArcParameters at = MakeArcParameters(model.layout, 0.004, {0.015, -0.03, 0.01}, 1.5,
                                               data.g_LaneStatusTmp.offsets);
    std::vector<float> jacobian(rows * at.size());
    model.Jacobian(at.begin(), jacobian.data());

    for (int column = 0; column < at.size(); ++column) {
      // Floats between 1 and 2 are about 1.2e-7 apart, so a step of 1e-5 there would itself be
      // wrong by up to 1 %. Small parameters such as 0.004 are resolved far more finely and can
      // take the short step.
      const float step = std::abs(at[column]) > 1 ? 1e-2f : 1e-5f;
      const auto residuals = [&](float shift) {
        ArcParameters shifted = at;
        shifted[column] += shift;
        std::vector<float> values(rows);
        model.Residuals(shifted.begin(), values.data());
        return values;
      };
      const std::vector<float> above = residuals(step);
      const std::vector<float> below = residuals(-step);
      for (size_t row = 0; row < rows; ++row) {
        const float expected = (above[row] - below[row]) / (2 * step);
        // The difference of two rounded residuals is divided by the step, which magnifies their
        // rounding: a residual of 10 with a step of 1e-5 allows an error of 0.2.
        const float rounding = 2e-7f * std::abs(above[row]) / step;
        // The Jacobian is stored column by column: all residuals for the first parameter, then all
        // for the next.
        ASSERT_NEAR(jacobian[column * rows + row], expected, 0.01 * std::abs(expected) + rounding)
            << "row " << row << ", column " << column << " of " << at.size();
      }
    }
  }
}

// A public callback writes its model's values only when told that model's sizes, which it then
// fills exactly: a caller's buffer of other sizes is left alone.
TEST_F(Geometry, PublicCallbacksWriteOnlyForTheSizesOfTheirModels) {
  const ImuMotion motion{Mat3::eye(), Rodrigues({0.01, 0, 0.02})};
  Track(See({{{-1.75}, {1.75}}, 0.002}), motion);
  ASSERT_EQ(Track(*selected_, motion), TrackStep::kDone);
  const _LaneTracking& data = tracker_->g_imu_tracker;
  const ArcModel model = FullRotationModel(data);
  const int m = model.ResidualCount();
  const int n = model.ParameterCount();
  const ArcParameters at = MakeArcParameters(model.layout, 0.004, {0.015, -0.03, 0.01}, 1.5,
                                             data.g_LaneStatusTmp.offsets);
  ASSERT_EQ(at.size(), n);
  // Buffers start out as NaN, so whatever is no longer NaN has been written.
  const auto written = [](const std::vector<float>& values) {
    return std::count_if(values.begin(), values.end(), [](float v) { return !std::isnan(v); });
  };

  std::vector<float> too_few(m - 1, NAN);
  objectErrorFunction_imu(at.begin(), m - 1, &data, too_few.data(), nullptr);
  EXPECT_EQ(written(too_few), 0);
  std::vector<float> residuals(m, NAN);
  std::vector<float> expected(m);
  objectErrorFunction_imu(at.begin(), m, &data, residuals.data(), nullptr);
  model.Residuals(at.begin(), expected.data());
  EXPECT_EQ(residuals, expected);

  for (const auto& [columns, rows] :
       {std::pair(n + 1, m), std::pair(n, m + 1), std::pair(n, m - 1)}) {
    std::vector<float> jacobian(columns * rows, NAN);
    jacCostFuncImu(at.begin(), jacobian.data(), columns, rows, &data);
    EXPECT_EQ(written(jacobian), 0) << columns << " x " << rows;
  }
  // A callback that added to the buffer without clearing it would leave NaN everywhere, since NaN
  // plus a number is NaN.
  std::vector<float> jacobian(n * m, NAN);
  jacCostFuncImu(at.begin(), jacobian.data(), n, m, &data);
  EXPECT_EQ(written(jacobian), n * m) << "cleared first";
}

TEST(LinearSolver, SolvesSixBySixAndZeroesASingularSystem) {
  cv::Matx66d a = cv::Matx66d::eye() * 2;
  a(0, 5) = 1;
  a(3, 1) = -4;
  const cv::Vec6d truth(1, 2, 3, 4, 5, 6);
  // b is (8, 4, 6, 0, 10, 12).
  const cv::Vec6d b = a * truth;
  cv::Vec6d x;
  qmComputeAxbDB(a.val, 36, b.val, 6, x.val);
  // This comes before x is compared, so a call that was not ignored would show up as a spoilt
  // solution.
  qmComputeAxbDB(cv::Matx66d().val, 9, b.val, 6, x.val);  // Another size: ignored.
  EXPECT_LT(cv::norm(x - truth), 1e-5);
  qmComputeAxbDB(cv::Matx66d().val, 36, b.val, 6, x.val);
  EXPECT_EQ(x, cv::Vec6d());
}

}  // namespace
}  // namespace qm::lane::test
