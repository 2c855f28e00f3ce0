// A scene is the truth about a drive, as a function of time. Frames are drawn from it
// (frames.h) and scripted networks answer from it (scripted_networks.h); it shares no code with
// the library. The defaults are an empty straight road, an attentive driver and a quiet cabin.
//
// On the road, x is metres to the right. In an image, positions are pixels of the 1280 x 720
// frame, counted from its edge.

#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "sim/scene/curve.h"

namespace sim {

inline constexpr int kFrameWidth = 1280;
inline constexpr int kFrameHeight = 720;
inline constexpr double kForever = std::numeric_limits<double>::infinity();

enum class Camera {
  kForward,
  kDriver,
  kCabin,
  kLoad,  // over the cargo box or the water tank
  kRightRear,
  kRightFront,
  kLeftRear,
  kLeftFront,
  kFisheyeFront,
  kFisheyeRight,
  kFisheyeRear,
  kFisheyeLeft,
  kFrontDoor,
  kRearDoor,
};

/// The camera that feeds a DATA_CHANNEL_* of the algorithm layer.
Camera CameraOfChannel(int data_channel);

struct Point {
  double x, y;
};

struct Box {
  double left, top, right, bottom;

  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool empty() const { return width() <= 0 || height() <= 0; }
  double area() const { return empty() ? 0 : width() * height(); }
  Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
  Box ClippedTo(const Box& limits) const;
};

/// The own vehicle and its forward camera, which looks along the road.
struct Rig {
  double focal_px = 1800;
  Point vanishing{640, 360};
  double camera_height_m = 1.42;
  double front_m = 1.695;  // from the camera to the bumper
  double tyre_m = 0.755;   // to the front tyres
  double left_m = 0.9;     // to the sides
  double right_m = 0.9;
  double length_m = 4.5;
};

inline constexpr double kLineWidthM = 0.15;

struct LaneLine {
  enum class Style { kSolid, kDashed, kCurb };

  double x_m;
  Style style = Style::kSolid;
  bool yellow = false;
  // A dashed line's painted length, and the length from one dash's start to the next, m.
  double dash_m = 6;
  double period_m = 15;
  double width_m = kLineWidthM;
  // The share of a dashed line's dashes that are worn away, 0 to 1, chosen at random by dash and
  // the same on every run with one seed.
  double worn_share = 0;
  uint32_t seed = 1;
  // A second, solid stripe as wide as this one, this far to the right (negative: to the left),
  // middle to middle; 0 for none. Beside a solid stripe it makes a double line, beside a dashed one
  // a dashed line beside a solid one.
  double beside_m = 0;
};

struct Crosswalk {
  double gap_m;  // from the bumper to its near edge, at time 0
  double depth_m = 4;
};

/// A seam in the asphalt or the edge of a shadow along the road, which looks like paint to the
/// camera. It is seen over the whole view for `for_s` from `from_s`, and again every `every_s`
/// (0: once).
struct Seam {
  double x_m;
  double from_s = 0;
  double for_s = 0.12;
  double every_s = 0;
  double width_m = 0.1;
};

/// A tar line across the road at a slant: from `from_x_m` where the road has run `at_m` from where
/// the own vehicle started, to `to_x_m` `length_m` further on; and again every `every_m` (0: once).
struct TarLine {
  double at_m;
  double from_x_m = -5.25, to_x_m = 5.25;
  double length_m = 10;
  double every_m = 0;
  double width_m = 0.1;
};

struct Road {
  std::vector<LaneLine> lines{{-1.75}, {1.75}};
  Curve curvature_per_m = 0;  // 1 / radius, positive to the right
  std::vector<Crosswalk> crosswalks;
  std::vector<Seam> seams;
  std::vector<TarLine> tar_lines;
};

enum class Kind { kPerson, kCar, kBus, kTruck, kVan, kCyclist, kSign, kHead, kLoad };

struct Size {
  double width_m, height_m, length_m;
};

/// Something on the road ahead, facing the way the own vehicle goes.
struct RoadUser {
  Kind kind = Kind::kCar;
  double gap_m = 50;  // from the bumper to its rear, at time 0
  Curve speed_kmh = 0;
  Curve x_m = 0;
  std::optional<Size> size{};  // the usual one of its kind
  double from_s = 0, until_s = kForever;
  int sign_class = 111;  // what the sign classifier calls a kSign
};

/// Something that a blind-spot, door or load camera sees. Their warning regions are drawn in the
/// image, so it is placed there too.
struct Figure {
  Camera camera;
  Kind kind = Kind::kPerson;
  Curve x_px = 640, bottom_px = 500;  // the middle of its lower edge
  double width_px = 70, height_px = 180;
  double from_s = 0, until_s = kForever;
};

struct Driver {
  Curve present = 1;
  Curve identity = 1;  // 1 to kIdentities
  Curve x_px = 600, y_px = 280;
  double face_px = 300;
  Curve yaw_deg = 0, pitch_deg = 0;
  Curve eye_opening = 0.3;  // height over width
  Curve mouth_opening = 0;
  Curve phone = 0, cigarette = 0, belt = 1;
  Curve dark_glasses = 0, mask = 0;
};
inline constexpr int kIdentities = 12;

struct Cabin {
  Curve occupied = 1, belt = 1, hands_on_wheel = 1, phone = 0;
};

struct Load {
  Curve cargo_state = 0;  // the classifier's five: 0 closed, 1 to 3 open and loaded, 4 empty
  Curve tank_empty = 0;
  Point gauge_start{640, 210}, gauge_end{640, 120};  // the nozzle's two ends
};

/// Errors of the networks, the same on every run with one seed.
struct Noise {
  uint32_t seed = 1;
  double jitter_px = 0;  // each box edge is off by up to this
  double miss_rate = 0;  // the share of detections left out
};

struct Cover {
  Camera camera;
  double from_s = 0, until_s = kForever;
};

struct Scene {
  Rig rig;
  Curve speed_kmh = 0;
  Curve x_m = 0;  // of the own vehicle's centre line
  // What the vehicle's CAN record gives as its turn rate, degrees per second. The drawn views do
  // not turn with it, and a host has no way to send it, so only the layer's own tests play it.
  Curve yaw_rate_dps = 0;
  Road road;
  std::vector<RoadUser> road_users;
  std::vector<Figure> figures;
  Driver driver;
  Cabin cabin;
  Load load;
  std::vector<Cover> covers;
  Noise noise;

  double TravelledM(double t_s) const { return speed_kmh.Integral(t_s) / 3.6; }
  double GapM(const RoadUser& user, double t_s) const;
  /// At the present speeds; infinite unless the gap closes.
  double TimeToCollisionS(const RoadUser& user, double t_s) const;
  /// The nearest road user in the own vehicle's way, or null.
  const RoadUser* Obstacle(double t_s) const;
  bool IsCovered(Camera camera, double t_s) const;
};

Size SizeOf(const RoadUser& user);
Box BoxOf(const Figure& figure, double t_s);

/// For a road user, a figure or a cover.
template <typename T>
bool IsPresent(const T& thing, double t_s) {
  return thing.from_s <= t_s && t_s < thing.until_s;
}

}  // namespace sim
