// The geometry of a blind-spot camera's warning region, in pixels of the 1280 x 720 image.
#pragma once

#include "adas/layer_calibration.h"

namespace zq::rpc {

/// The region of one camera, and the test whether a target's ground point counts as inside it.
class BsdRegion {
 public:
  /// How the camera's picture is laid out, which decides the test.
  enum class Shape {
    kAnywhere,   ///< The layer's own test is enough.
    kTrapezoid,  ///< Fisheye: from the near edge of the first area to the far edge of the third.
    kSideStrip,  ///< Beside the vehicle: right of the third area's outer edge, below its far end.
  };

  BsdRegion() = default;
  BsdRegion(const _BsdWarnRegion& points, Shape shape) : m_Points(points), m_Shape(shape) {}

  [[nodiscard]] const _BsdWarnRegion& points() const { return m_Points; }

  /// (x, y) is where the target touches the ground, `bottom` its box's lower edge.
  [[nodiscard]] bool IsTargetMatch(int x, int y, int bottom) const;

 private:
  [[nodiscard]] bool IsValidFishTarget(int x, int y) const;

  _BsdWarnRegion m_Points{};
  Shape m_Shape = Shape::kAnywhere;
};

/// The region that replaces an invalid one; all zero for the two rear side cameras.
_BsdWarnRegion GetDefaultFishParam(int position);

/// Moves two coordinates towards each other, each by a sixth of their distance.
void ReduceDemarcateWide(int* a, int* b);

}  // namespace zq::rpc
