#pragma once

#include <optional>
#include <vector>

#include "sim/scene/scene.h"

namespace sim {

/// A road user in the image. Its boxes may reach outside the frame.
struct Sighting {
  const RoadUser* user;
  Box body;
  Box tail;  // its rear face alone
};

/// A band across one row of the road that the camera sees as paint.
struct Stripe {
  double x_m;  // its middle
  double width_m;
  const LaneLine* line;  // null for a seam or a tar line
};

/// The road at one moment through the forward camera, a level pinhole. Distances ahead are from
/// the camera.
class ForwardView {
 public:
  ForwardView(const Scene& scene, double t_s);

  /// Where a point of the road, or `height_m` above it, appears.
  Point Project(double x_m, double ahead_m, double height_m = 0) const;
  /// How far ahead the road is in an image row; nothing on or above the horizon.
  std::optional<double> AheadAtRow(double y_px) const;

  /// Whether a line's own stripe is painted there: false in the gaps of a dashed line and where a
  /// dash is worn away.
  bool IsPainted(const LaneLine& line, double ahead_m) const;
  /// The lines' stripes, and the seams and tar lines, that cross the road at that distance.
  std::vector<Stripe> StripesAt(double ahead_m) const;
  bool IsCrosswalk(double ahead_m) const;

  /// The road users in front of the camera that nearer ones do not hide, farthest first.
  std::vector<Sighting> Sightings() const;

 private:
  Sighting Sight(const RoadUser& user) const;

  const Scene& scene_;
  double t_s_;
  double travelled_m_;
  double camera_x_m_;
  double curvature_per_m_;
};

inline constexpr double kCrosswalkHalfWidthM = 5.5;

}  // namespace sim
