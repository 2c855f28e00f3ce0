/*
 * Fits a frame's lane points with one curvature, a pitch, a yaw and an offset per line, and
 * carries the outcome to the next frame. The state is in the caller's `ArcFit`: a fit loads the
 * points into it, and the minimiser's callbacks rebuild their model from it at each call.
 * `DaxInitialRadiusAndIntercep` has to run before the first fit, and `DaxUpDateCameraRotation`
 * after a usable one, since fitting alone leaves `view` and `pose` as they were.
 */
#include "src/lane/geometry/arc_fit.h"

#include <algorithm>
#include <cmath>

namespace qm::lane {
namespace {

constexpr ArcLayout kLayout;

// The first fits run free, so that a poor start is not held on to.
constexpr int kFreeFits = 3;

ArcModel FreeModel(const ArcFit& fit) {
  ArcModel model;
  // Borrowed, not copied: the points must stay where they are while the minimiser runs.
  model.lanes = &fit.lanes;
  model.layout = kLayout;
  model.camera_matrix = fit.camera.matrix;
  model.height_m = fit.camera.height_m;
  return model;
}

// At equal weights the two priors together pull towards half the held curvature: with 0.004 held,
// 100 * (k - 0.004) and 100 * k balance at 0.002.
ArcModel RegularisedModel(const ArcFit& fit) {
  ArcModel model = FreeModel(fit);
  model.priors.Push({ArcLayout::kCurvature, HeldCurvature(fit), fit.weight_smooth});
  model.priors.Push({ArcLayout::kCurvature, 0, fit.weight_radius});
  return model;
}

constexpr auto RadiusInterceptResidual = ModelResiduals<ArcFit, FreeModel>;
constexpr auto RadiusInterceptJacobian = ModelJacobian<ArcFit, FreeModel>;
constexpr auto RadiusInterceptResidualReg = ModelResiduals<ArcFit, RegularisedModel>;
constexpr auto RadiusInterceptJacobianReg = ModelJacobian<ArcFit, RegularisedModel>;

ArcProblem ProblemOf(const ArcFit& fit) {
  if (fit.fit_count < kFreeFits) {
    return {&fit, FreeModel(fit).ResidualCount(), RadiusInterceptResidual, RadiusInterceptJacobian};
  }
  return {&fit, RegularisedModel(fit).ResidualCount(), RadiusInterceptResidualReg,
          RadiusInterceptJacobianReg};
}

// A first look at one line through a level camera.
struct RoughArc {
  double sum_x = 0;
  double centre_x = 0;  // Of its circle; not finite for a line exactly along the road.
};

RoughArc EstimateArc(const RoadView& level_view, const ImageLane& lane) {
  // Two points of a circle about (a, 0) satisfy 2 (x1 - x0) a = |p1|^2 - |p0|^2.
  RoughArc arc;
  double numerator = 0;
  double denominator = 0;
  std::optional<cv::Point2d> previous;
  for (const cv::Vec3f& pixel : lane) {
    const std::optional<cv::Point2d> point = level_view.ToRoad(pixel);
    if (!point) continue;
    arc.sum_x += point->x;
    if (previous) {
      const double factor = 2 * (point->x - previous->x);
      numerator += factor * (point->dot(*point) - previous->dot(*previous));
      denominator += factor * factor;
    }
    previous = point;
  }
  // Least squares over neighbouring pairs. Points (1, 10) and (2, 20) give a factor of 2 and
  // squared lengths of 101 and 404, so 606 / 4 = 151.5 m.
  if (lane.size() >= 2) arc.centre_x = numerator / denominator;
  return arc;
}

ArcParameters StartParameters(const SelectedSlots& selected, const ArcFit& fit) {
  // No road is this tight, so such an estimate is noise; begin with a straight road then.
  constexpr double kTightestRadiusM = 40;
  constexpr double kStraight = 1e-10;

  const RoadView level_view(fit.camera.matrix, Mat3::eye(), fit.camera.height_m);
  LaneOffsets offsets;
  double centre_sum = 0;
  for (int lane = 0; lane < fit.lanes.size(); ++lane) {
    const RoughArc arc = EstimateArc(level_view, fit.lanes[lane]);
    offsets.Push(static_cast<float>(arc.sum_x / selected[lane].points.size()));
    centre_sum += arc.centre_x;
  }
  // The first fit takes the inverse of the mean centre: centres at 498 and 502 m give 2 / 1000 =
  // 0.002. Later fits start from the last usable curvature.
  const double curvature = fit.fit_count == 0 ? offsets.size() / centre_sum : fit.result.curvature;
  // A NaN fails this comparison too, and so gives the straight start.
  const bool plausible = std::abs(curvature) <= 1 / kTightestRadiusM;
  return MakeArcParameters(kLayout, plausible ? curvature : kStraight, {}, 0, offsets);
}

}  // namespace

void DaxInitialRadiusAndIntercep(ArcFit& fit) {
  PrepareMinimiser();
  fit.fit_count = 0;
  fit.result = {};
  fit.recent_curvatures.clear();
  fit.camera_rotation = {};
}

void qmSetArcFitParam(float smooth_weight, float radius_weight, ArcFit& fit) {
  fit.weight_smooth = smooth_weight;
  fit.weight_radius = radius_weight;
}

FitResult QmGetRadiusAndIntercep(const CameraParams& camera, const SelectedSlots& selected,
                                 ArcFit& fit) {
  constexpr int kHorizonMarginPx = 2;

  fit.camera = camera;
  if (!LoadImageLanes(selected, camera.vanishing.y + kHorizonMarginPx, fit.lanes)) {
    return FitResult::kTooLarge;
  }
  if (fit.lanes.size() < 2) return FitResult::kTooFewLanes;

  ArcParameters parameters = StartParameters(selected, fit);
  const FitResult result = Minimise(ProblemOf(fit), dax_levmarqt_config_float, parameters);
  // Done after the minimiser, whose callbacks read the weights, and before the check, so that a
  // refused fit uses them up too.
  qmSetArcFitParam(ArcFit::kDefaultWeight, ArcFit::kDefaultWeight, fit);
  if (!IsUsable(result)) return result;

  // Stops at 3, so the fourth usable fit is the first with priors; by then three curvatures are on
  // record.
  fit.fit_count = std::min(fit.fit_count + 1, kFreeFits);
  fit.result = {parameters[ArcLayout::kCurvature], OffsetsOf(kLayout, parameters)};
  fit.recent_curvatures.PushRolling(fit.result.curvature);
  fit.camera_rotation = RotationVectorOf(kLayout, parameters.begin());
  fit.car_rotation = DaxUpDateCarRotation(fit.camera_rotation[1] - camera.heading_rad);
  return result;
}

// Until three fits are on record the latest one serves. After that a lone outlier is passed over:
// 0.001, 0.02 and 0.0012 give 0.0012.
float HeldCurvature(const ArcFit& fit) {
  if (!fit.recent_curvatures.full()) return fit.result.curvature;
  float sorted[3];
  std::copy(fit.recent_curvatures.begin(), fit.recent_curvatures.end(), sorted);
  std::sort(std::begin(sorted), std::end(sorted));
  return sorted[1];
}

void DaxUpDateCameraRotation(ArcFit& fit) {
  const Mat3 rotation = QmGetSingleRotation(fit);
  fit.view = RoadView(fit.camera.matrix, rotation, fit.camera.height_m);
  fit.pose = DescribePose(rotation, fit.camera.height_m, fit.camera.matrix);
}

}  // namespace qm::lane
