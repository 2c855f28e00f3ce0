// Where the vehicle will drive at a steering angle, in a surround camera's picture.

#include <cmath>
#include <cstddef>

#include "adas/surround_drawing.h"
#include "src/camera/rig.h"

namespace {

constexpr double kRadiansPerDegree = M_PI / 180;
constexpr double kRoundedDegreesPerRadian = 57.3;

// A straight course has no turning centre, so it is drawn as a slight left turn.
constexpr float kStraightBelowDeg = 1.2f;
constexpr float kStraightAsDeg = 1;

// Rotates `start` about `centre` in equal steps. Point 0 is `start` itself and the end of the arc
// is not reached: 90 degrees with a count of 3 gives 0, 30 and 60. `out` receives 2 * `count`
// floats.
void WriteArc(_QM_FLOAT_POINT centre, _QM_FLOAT_POINT start, double angle_deg, int count,
              float* out) {
  const double x = double{start.x} - centre.x, y = double{start.y} - centre.y;
  for (int k = 0; k < count; ++k) {
    const double angle = k * angle_deg * kRadiansPerDegree / count;
    float* const pair = out + 2 * static_cast<size_t>(k);
    pair[0] = static_cast<float>(centre.x + x * std::cos(angle) - y * std::sin(angle));
    pair[1] = static_cast<float>(centre.y + x * std::sin(angle) + y * std::cos(angle));
  }
}

}  // namespace

void QmGetTexPosFromDrawOneLineTrig(_QM_FLOAT_POINT centre, _QM_FLOAT_POINT start, float angle_deg,
                                    float* out) {
  if (out != nullptr) WriteArc(centre, start, angle_deg, QM_ARC_POINTS, out);
}

void QmDrawCarLine(_Config_Param vehicle, float steering_deg, int gear, int camera,
                   _QM_FLOAT_POINT start, const void* /*unused_poses*/, int count, float* out,
                   float* /*unused_out*/) {
  if (out == nullptr || count < 1 || (gear != QM_GEAR_REVERSE && gear != QM_GEAR_DRIVE) ||
      camera < 0 || camera >= qm::camera::kCameraCount) {
    return;
  }
  // Also keeps the tangent below away from 0, which would make the radius infinite.
  if (std::abs(steering_deg) < kStraightBelowDeg) steering_deg = kStraightAsDeg;
  const bool left = steering_deg > 0;
  const double radius = std::abs(vehicle.fWheelBase / std::tan(steering_deg * kRadiansPerDegree));
  // Ground coordinates have their origin at the middle of the car with y pointing forward. A
  // length of 4800, a wheelbase of 2700 and a front overhang of 900 put the rear axle at -1200.
  const float rear_axle = vehicle.fCarLen / 2 - vehicle.fWheelBase - vehicle.fFrontOverhang;
  const _QM_FLOAT_POINT centre = {static_cast<float>(left ? -radius : radius), rear_axle};
  // Arc length over radius, in degrees: a line as long as the radius spans 57.3.
  const double arc_deg = vehicle.fLineLen / radius * kRoundedDegreesPerRadian;
  // True for a left turn driven forwards and for a right turn in reverse.
  const bool counter_clockwise = left == (gear == QM_GEAR_DRIVE);
  WriteArc(centre, start, counter_clockwise ? arc_deg : -arc_deg, count, out);

  for (int k = 0; k < count; ++k) {
    float* const pair = out + 2 * static_cast<size_t>(k);
    // `out` holds the ground points until here; each pair is read before its pixel position
    // replaces it.
    const float ground[3] = {pair[0], pair[1], 0};
    double pixel[2];
    qm::camera::WordToImgAuto(ground, camera, pixel);
    pair[0] = static_cast<float>(pixel[0]);
    pair[1] = static_cast<float>(pixel[1]);
  }
}
