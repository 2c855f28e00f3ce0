// The least-squares model behind every arc fit: the lane lines are concentric circles on the
// road, seen by a camera whose rotation, and perhaps height, is unknown.
//
// The line with offset t on a road of curvature k is the conic
//     k (X^2 + Y^2) - 2 X + 2 t - k t^2 = 0,
// the circle about (1/k, 0) through (t, 0), which stays well-behaved as the road straightens.
// Lengths are metres; a positive curvature bends to the right.
#pragma once

#include <array>

#include "src/lane/bounded_list.h"
#include "src/lane/geometry/rotation.h"
#include "src/lane/lane_points.h"

namespace qm::lane {

inline constexpr int kMaxArcLanes = 15;
inline constexpr int kMaxArcPoints = 200;

/// The points of one line as homogeneous source pixels.
using ImageLane = BoundedList<cv::Vec3f, kMaxArcPoints>;
using ImageLanes = BoundedList<ImageLane, kMaxArcLanes>;
using LaneOffsets = BoundedList<float, kMaxArcLanes>;

/// Takes the selected points below `horizon_row` (working pixels), one lane per slot. False when
/// there are more slots, or points in a slot, than a fit can hold.
[[nodiscard]] bool LoadImageLanes(const SelectedSlots& selected, int horizon_row,
                                  ImageLanes& lanes);

/// The unknowns, in this order: curvature, rotation vector, perhaps height, an offset per lane.
struct ArcLayout {
  static constexpr int kCurvature = 0;
  static constexpr int kRotation = 1;

  int rotation_axes = 2;  ///< 2: pitch and yaw; 3: roll too.
  bool fits_height = false;

  [[nodiscard]] constexpr int height() const { return kRotation + rotation_axes; }
  [[nodiscard]] constexpr int offset(int lane) const {
    return height() + (fits_height ? 1 : 0) + lane;
  }
};

inline constexpr int kMaxArcParameters = ArcLayout{3, true}.offset(kMaxArcLanes);
using ArcParameters = BoundedList<float, kMaxArcParameters>;

[[nodiscard]] ArcParameters MakeArcParameters(ArcLayout layout, double curvature,
                                              const Vec3& rotation, double height_m,
                                              const LaneOffsets& offsets);
[[nodiscard]] Vec3 RotationVectorOf(ArcLayout layout, const float* parameters);
[[nodiscard]] LaneOffsets OffsetsOf(ArcLayout layout, const ArcParameters& parameters);

/// The residual weight * (parameter - subtrahend - target), by the parameters' indices.
struct ArcPrior {
  static constexpr int kNone = -1;

  int parameter = 0;
  double target = 0;
  double weight = 0;
  int subtrahend = kNone;
};

inline constexpr int kMaxLanePairs = kMaxArcLanes * (kMaxArcLanes - 1) / 2;
inline constexpr int kMaxArcPriors = kMaxArcParameters + kMaxLanePairs;

/// What a point's distance from its line is measured in.
enum class PointError {
  kAngle,   ///< Metres over the point's depth, so that far points count for less.
  kMetres,  ///< Metres; points beyond 50 m are left out.
};

/// A point whose inverse depth is below this (1/m) is too far away to be measured in metres.
inline constexpr double kSmallestInverseDepth = 0.02;

/// The residuals are the priors, then the points of each lane in order.
struct ArcModel {
  const ImageLanes* lanes = nullptr;
  ArcLayout layout;
  PointError error = PointError::kAngle;
  Mat3 camera_matrix;
  Mat3 tilt = Mat3::eye();  ///< The known part of the camera's rotation, applied first.
  double height_m = 0;      ///< Unless it is fitted.
  BoundedList<ArcPrior, kMaxArcPriors> priors;

  [[nodiscard]] int ResidualCount() const;
  [[nodiscard]] int ParameterCount() const { return layout.offset(lanes->size()); }
  void Residuals(const float* parameters, float* residuals) const;
  /// Column-major with `ResidualCount` rows. Entries that are always zero are not written.
  void Jacobian(const float* parameters, float* jacobian) const;
};

/// The first-order distance of the homogeneous road point `q` from the conic with `corner` as its
/// constant term, scaled by q's third entry; positive to the left of the line.
[[nodiscard]] double ConicDistance(double curvature, double corner, const Vec3& q);

}  // namespace qm::lane
