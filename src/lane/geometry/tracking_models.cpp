/*
 * Describes each fit as data: the lanes, the parameter layout, and a list of priors that hold
 * parameters near known values. The models all start from `BareModel` and differ in layout, error
 * measure, tilt and the priors they add.
 */
#include "src/lane/geometry/tracking_models.h"

namespace qm::lane {
namespace {

ArcModel BareModel(const _LaneTracking& data, ArcLayout layout) {
  ArcModel model;
  // Points at the working record rather than copying it, so `data` must outlive the model and keep
  // its lanes meanwhile.
  model.lanes = &data.g_LaneStatusTmp.lanes;
  model.layout = layout;
  model.camera_matrix = data.start.camera_matrix;
  model.tilt = data.tilt;
  model.height_m = data.start.camera_height_m;
  return model;
}

// The residual weight * (prior - parameter).
void AddPull(int parameter, double prior, double weight, ArcModel& model) {
  model.priors.Push({parameter, prior, -weight});
}

void AddCurvaturePrior(const _LaneTracking& data, ArcModel& model) {
  AddPull(ArcLayout::kCurvature, data.prior_curvature, data.weights.curvature_weight, model);
}

void AddHeightPrior(const _LaneTracking& data, double weight, ArcModel& model) {
  // The pull is towards the height given at the start, not the last fitted one, which restrains a
  // slow drift over many frames.
  AddPull(model.layout.height(), data.start.camera_height_m, weight, model);
}

void AddCorrespondences(const _LaneTracking& data, double weight, ArcModel& model) {
  for (const Correspondence& pair : data.g_vec_corres) {
    // The right lane has the larger offset, so right minus left is positive and comparable with
    // the stored distance.
    model.priors.Push({model.layout.offset(pair.right_lane), pair.distance_m, weight,
                       model.layout.offset(pair.left_lane)});
  }
}

}  // namespace

ArcModel InitialModel(const _LaneTracking& data) {
  constexpr double kStartCurvatureWeight = 20;
  ArcModel model = BareModel(data, {2, false});
  model.priors.Push({ArcLayout::kCurvature, 0, kStartCurvatureWeight});
  return model;
}

ArcModel TrackingModel(const _LaneTracking& data) {
  ArcModel model = BareModel(data, {2, true});
  model.error = PointError::kMetres;
  AddCurvaturePrior(data, model);
  AddHeightPrior(data, data.weights.height_weight, model);
  for (const OffsetPrior& prior : data.offset_priors) {
    model.priors.Push(
        {model.layout.offset(prior.lane), prior.offset_m, data.weights.offset_weight});
  }
  AddCorrespondences(data, data.weights.correspondence_weight, model);
  return model;
}

ArcModel UnweightedModel(const _LaneTracking& data) {
  ArcModel model = BareModel(data, {2, true});
  AddCurvaturePrior(data, model);
  AddHeightPrior(data, 1, model);
  AddCorrespondences(data, 1, model);
  return model;
}

ArcModel FullRotationModel(const _LaneTracking& data) {
  ArcModel model = BareModel(data, {3, true});
  // The tilt enters below as a prior on the rotation, so keeping it in the model as well would
  // count it twice.
  model.tilt = Mat3::eye();
  AddCurvaturePrior(data, model);
  const Vec3 tilt = RotationVectorOf(data.tilt);
  for (int axis = 0; axis < 3; ++axis) AddPull(ArcLayout::kRotation + axis, tilt[axis], 1, model);
  AddHeightPrior(data, 1, model);
  AddCorrespondences(data, 1, model);
  return model;
}

ArcModel FixedCurvatureWeightModel(const _LaneTracking& data) {
  constexpr double kCurvatureWeight = 50;
  ArcModel model = FullRotationModel(data);
  // Entry 0 is the curvature pull only because `FullRotationModel` adds it first; the minus sign
  // matches `AddPull`.
  model.priors[0].weight = -kCurvatureWeight;
  return model;
}

}  // namespace qm::lane
