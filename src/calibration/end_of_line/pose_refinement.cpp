/*
 * Refines the four poses and four lens centres in one Levenberg-Marquardt problem of 32 unknowns.
 * EOL_pose_estimator puts the start into the workspace, the driver lets Refinement run up to four
 * passes and keep the best values, EOL_get_result copies them out and Judge turns them into a
 * verdict. The residual callback also writes the mean errors in the workspace and the lens centres
 * in the rig. Both therefore hold the latest trial until the driver puts the best values back.
 */
#include "src/calibration/end_of_line/pose_refinement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/camera/rig.h"
#include "src/common/print.h"
#include "src/numeric/levenberg_marquardt.h"

namespace qm::calibration {
namespace {

// Hosts have thresholds on the error, so these weights are part of the interface.
constexpr double kImageWeight = 0.009999999999999995;
// Without a miss in the image, a ground miss of 10 mm along x gives a point an error of 10 * 0.9 /
// 8.517629, about 1.06, and one along y about 0.93.
constexpr double kGroundWeight = 0.81;
constexpr double kGroundUnitXMm = 8.517629f;
constexpr double kGroundUnitYMm = 9.701492f;

constexpr int kMaxPasses = 4;
constexpr double kMaxCentreOffsetPx = 30;
constexpr double kMaxScaleOffset = 20;

// The minimiser's unknowns: the four poses, then the four centres.
constexpr int kPoseSize = PoseVector::channels;
// Six values for each pose fill 0 to 23 and the centres follow in pairs, so camera 2 has its pose
// at 12 and its centre at 28. Pack and Unpack must agree on this layout.
constexpr int kFirstCentre = kCameraCount * kPoseSize;
constexpr int kParameterCount = kFirstCentre + kCameraCount * 2;

CameraEstimate Unpack(const double* parameters, int camera) {
  return {PoseVector(parameters + kPoseSize * camera),
          cv::Vec2d(parameters + kFirstCentre + 2 * camera)};
}

void Pack(const CameraEstimate& estimate, int camera, double* parameters) {
  std::copy_n(estimate.pose.val, kPoseSize, parameters + kPoseSize * camera);
  std::copy_n(estimate.centre.val, 2, parameters + kFirstCentre + 2 * camera);
}

// The projection and the ray casting take a camera's number and no centre, so a trial centre has
// to reach them through the rig.
void SetTableLensCentre(int camera, const cv::Vec2d& centre) {
  camera::Rig().intrinsic0[camera].centre_u = centre[0];
  camera::Rig().intrinsic0[camera].centre_v = centre[1];
}

double Square(double value) { return value * value; }

// Two residuals for each point. They are squares already, so the fit weighs outliers heavily.
// Returns the camera's error.
float EvaluateCamera(int camera, const CameraEstimate& estimate, double* residuals) {
  const camera::CalibrationConfig& config = camera::Rig().qm_config;
  const camera::Camera_Model_Ext_Struct model = ToCameraModel(estimate.pose);
  SetTableLensCentre(camera, estimate.centre);

  double error_sum = 0;
  for (int i = 0; i < config.point_count; ++i, residuals += 2) {
    const cv::Vec3d ground = OnGround(EolWorkspace().world_points[camera][i]);
    const cv::Point2f pixel = EolWorkspace().image_corner[camera][i];

    double in_camera[3], projected[2] = {}, cast[3];
    Transform(model.world_to_camera, ground.val, in_camera);
    camera::ProjectWithSelectedLens(in_camera, camera, projected);
    residuals[0] = kImageWeight * Square(projected[1] - pixel.y);
    residuals[1] = kImageWeight * Square(projected[0] - pixel.x);
    // The image part is added here, before the ground part joins the residuals, and so enters the
    // error twice. Misses of 3 and 4 px give residuals of 0.09 and 0.16 and add 0.5; a ground miss
    // of 8.517629 mm along x then adds the root of 0.25 + 0.81, about 1.03, for 1.53 in total.
    error_sum += std::sqrt(residuals[0] + residuals[1]);

    Cam_Ray_To_World_Ray(cast, CastRay(config.lens_model, camera, pixel).val, &model);
    residuals[0] += kGroundWeight * Square((cast[0] - ground[0]) / kGroundUnitXMm);
    residuals[1] += kGroundWeight * Square((cast[1] - ground[1]) / kGroundUnitYMm);
    error_sum += std::sqrt(residuals[0] + residuals[1]);
  }
  return static_cast<float>(error_sum / config.point_count);
}

// The minimiser hands back no error per camera, so the callback leaves them here. Each evaluation
// overwrites them.
PerCamera<float>& MeanErrors() { return EolWorkspace().EOL_g_param_adjuster.mean_error; }

// The residuals lie camera after camera in equal blocks. Eight points make 64 in all and 16 for
// each camera, so those of camera 2 start at 32.
void eol_pose_residual(const double* parameters, int count, const void* /*data*/, double* residuals,
                       int* /*user_break*/) {
  for (int camera = 0; camera < kCameraCount; ++camera) {
    MeanErrors()[camera] = EvaluateCamera(camera, Unpack(parameters, camera),
                                          residuals + camera * (count / kCameraCount));
  }
}

// A start beside the first one, in another direction for each pass.
CameraEstimate Perturbed(const CameraEstimate& start, int pass) {
  // The two low bits of the pass pick the signs: passes 1, 2 and 3 give (a, b) = (1, -1), (-1, 1)
  // and (1, 1). The steps are one degree, 2 mm and 5 px.
  constexpr double kTurn = CV_PI / 180, kShiftMm = 2, kShiftPx = 5;
  const double a = (pass & 1) != 0 ? 1 : -1;
  const double b = (pass & 2) != 0 ? 1 : -1;
  return {start.pose +
              PoseVector(a * kTurn, b * kTurn, a * kTurn, b * kShiftMm, a * kShiftMm, b * kShiftMm),
          start.centre + cv::Vec2d(a, b) * kShiftPx};
}

// Runs the minimiser in passes, and keeps for each camera the best that any of them reached.
class Refinement {
 public:
  // The number of residuals is fixed here, so the rig's point count must stay the same while the
  // object lives.
  explicit Refinement(const PerCamera<CameraEstimate>& start)
      : start_(start), best_(start), residual_count_(2 * kCameraCount * PointCount()) {
    if (levmarqt_minimizer_init(kParameterCount, residual_count_) == 0) {
      QM_PRINT("LM error in memory allocaltion\n");
    }
    for (int camera = 0; camera < kCameraCount; ++camera) Pack(start[camera], camera, parameters_);
  }
  ~Refinement() { levmarqt_minimizer_release(); }
  // The minimiser's storage is set up and released without a handle, so two objects would share
  // it. A copy would release it a second time.
  Refinement(const Refinement&) = delete;
  Refinement& operator=(const Refinement&) = delete;

  void Run() {
    EvaluateStart();
    for (int pass = 1; pass <= kMaxPasses; ++pass) {
      levmarqt_status_struct status;
      const int result = levmarqt_minimizer(kParameterCount, parameters_, residual_count_, nullptr,
                                            eol_pose_residual, &levmarqt_config_double, &status);
      // Results are collected before the status is examined, so a pass that ends the run still
      // counts.
      KeepImprovements(pass);
      if (AllGood()) return;
      if (result >= kLevmarqtBadParameterCount && result <= kLevmarqtFoundZero) {
        QM_PRINT("Config error\n");
        return;
      }
      RestartPoorCameras(pass);
    }
  }

  [[nodiscard]] const PerCamera<CameraEstimate>& best() const { return best_; }
  [[nodiscard]] const PerCamera<float>& best_error() const { return best_error_; }

 private:
  static int PointCount() { return camera::Rig().qm_config.point_count; }

  // Runs the callback once by hand. The start's own errors become the mark that a pass has to
  // beat.
  void EvaluateStart() {
    std::vector<double> residuals(residual_count_);
    eol_pose_residual(parameters_, residual_count_, nullptr, residuals.data(), nullptr);
    best_error_ = MeanErrors();
    for (const float error : best_error_) QM_PRINT("origion rmse: %f\n", error);
  }

  void KeepImprovements(int pass) {
    for (int camera = 0; camera < kCameraCount; ++camera) {
      const CameraEstimate reached = Unpack(parameters_, camera);
      // Each camera is judged alone, so the best values of two cameras may come from different
      // passes. An equal error keeps the earlier values.
      if (MeanErrors()[camera] < best_error_[camera]) {
        best_error_[camera] = MeanErrors()[camera];
        best_[camera] = reached;
      } else if (pass == 1) {
        best_[camera].centre = reached.centre;
      }
    }
  }

  [[nodiscard]] bool AllGood() const {
    return std::all_of(best_error_.begin(), best_error_.end(),
                       [](float error) { return error < kGoodError; });
  }

  void RestartPoorCameras(int pass) {
    for (int camera = 0; camera < kCameraCount; ++camera) {
      // This looks at the errors after the latest pass, whereas AllGood looks at the best so far.
      // A camera between the two limits, at 0.7 for example, is not restarted and goes on from
      // where it stands.
      if (MeanErrors()[camera] > kPoorError) {
        // The offset is applied to the original start and not to the place that the failed pass
        // reached, so the offsets do not add up.
        Pack(Perturbed(start_[camera], pass), camera, parameters_);
      }
    }
  }

  // A copy of its own, since the passes overwrite parameters_ and restarts need the original
  // values.
  const PerCamera<CameraEstimate> start_;
  PerCamera<CameraEstimate> best_;
  PerCamera<float> best_error_{};
  const int residual_count_;
  double parameters_[kParameterCount];
};

// All cameras are of one make, so the first one's design values stand for each.
int Judge(const CameraLenses& intr, const camera::Camera_Model_Cam_Int_Struct& design) {
  // The first fault found decides, and errors of all cameras are checked before scales, and scales
  // before centres. An error too large on camera 3 gives 16 + 3 = 19 even if camera 0 has a wrong
  // scale. A value exactly on a limit passes.
  const auto differs = [](double a, double b, double limit) { return std::abs(a - b) > limit; };
  for (int camera = 0; camera < kCameraCount; ++camera) {
    if (MeanErrors()[camera] > kPoorError) return kErrorTooLarge + camera;
  }
  for (int camera = 0; camera < kCameraCount; ++camera) {
    // The refinement leaves the scales alone, so this tests the lenses as the caller passed them
    // in.
    if (differs(intr[camera].scale[0], design.scale[0], kMaxScaleOffset) ||
        differs(intr[camera].scale[1], design.scale[1], kMaxScaleOffset)) {
      return kLensScaleOffDesign + camera;
    }
  }
  for (int camera = 0; camera < kCameraCount; ++camera) {
    if (differs(intr[camera].column_centre, design.column_centre, kMaxCentreOffsetPx) ||
        differs(intr[camera].row_centre, design.row_centre, kMaxCentreOffsetPx)) {
      return kCentreOffDesign + camera;
    }
  }
  return kEstimateGood;
}

}  // namespace

void EOL_absolute_estimator_driver(PerCamera<CameraEstimate>& cameras,
                                   float residual[kCameraCount]) {
  Refinement refinement(cameras);
  refinement.Run();
  for (int camera = 0; camera < kCameraCount; ++camera) {
    // The errors of the last evaluation have to be copied before the best ones replace them below.
    // Judge later reads the replaced ones.
    residual[camera] = MeanErrors()[camera];
    QM_PRINT("optimize_rmse[%d]: %f  \n", camera, residual[camera]);
  }
  MeanErrors() = refinement.best_error();
  cameras = refinement.best();
  for (int camera = 0; camera < kCameraCount; ++camera) {
    PrintPose("optimize_rt[%d] %f %f %f %f %f %f\n", camera, cameras[camera].pose);
    // The minimiser left the centres of its last trial in the rig, so the best ones are put back
    // for later projections.
    SetTableLensCentre(camera, cameras[camera].centre);
  }
}

int EOL_pose_estimator(CameraPoses& ext, CameraLenses& intr, const Smc_Cal_Tag& tag,
                       float residual[kCameraCount]) {
  // A reference into the workspace: the driver refines these entries in place, and EOL_get_result
  // reads them from there.
  PerCamera<CameraEstimate>& cameras = EolWorkspace().calib_data_buff;
  for (int camera = 0; camera < kCameraCount; ++camera) {
    // The starting centres come from the rig's lenses, not from intr, whose centres are only
    // overwritten. The rig must therefore hold its lenses before this call.
    const camera::_QM_INTRISIC& lens = camera::Rig().intrinsic0[camera];
    cameras[camera] = {ToPoseVector(ext[camera]), {lens.centre_u, lens.centre_v}};
  }
  EOL_absolute_estimator_driver(cameras, residual);
  // This has to come before the verdict, because Judge compares the centres in intr with the
  // design.
  EOL_get_result(ext, intr);
  return Judge(intr, tag.cameras[0].lens);
}

// Touches only the two centres of a lens; its scales and the rest stay as the caller set them.
void EOL_get_result(CameraPoses& ext, CameraLenses& intr) {
  for (int camera = 0; camera < kCameraCount; ++camera) {
    const CameraEstimate& estimate = EolWorkspace().calib_data_buff[camera];
    ext[camera] = ToCameraModel(estimate.pose);
    intr[camera].column_centre = static_cast<float>(estimate.centre[0]);
    intr[camera].row_centre = static_cast<float>(estimate.centre[1]);
  }
}

}  // namespace qm::calibration
