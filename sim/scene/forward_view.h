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

/// The road at one moment through the forward camera, a level pinhole. Distances ahead are from
/// the camera.
class ForwardView {
 public:
  ForwardView(const Scene& scene, double t_s);

  /// Where a point of the road, or `height_m` above it, appears.
  Point Project(double x_m, double ahead_m, double height_m = 0) const;
  /// How far ahead the road is in an image row; nothing on or above the horizon.
  std::optional<double> AheadAtRow(double y_px) const;

  /// False in the gaps of a dashed line.
  bool IsPainted(const LaneLine& line, double ahead_m) const;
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

inline constexpr double kLineWidthM = 0.15;
inline constexpr double kCrosswalkHalfWidthM = 5.5;

}  // namespace sim
