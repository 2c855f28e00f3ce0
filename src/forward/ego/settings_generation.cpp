/*
 * Turns vanishing points into camera settings through qmGetIPM, and derives a vanishing point or
 * its row back from settings or from a road point. Three of the functions sample the lane detector
 * and skip a call in which its point lies outside the working image. GenVanishingPoint and
 * QmSelfGenSettings blend into the same average in the own vehicle's record, so a call to one
 * moves the result of the other. Qm_Can_Gen_Settings keeps separate sums.
 */
#include "src/forward/ego/settings_generation.h"

#include <cmath>
#include <optional>

#include "src/common/forward_state.h"
#include "src/common/ground_plane.h"
#include "src/common/numeric_cast.h"
#include "src/forward/core/frame.h"
#include "src/lane/lane_detector.h"

namespace qm::forward {
namespace {

struct Samples {
  int mean_count;
  double sum_x;
  double sum_y;
  int followed_count;
} samples;

std::optional<_QM_FLOAT_POINT> LaneVanishingPoint(const _QM_SETTINGS& settings)
    ADAS_REQUIRES(g_forward_state_mutex) {
  const _QM_FLOAT_POINT point = lane::QmGetVanishPoint2Tracking();
  // The borders are excluded, so a point at (0, 0) counts as no estimate.
  const bool in_image = point.x > 0 && point.x < static_cast<float>(settings.nImgWidth) &&
                        point.y > 0 && point.y < static_cast<float>(settings.nImgHeight);
  return in_image ? std::optional(point) : std::nullopt;
}

void BlendIntoAverage(_QM_FLOAT_POINT point, float weight, SelfStatus& ego) {
  // The weight sets how far one sample pulls the average: a filtered value 10 pixels away moves it
  // by 1 pixel at weight 0.1 and by 0.01 at 0.001.
  ego.fVpAvgX = (1 - weight) * ego.fVpAvgX + weight * Filter(ego.stVpKfX, point.x);
  ego.fVpAvgY = (1 - weight) * ego.fVpAvgY + weight * Filter(ego.stVpKfY, point.y);
}

// A road point appears below the horizon by an amount that shrinks with distance. With a height of
// 1200, a focal length of 1000 and 30 m, it is 20 rows: row 200 gives 180, while row 15 gives
// none.
std::optional<float> HorizonRow(const _QM_SETTINGS& settings, float row, float camera_distance_m) {
  const float rows_below =
      settings.fCameraHeight * 0.0005f * settings.pfCameParam[4] / camera_distance_m;
  return row > rows_below ? std::optional(row - rows_below) : std::nullopt;
}

}  // namespace

_QM_FLOAT_POINT GenVanishingPoint(int& count) {
  const Frame frame = CurrentFrame();
  SelfStatus& ego = *get_self_status();
  const std::optional<_QM_FLOAT_POINT> point = LaneVanishingPoint(frame.settings);
  if (point && frame.speed_kmh > 60) {
    BlendIntoAverage(*point, 0.001f, ego);
    ++count;
  }
  return {ego.fVpAvgX, ego.fVpAvgY};
}

bool Qm_Can_Gen_Settings(_QM_SETTINGS& settings) {
  const std::optional<_QM_FLOAT_POINT> point = LaneVanishingPoint(settings);
  if (!point) return false;
  samples.sum_x += point->x;
  samples.sum_y += point->y;
  // The count rises before the test, so the 101st sample passes and is itself part of the mean.
  if (++samples.mean_count <= 100) return false;
  qmGetIPM({static_cast<float>(samples.sum_x / samples.mean_count),
            static_cast<float>(samples.sum_y / samples.mean_count)},
           &settings);
  samples.mean_count = 0;
  samples.sum_x = samples.sum_y = 0;
  return true;
}

bool QmSelfGenSettings(_QM_SETTINGS& settings) {
  constexpr int kSamplesNeeded = 51;
  SelfStatus& ego = *get_self_status();
  if (const std::optional<_QM_FLOAT_POINT> point = LaneVanishingPoint(settings)) {
    BlendIntoAverage(*point, 0.1f, ego);
    // The count stops at 51 and is not reset here. From then on the settings are regenerated even
    // in a call that finds no point, using the average as it stands.
    if (samples.followed_count < kSamplesNeeded) ++samples.followed_count;
  }
  if (samples.followed_count < kSamplesNeeded) return false;
  qmGetIPM({ego.fVpAvgX, ego.fVpAvgY}, &settings);
  return true;
}

void GenInitSettings(const float (&camera_matrix)[9], const VehicleDimensions& car,
                     _QM_SETTINGS& settings) {
  settings.nSrcWidth = 1280;
  settings.nSrcHeight = 720;
  settings.nImgWidth = 640;
  settings.nImgHeight = 360;
  settings.nDownScaleX = settings.nDownScaleY = 2;
  settings.m_nFront = SaturateCast(car.to_front);
  settings.fFront = car.to_front;
  settings.fCameraHeight = car.camera_height;
  settings.m_nCarLeft = SaturateCast(car.to_left_side);
  settings.m_nCarRight = SaturateCast(car.to_right_side);
  settings.nDisLen2Tyre = SaturateCast(car.to_tyre);
  std::copy_n(camera_matrix, 9, settings.pfCameParam);
  settings.fPitchDeg = settings.fYawDeg = settings.fXOffset = 0;
  qmGetIPM({320, 180}, &settings);
}

_QM_FLOAT_POINT qmGetVanishingPoint(const _QM_SETTINGS& settings) {
  const double pitch = settings.fPitchDeg * kRadiansPerDegree;
  const double yaw = settings.fYawDeg * kRadiansPerDegree;
  // The direction of travel, tilted into the camera's axes and then turned about the optical axis.
  const double lateral = std::sin(yaw) / std::cos(pitch);
  const double ahead = std::cos(yaw) / std::cos(pitch);
  const double down = -std::sin(pitch) * ahead;
  // This works out to the cosine of the yaw and is not divided out of the result. With both angles
  // 0 it is 1, x and y are 0, and the principal point comes back.
  const double depth = std::cos(pitch) * ahead;
  const double x = std::cos(yaw) * lateral - std::sin(yaw) * down;
  const double y = std::sin(yaw) * lateral + std::cos(yaw) * down;
  const float* k = settings.pfCameParam;
  return {static_cast<float>(k[0] * x + k[2] * depth), static_cast<float>(k[4] * y + k[5] * depth)};
}

bool modify_vpt_y(const _QM_SETTINGS& settings, _QM_FLOAT_POINT point, float distance_m,
                  float& row) {
  // The distance counts from the vehicle's front, so the camera's setback is added first.
  const std::optional<float> horizon =
      HorizonRow(settings, point.y, Frame::Metres(settings.m_nFront) + distance_m);
  row = horizon.value_or(row);
  return horizon.has_value();
}

float reverse_vpt_y(_QM_FLOAT_POINT point, float camera_distance_m) {
  // A row that exists is above 0, so -1 cannot be mistaken for one.
  return HorizonRow(*qmGetSettings(), point.y, camera_distance_m).value_or(-1.0f);
}

}  // namespace qm::forward
