/*
 * Turns lane points and a parameter vector into the residuals and derivatives that the minimiser
 * asks for. Each pixel becomes a ray, then a road point through the pose that the parameters
 * describe, and is measured against its lane's conic. `Residuals` and `Jacobian` share these steps
 * and must go through priors, lanes and points in the same order, because a row is known only by
 * its position. The helpers that pack and unpack parameters all rely on the order set by
 * `ArcLayout`.
 */
#include "src/lane/geometry/arc_model.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "src/common/print.h"
#include "src/lane/geometry/road_view.h"

namespace qm::lane {
namespace {

// A conic C at a point q: the value f = q'Cq and the gradient's half, Cq. Its distance is
// f / 2|n|, where n is the first two entries of Cq.
class ConicSample {
 public:
  // C has the rows (k, 0, -1), (0, k, 0) and (-1, 0, corner). On a straight road with offset 1.5
  // the corner is 3, and the point (2, 20, 1) gives f = -1 and |n| = 1, so -0.5: half a metre to
  // the right.
  ConicSample(double curvature, double corner, const Vec3& q)
      : curvature_(curvature),
        q_(q),
        cq_(curvature * q[0] - q[2], curvature * q[1], corner * q[2] - q[0]),
        value_(q.dot(cq_)),
        norm_(std::sqrt(cq_[0] * cq_[0] + cq_[1] * cq_[1])) {}

  [[nodiscard]] double distance() const { return value_ / (2 * norm_); }

  // The distance's change when the point moves by `dq`.
  [[nodiscard]] double ByPoint(const Vec3& dq) const {
    // C is symmetric, so f changes by 2 (Cq)'dq; the other two arguments are the first entries of
    // C dq.
    return Change(2 * cq_.dot(dq), curvature_ * dq[0] - dq[2], curvature_ * dq[1]);
  }

  // The distance's change when the conic's diagonal changes by (d_curvature, same, d_corner).
  [[nodiscard]] double ByConic(double d_curvature, double d_corner) const {
    // Here q stands still and f is linear in C, hence no factor of 2 as in `ByPoint`.
    const Vec3 d_cq(d_curvature * q_[0], d_curvature * q_[1], d_corner * q_[2]);
    return Change(q_.dot(d_cq), d_cq[0], d_cq[1]);
  }

 private:
  [[nodiscard]] double Change(double d_value, double d_nx, double d_ny) const {
    // The quotient rule on f / 2|n|, where |n| changes by the part of dn that lies along n.
    const double d_norm = (cq_[0] * d_nx + cq_[1] * d_ny) / norm_;
    return (d_value * norm_ - value_ * d_norm) / (2 * norm_ * norm_);
  }

  // Keep this order: members are initialised as declared, and `cq_`, `value_` and `norm_` each
  // build on earlier ones.
  double curvature_;
  Vec3 q_;
  Vec3 cq_;
  double value_;
  double norm_;
};

// Makes the conic pass through (offset, 0): curvature 0.01 and offset 2 give 3.96, and 0.01 * 4 -
// 2 * 2 + 3.96 = 0.
double Corner(double curvature, double offset) { return 2 * offset - curvature * offset * offset; }

// The camera that one parameter vector describes.
struct Pose {
  Vec3 rotation;
  double height_m = 0;
  Mat3 ray_from_image;
  Mat3 road_from_ray;
};

Pose PoseOf(const ArcModel& model, const float* parameters) {
  Pose pose;
  pose.rotation = RotationVectorOf(model.layout, parameters);
  pose.height_m = model.layout.fits_height ? parameters[model.layout.height()] : model.height_m;
  // The two matrices stay apart because `Jacobian` has to turn the ray between them.
  pose.ray_from_image = model.camera_matrix.inv();
  pose.road_from_ray =
      InverseGroundMatrix(pose.height_m) * (RotationOf(pose.rotation) * model.tilt).t();
  return pose;
}

// The road point `q` as the error measure takes it; none when it is left out.
std::optional<Vec3> Measured(PointError error, const Vec3& q) {
  if (error == PointError::kAngle) return q;
  // Also drops zero and negative values, so the division below is always by at least 0.02.
  if (q[2] < kSmallestInverseDepth) return std::nullopt;
  return q / q[2];
}

// The change of `Measured` when `q` changes by `dq`.
Vec3 MeasuredChange(PointError error, const Vec3& q, const Vec3& dq) {
  // The quotient rule for q / q[2]; the third entry comes out as 0, as the measured point's is
  // fixed at 1.
  return error == PointError::kAngle ? dq : (dq - q * (dq[2] / q[2])) / q[2];
}

}  // namespace

bool LoadImageLanes(const SelectedSlots& selected, int horizon_row, ImageLanes& lanes) {
  lanes.clear();
  for (const SelectedSlot& slot : selected) {
    // Counts the points above the horizon too: a slot of 201 is refused even if few would be kept.
    if (slot.points.size() > kMaxArcPoints) {
      QM_PRINT("nFilterPointNumber must less than 200！\n");
      return false;
    }
    if (lanes.full()) return false;
    // Pushed before its points are filtered, so a slot with none left still has its lane and the
    // indices match.
    lanes.Push({});
    for (const _QM_POINT point : slot.points) {
      if (point.y > horizon_row) lanes.back().Push(SourcePixel(point));
    }
  }
  return true;
}

ArcParameters MakeArcParameters(ArcLayout layout, double curvature, const Vec3& rotation,
                                double height_m, const LaneOffsets& offsets) {
  ArcParameters parameters;
  parameters.Push(static_cast<float>(curvature));
  for (int axis = 0; axis < layout.rotation_axes; ++axis) {
    parameters.Push(static_cast<float>(rotation[axis]));
  }
  if (layout.fits_height) parameters.Push(static_cast<float>(height_m));
  parameters.Append(offsets);
  return parameters;
}

Vec3 RotationVectorOf(ArcLayout layout, const float* parameters) {
  Vec3 rotation;
  // With two axes the third entry, roll, keeps the zero it was constructed with.
  std::copy_n(parameters + ArcLayout::kRotation, layout.rotation_axes, rotation.val);
  return rotation;
}

LaneOffsets OffsetsOf(ArcLayout layout, const ArcParameters& parameters) {
  LaneOffsets offsets;
  // Offsets are whatever follows the fixed part: from index 3 with two axes and no height, from 5
  // with three axes and a height.
  for (int i = layout.offset(0); i < parameters.size(); ++i) offsets.Push(parameters[i]);
  return offsets;
}

double ConicDistance(double curvature, double corner, const Vec3& q) {
  return ConicSample(curvature, corner, q).distance();
}

int ArcModel::ResidualCount() const {
  int count = priors.size();
  // Counts points that `Measured` may leave out, so the number of rows does not depend on the
  // parameters.
  for (const ImageLane& lane : *lanes) count += lane.size();
  return count;
}

void ArcModel::Residuals(const float* parameters, float* residuals) const {
  for (const ArcPrior& prior : priors) {
    const double subtrahend =
        prior.subtrahend == ArcPrior::kNone ? 0.0 : parameters[prior.subtrahend];
    *residuals++ = static_cast<float>(prior.weight *
                                      (parameters[prior.parameter] - subtrahend - prior.target));
  }

  const Pose pose = PoseOf(*this, parameters);
  const Mat3 road_from_image = pose.road_from_ray * pose.ray_from_image;
  const double curvature = parameters[ArcLayout::kCurvature];
  for (int lane = 0; lane < lanes->size(); ++lane) {
    const double corner = Corner(curvature, parameters[layout.offset(lane)]);
    for (const cv::Vec3f& pixel : (*lanes)[lane]) {
      // A point left out still fills its row, with 0. It may cross the depth limit as the pose
      // changes during a fit, and the later rows must not shift.
      const std::optional<Vec3> point = Measured(error, road_from_image * Vec3(pixel));
      *residuals++ = point ? static_cast<float>(ConicDistance(curvature, corner, *point)) : 0.0f;
    }
  }
}

void ArcModel::Jacobian(const float* parameters, float* jacobian) const {
  const int rows = ResidualCount();
  // With 500 rows, row 3 of column 2 is element 1003.
  const auto set = [=](int row, int column, double value) {
    jacobian[column * rows + row] = static_cast<float>(value);
  };

  int next_row = 0;
  for (const ArcPrior& prior : priors) {
    const int row = next_row++;
    set(row, prior.parameter, prior.weight);
    if (prior.subtrahend != ArcPrior::kNone) set(row, prior.subtrahend, -prior.weight);
  }

  const Pose pose = PoseOf(*this, parameters);
  // Converts a change of the rotation vector into a small turn applied after the rotation; its
  // columns are the turns for the separate axes.
  const Mat3 turn = LeftJacobian(pose.rotation);
  const double curvature = parameters[ArcLayout::kCurvature];
  for (int lane = 0; lane < lanes->size(); ++lane) {
    const double offset = parameters[layout.offset(lane)];
    for (const cv::Vec3f& pixel : (*lanes)[lane]) {
      const int row = next_row++;
      const Vec3 ray = pose.ray_from_image * Vec3(pixel);
      const Vec3 q = pose.road_from_ray * ray;
      const std::optional<Vec3> point = Measured(error, q);
      if (!point) continue;

      // Curvature acts on the conic directly and through the corner, 2t - kt^2, whose derivatives
      // are -t^2 by curvature and 2 - 2kt by offset: -4 and 1.96 for k = 0.01 and t = 2.
      const ConicSample conic(curvature, Corner(curvature, offset), *point);
      const auto by_point = [&](const Vec3& dq) {
        return conic.ByPoint(MeasuredChange(error, q, dq));
      };
      set(row, ArcLayout::kCurvature, conic.ByConic(1, -offset * offset));
      set(row, layout.offset(lane), conic.ByConic(0, 2 - 2 * curvature * offset));
      for (int axis = 0; axis < layout.rotation_axes; ++axis) {
        // The pose uses the transposed rotation, so a turn w of the camera moves the ray by -(w x
        // ray), which is ray x w.
        const Vec3 about(turn(0, axis), turn(1, axis), turn(2, axis));
        set(row, ArcLayout::kRotation + axis, by_point(pose.road_from_ray * ray.cross(about)));
      }
      // Only the third entry depends on the height, as 1 / height: at 1.5 m an entry of 0.03
      // changes by -0.02 per metre.
      if (layout.fits_height) set(row, layout.height(), by_point({0, 0, -q[2] / pose.height_m}));
    }
  }
}

}  // namespace qm::lane
