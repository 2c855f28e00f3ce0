#include "src/forward/warn/lane_departure.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "src/common/forward_records.h"
#include "src/common/geometry_types.h"
#include "src/common/numeric_cast.h"
#include "src/common/print.h"
#include "src/forward/core/frame.h"
#include "src/forward/core/recent_values.h"

namespace qm::forward {
namespace {

constexpr float kAssumedLaneWidthM = 3.5f;

// A side counts as touching from the touch position to this much further out.
constexpr float kTouchBandM = 0.4f;

std::atomic<float> g_f_touch_lane_threshold{0};

bool IsCautious(float threshold_m) { return !(threshold_m > 0.1); }

bool Has(const __QM_ROAD_INFO& road, LaneSlot slot) { return road.line[slot].nLineId > 0; }

/// From the camera to the road at the image's bottom row, m.
float BottomRowDistance(const _QM_SETTINGS& settings) {
  const float rows = kWorkingHeight - 1 - static_cast<float>(settings.ptVanishing.y);
  return settings.fCameraHeight * settings.pfCameParam[4] * 0.0005f / rows;
}

/// The image must agree that the line runs under the vehicle's side. An early warning allows for
/// a line that is still some way off.
bool IsAtWheel(const _QM_SETTINGS& settings, const RoadLine& line, int side, bool cautious) {
  const int margin_px = cautious ? 0 : 60;
  const int64_t outwards_px =
      side * (int64_t{line.ptNearImg.x} - QmGetWheelsSrcPos(side, settings));
  return line.fLineAge > (cautious ? 8.0f : 0.0f) && outwards_px < margin_px;
}

/// A drift toward a line counts once the vehicle is nearer that line than the middle third.
bool IsOnSideOf(QmDriveStatus drift, LineGaps gaps) {
  return drift == QM_DRIFTING_RIGHT ? 2 * gaps.right <= gaps.left : 2 * gaps.left <= gaps.right;
}

QmDriveStatus DriftStatus(LineGaps gaps, float speed_to_right_mps) {
  constexpr float kDriftingFromMps = 0.05f;
  if (speed_to_right_mps >= kDriftingFromMps && IsOnSideOf(QM_DRIFTING_RIGHT, gaps)) {
    return QM_DRIFTING_RIGHT;
  }
  if (speed_to_right_mps <= -kDriftingFromMps && IsOnSideOf(QM_DRIFTING_LEFT, gaps)) {
    return QM_DRIFTING_LEFT;
  }
  return QM_DRIVING_NORMALLY;
}

bool IsDrift(QmDriveStatus status) {
  return status == QM_DRIFTING_LEFT || status == QM_DRIFTING_RIGHT;
}

QmDriveStatus DriftOf(QmDriveStatus touch) {
  return touch == QM_TOUCHING_LEFT ? QM_DRIFTING_LEFT : QM_DRIFTING_RIGHT;
}

}  // namespace

bool set_touch_lane_pos(float position_m) {
  constexpr double kReachM = 0.4001;
  const float threshold_m = position_m > -kReachM && position_m <= kReachM ? position_m : 0;
  g_f_touch_lane_threshold = threshold_m;
  return IsCautious(threshold_m);
}

LineGaps GapsToLines(const _QM_SETTINGS& settings, const __QM_ROAD_INFO& road) {
  const bool has_left = Has(road, kMainLeft), has_right = Has(road, kMainRight);
  if (!has_left && !has_right) return {0, 0};
  // The road record measures from the vehicle's centre line, wherever the camera sits.
  const float half_width_m =
      0.5f * (Frame::Metres(settings.m_nCarLeft) + Frame::Metres(settings.m_nCarRight));
  return {(has_left ? road.fLeftDist : kAssumedLaneWidthM - road.fRightDist) - half_width_m,
          (has_right ? road.fRightDist : kAssumedLaneWidthM - road.fLeftDist) - half_width_m};
}

int QmGetWheelsSrcPos(int side, const _QM_SETTINGS& settings) {
  if (side != -1 && side != 1) return 0;
  // A line's near point lies on the bottom row too; columns at different distances do not compare.
  const float distance_m = BottomRowDistance(settings);
  const float lateral_m =
      side < 0 ? -Frame::Metres(settings.m_nCarLeft) : Frame::Metres(settings.m_nCarRight);
  return SaturateCast(static_cast<float>(settings.ptVanishing.x) +
                      lateral_m * settings.pfCameParam[0] / (2 * distance_m));
}

QmDriveStatus QmGetLeftAndRightLaneStatus(const _QM_SETTINGS& settings,
                                          const __QM_ROAD_INFO& road) {
  const float threshold_m = g_f_touch_lane_threshold;
  const bool cautious = IsCautious(threshold_m);
  const LineGaps gaps = GapsToLines(settings, road);
  // A line that has just been lost is judged by where it was last seen.
  const bool at_left = IsAtWheel(settings, road.line[kMainLeft], -1, cautious);
  const bool at_right = IsAtWheel(settings, road.line[kMainRight], 1, cautious);

  const auto touches = [threshold_m](float gap_m) {
    return threshold_m - kTouchBandM < gap_m && gap_m < threshold_m;
  };
  if (at_left && touches(gaps.left)) return QM_TOUCHING_LEFT;
  if (at_right && touches(gaps.right)) return QM_TOUCHING_RIGHT;

  const auto is_over = [threshold_m](float gap_m, float other_gap_m) {
    return other_gap_m > 0 && gap_m + std::fabs(threshold_m) + 0.1f < 0;
  };
  if (at_left && is_over(gaps.left, gaps.right)) return QM_OVER_LEFT;
  if (at_right && is_over(gaps.right, gaps.left)) return QM_OVER_RIGHT;
  return DriftStatus(gaps, road.fLaneVelocity);
}

void QmShowVeHilceStatus(QmDriveStatus status) {
  constexpr struct {
    QmDriveStatus status;
    const char* text;
  } kTexts[] = {
      {QM_DRIVING_NORMALLY, "\xD5\xFD\xB3\xA3\xD0\xD0\xCA\xBB"},  // 正常行驶
      {QM_DRIFTING_LEFT, "\xCD\xF9\xD7\xF3\xCF\xDF\xBF\xBF"},     // 往左线靠
      {QM_TOUCHING_LEFT, "\xB4\xA5\xC5\xF6\xD7\xF3\xCF\xDF"},     // 触碰左线
      {QM_OVER_LEFT, "\xC6\xEF\xD7\xF3\xCF\xDF"},                 // 骑左线
      {QM_TOUCHING_RIGHT, "\xB4\xA5\xC5\xF6\xD3\xD2\xCF\xDF"},    // 触碰右线
      {QM_DRIFTING_RIGHT, "\xCD\xF9\xD3\xD2\xCF\xDF\xBF\xBF"},    // 往右线靠
      {QM_OVER_RIGHT, "\xC6\xEF\xD3\xD2\xCF\xDF"},                // 骑右线
  };
  for (const auto& entry : kTexts) {
    if (entry.status == status) QM_PRINT("%s\n", entry.text);
  }
}

uint32_t DepartureDetector::QmMainProcessLDWFunction(const _QM_SETTINGS& settings,
                                                     const __QM_ROAD_INFO& road, int64_t time_ms) {
  const QmDriveStatus status = QmGetVehicleStatus(settings, road, time_ms);
  PushRecent(g_VehicleStatusBuffer, g_nCountersStatus, status);
  const QmDriveStatus touch = TouchConfirmedBy(status);
  if (touch == QM_DRIVING_NORMALLY || !QmConfirmSingleContinue(touch)) return 0;
  return touch == QM_TOUCHING_LEFT ? kWarnLdwLeft : kWarnLdwRight;
}

QmDriveStatus DepartureDetector::TouchConfirmedBy(QmDriveStatus status) const {
  if (status == QM_TOUCHING_LEFT || status == QM_TOUCHING_RIGHT) return status;
  const QmDriveStatus touch = status == QM_OVER_LEFT    ? QM_TOUCHING_LEFT
                              : status == QM_OVER_RIGHT ? QM_TOUCHING_RIGHT
                                                        : QM_DRIVING_NORMALLY;
  // Only the cautious mode waits for a second touch; the other has warned at the first.
  const bool after_touch =
      g_nCountersStatus >= 2 && g_VehicleStatusBuffer[g_nCountersStatus - 2] == touch;
  return after_touch && IsCautious(g_f_touch_lane_threshold) ? touch : QM_DRIVING_NORMALLY;
}

bool DepartureDetector::QmJudgeCrossRoad() const {
  const auto came_near = [](const NearLineHistory& history) {
    return history.count == NearLineHistory::kLength &&
           std::count(history.near, history.near + history.count, true) > 0;
  };
  return came_near(g_LeftBuffer) && came_near(g_RightBuffer);
}

QmDriveStatus DepartureDetector::QmGetVehicleStatus(const _QM_SETTINGS& settings,
                                                    const __QM_ROAD_INFO& road, int64_t time_ms) {
  QmUpdateCrossRoad(settings, road);
  const bool has_line = Has(road, kMainLeft) || Has(road, kMainRight);
  const LineGaps gaps = GapsToLines(settings, road);
  FollowGaps(has_line, gaps);
  QmDriveStatus status =
      has_line ? QmGetLeftAndRightLaneStatus(settings, road) : QM_DRIVING_NORMALLY;
  if (status == QM_DRIVING_NORMALLY) status = ClosingDrift(gaps);
  const bool unmeasured = has_line && road.fLaneVelocity == 0;
  if (IsDrift(status)) {
    drift_measured_ms_ = time_ms;
    return status;
  }
  return status == QM_DRIVING_NORMALLY && unmeasured ? HeldDrift(settings, road, time_ms) : status;
}

QmDriveStatus DepartureDetector::HeldDrift(const _QM_SETTINGS& settings, const __QM_ROAD_INFO& road,
                                           int64_t time_ms) const {
  // A clock that has gone back has begun a new run, which no old drift belongs to.
  if (!drift_measured_ms_ || time_ms < *drift_measured_ms_ ||
      time_ms - *drift_measured_ms_ >= kDriftHeldMs) {
    return QM_DRIVING_NORMALLY;
  }
  // The drift the vehicle was last in, passing over its first touches of that drift's line.
  int last = g_nCountersStatus - 1;
  const QmDriveStatus touch = last >= 0 ? g_VehicleStatusBuffer[last] : QM_DRIVING_NORMALLY;
  if (touch == QM_TOUCHING_LEFT || touch == QM_TOUCHING_RIGHT) {
    while (last >= 0 && g_VehicleStatusBuffer[last] == touch) --last;
    if (last < 0 || g_VehicleStatusBuffer[last] != DriftOf(touch)) return QM_DRIVING_NORMALLY;
  }
  const QmDriveStatus drift = last >= 0 ? g_VehicleStatusBuffer[last] : QM_DRIVING_NORMALLY;
  return IsDrift(drift) && IsOnSideOf(drift, GapsToLines(settings, road)) ? drift
                                                                          : QM_DRIVING_NORMALLY;
}

void DepartureDetector::FollowGaps(bool has_line, LineGaps gaps) {
  if (!has_line) {
    last_gaps_.reset();
    closing_left_frames_ = closing_right_frames_ = 0;
    return;
  }
  const auto follow = [](bool closing, int& frames) {
    frames = closing ? std::min(frames + 1, kClosingFrames) : 0;
  };
  follow(last_gaps_ && gaps.left < last_gaps_->left, closing_left_frames_);
  follow(last_gaps_ && gaps.right < last_gaps_->right, closing_right_frames_);
  last_gaps_ = gaps;
}

QmDriveStatus DepartureDetector::ClosingDrift(LineGaps gaps) const {
  if (closing_right_frames_ >= kClosingFrames && IsOnSideOf(QM_DRIFTING_RIGHT, gaps)) {
    return QM_DRIFTING_RIGHT;
  }
  if (closing_left_frames_ >= kClosingFrames && IsOnSideOf(QM_DRIFTING_LEFT, gaps)) {
    return QM_DRIFTING_LEFT;
  }
  return QM_DRIVING_NORMALLY;
}

void DepartureDetector::QmUpdateCrossRoad(const _QM_SETTINGS& settings,
                                          const __QM_ROAD_INFO& road) {
  const float near_mm = 1000 * (BottomRowDistance(settings) + 1.5f);
  const auto update = [&](LaneSlot slot, NearLineHistory& history) {
    const bool near = static_cast<float>(road.line[slot].nNearDist) <= near_mm;
    PushRecent(history.near, history.count, near);
    if (!Has(road, slot)) history.count = 0;
  };
  update(kMainLeft, g_LeftBuffer);
  update(kMainRight, g_RightBuffer);
}

bool DepartureDetector::QmConfirmSingleContinue(QmDriveStatus touch) const {
  const QmDriveStatus drift = DriftOf(touch);
  const QmDriveStatus* history = g_VehicleStatusBuffer;
  int earlier = g_nCountersStatus - 2;
  // The cautious mode wants two touching frames after a drift. On the way back to normal driving
  // it passes over earlier touches too: a side that reaches the line touches it on and off at
  // first.
  const bool cautious = IsCautious(g_f_touch_lane_threshold);
  if (cautious) {
    if (earlier < 1 || history[earlier] != touch || history[earlier - 1] != drift) return false;
    --earlier;
  }
  const auto on_the_way = [&](QmDriveStatus status) {
    return status == drift || (cautious && status == touch);
  };
  while (earlier >= 0 && on_the_way(history[earlier])) --earlier;
  return earlier >= 0 && history[earlier] == QM_DRIVING_NORMALLY;
}

}  // namespace qm::forward
