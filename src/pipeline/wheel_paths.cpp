#include "src/pipeline/wheel_paths.h"

#include <cmath>
#include <iterator>
#include <optional>

#include "platform/numeric_cast.h"
#include "src/common/print.h"

namespace qm::pipeline {
namespace {

constexpr double kRadiansPerDegree = 3.14159265 / 180;
constexpr int kMaxPoints = 64;

// The vehicle turns about a point in line with its rear edge; "inner" is that point's side.
enum Corner { kInnerRear, kOuterRear, kInnerFront, kOuterFront };

struct Path {
  int line;  // of the output
  Corner corner;
  bool inward;  // whether it runs towards the turning centre's side
};

constexpr Path kForwardPaths[] = {
    {2, kInnerRear, true}, {3, kOuterRear, true}, {1, kOuterFront, true}, {0, kInnerFront, true}};
constexpr Path kBackwardPaths[] = {
    {0, kInnerRear, true}, {1, kOuterRear, true}, {3, kOuterFront, false}, {2, kInnerFront, false}};

struct Mode {
  bool centre_on_left;
  bool backward;
  bool clip_right;
};

constexpr Mode kModes[] = {
    {true, false, false}, {false, false, true}, {true, true, true}, {false, true, true}};

class Turn {
 public:
  Turn(const BirdViewGeometry& view, const Mode& mode, float steering_deg)
      : view_(view), mode_(mode), inward_(mode.centre_on_left ? -1 : 1) {
    const double angle = steering_deg * kRadiansPerDegree;
    const double length = view.car.height;
    radius_[kInnerRear] = length / std::tan(angle);
    radius_[kOuterRear] = radius_[kInnerRear] + view.car.width;
    radius_[kInnerFront] = length / std::sin(angle);
    radius_[kOuterFront] = std::hypot(length, radius_[kOuterRear]);
    centre_y_ = (view.height + length) / 2;
    QM_PRINT("fCircleCenterX=%f,fCircleCenterY=%f\n",
             SideColumn(inward_) + inward_ * radius_[kInnerRear], centre_y_);
  }

  // One point for each column from the corner's own on; returns how many.
  int Trace(const Path& path, _CalibrationPoint* out) const {
    const bool inner = path.corner == kInnerRear || path.corner == kInnerFront;
    const int step = path.inward ? inward_ : -inward_;
    int count = 0;
    for (int column = SaturateCast(SideColumn(inner ? inward_ : -inward_));
         count < kMaxPoints && (step < 0 ? column >= 0 : column < view_.width); column += step) {
      if (const auto point = PointAt(path.corner, column)) out[count++] = *point;
    }
    return count;
  }

 private:
  // The vehicle's left (-1) or right (1) edge.
  [[nodiscard]] double SideColumn(int side) const {
    return (view_.width + side * view_.car.width) / 2.0;
  }

  [[nodiscard]] std::optional<_CalibrationPoint> PointAt(Corner corner, int column) const {
    const bool behind = mode_.backward && (corner == kInnerRear || corner == kOuterRear);
    // Summed as the radii are, so that rounding cannot put a rear corner outside its own circle.
    const double across = radius_[kInnerRear] + inward_ * (SideColumn(inward_) - column);
    const double along = std::sqrt(radius_[corner] * radius_[corner] - across * across);
    const double x = static_cast<double>(column) * view_.g_nFusionOutWidth / view_.width;
    const double y =
        (behind ? centre_y_ + along : centre_y_ - along) * view_.g_nFusionOutHeight / view_.height;
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;  // The arc misses the column.

    const _CalibrationPoint point = {SaturateCast(x), SaturateCast(y)};
    if (point.x < 0 || point.y < 0 || (mode_.clip_right && point.x >= view_.g_nFusionOutWidth) ||
        (mode_.backward && point.y >= view_.g_nFusionOutHeight)) {
      return std::nullopt;
    }
    return point;
  }

  BirdViewGeometry view_;
  Mode mode_;
  int inward_;  // along x
  double radius_[4];
  double centre_y_;
};

}  // namespace

void TraceWheelPaths(const BirdViewGeometry& view, int mode, float steering_deg,
                     _QmAuxiliaryLines* out) {
  *out = {};
  if (mode < 0 || mode >= static_cast<int>(std::size(kModes))) return;
  const Turn turn(view, kModes[mode], steering_deg);
  for (const Path& path : kModes[mode].backward ? kBackwardPaths : kForwardPaths) {
    const int count = turn.Trace(path, out->tPoint[path.line]);
    QM_PRINT("nCount=%d\n", count);
  }
}

}  // namespace qm::pipeline
