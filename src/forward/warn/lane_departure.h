#pragma once

#include <cstdint>
#include <optional>

#include "adas/forward_helpers.h"
#include "src/common/road_info.h"
#include "src/common/settings.h"

/// Where the vehicle is between its lane lines, and whether it has just touched one of them.
/// Forward worker thread only, except for the touch position, which any thread may set.
namespace qm::forward {

using ::QmDriveStatus;

/// Sets how near its side may come to a line before the vehicle touches it: metres, negative for
/// beyond the line. A value outside +-0.4 means 0. Above 0.1 the first touching frame counts;
/// otherwise, which is what the result tells, it takes two and a line that is well established.
bool set_touch_lane_pos(float position_m);
inline void qmLDW_with_set_pos(float position_m) { set_touch_lane_pos(position_m); }

/// From the vehicle's sides to the lines, m; negative once a side is past its line.
struct LineGaps {
  float left;
  float right;
};

/// A missing line is assumed a lane's width from the other; without either, both gaps are 0.
/// The road record measures the lines from the vehicle's centre line, wherever the camera sits,
/// so both gaps take away half the vehicle's width, (m_nCarLeft + m_nCarRight) / 2, and not the
/// camera's distance to that side. With the camera 500 mm from the left side and 1,300 mm from
/// the right, and both lines 1.75 m out, both gaps are 0.850 m; taking 0.5 m from the left and
/// 1.3 m from the right would give 1.25 m and 0.45 m, as for lines measured from the camera.
LineGaps GapsToLines(const _QM_SETTINGS& settings, const __QM_ROAD_INFO& road);

/// The image column of the vehicle's left (-1) or right (1) side in the bottom row; else 0.
int QmGetWheelsSrcPos(int side, const _QM_SETTINGS& settings);

/// The status of one frame that has a line of the own lane, from that frame alone.
QmDriveStatus QmGetLeftAndRightLaneStatus(const _QM_SETTINGS& settings, const __QM_ROAD_INFO& road);

/// Prints the status in words, in the GBK code page.
void QmShowVeHilceStatus(QmDriveStatus status);

/// Follows the status over frames. A touch counts only when the vehicle has drifted into it from
/// normal driving, not when a line jumps or the vehicle comes back from the next lane.
///
/// Where a touch must last two frames, a frame over the line right after the first touch stands
/// for the second: a fast drift over short dashes can pass the touching band in one frame when the
/// lane fit has stood still in a gap, and the crossing would otherwise never be confirmed.
///
/// A sideways speed of exactly 0 is one the lane detector could not measure (over dashes it often
/// cannot), not one that says the drift has stopped: such a frame keeps the drift it follows while
/// the vehicle is still on that drift's side of the lane, for less than `kDriftHeldMs` of the
/// channel's time after the speed last showed the drift, whatever the frame rate. So a slow drift
/// is not lost just before the side reaches the line, and a touch long after the vehicle stopped
/// drifting does not ride on an old drift.
///
/// A gap to a line that has fallen in each of the last `kClosingFrames` frames is a drift toward
/// that line whatever the sideways speed reads: over dashes the speed can read 0, or lag, through
/// a whole fast drift, while the gaps show it frame by frame.
class DepartureDetector {
 public:
  static constexpr int kStatusHistory = 320;
  /// 2.88 s, 24 analysed steps of 0.12 s. Motorway lines dashed 6 m in 18 m leave the longest
  /// gaps of common markings; over them, drifting at 0.1 m/s from 55 to 130 km/h, the speed goes
  /// unmeasured for up to 2.6 s just before the side reaches the line (1.6 s over 6 m in 15 m).
  static constexpr int64_t kDriftHeldMs = 2880;
  /// Two falls in a row: a lane fit that stands still between two dashes breaks a run of one.
  static constexpr int kClosingFrames = 2;

  /// Takes one frame in, of `time_ms` in the channel's clock. Returns `kWarnLdwLeft` or
  /// `kWarnLdwRight` in the one frame in which a touch is confirmed, else 0.
  uint32_t QmMainProcessLDWFunction(const _QM_SETTINGS& settings, const __QM_ROAD_INFO& road,
                                    int64_t time_ms);

  /// True when both lines have been present for 16 frames, and each has come near in that time.
  [[nodiscard]] bool QmJudgeCrossRoad() const;

  /// The statuses so far, oldest first.
  [[nodiscard]] int QmGetStatusCouners() const { return g_nCountersStatus; }
  [[nodiscard]] const QmDriveStatus* QmGetVehicleStatusBuffer() const {
    return g_VehicleStatusBuffer;
  }

 private:
  /// Whether a line has reached down to the image's bottom, for each frame since it appeared.
  struct NearLineHistory {
    static constexpr int kLength = 16;
    bool near[kLength] = {};
    int count = 0;
  };

  QmDriveStatus QmGetVehicleStatus(const _QM_SETTINGS& settings, const __QM_ROAD_INFO& road,
                                   int64_t time_ms);
  void QmUpdateCrossRoad(const _QM_SETTINGS& settings, const __QM_ROAD_INFO& road);
  [[nodiscard]] QmDriveStatus HeldDrift(const _QM_SETTINGS& settings, const __QM_ROAD_INFO& road,
                                        int64_t time_ms) const;
  void FollowGaps(bool has_line, LineGaps gaps);
  /// The drift toward a line whose gap has been closing, or normal driving.
  [[nodiscard]] QmDriveStatus ClosingDrift(LineGaps gaps) const;
  /// The touch that this frame's status may confirm, or normal driving.
  [[nodiscard]] QmDriveStatus TouchConfirmedBy(QmDriveStatus status) const;
  [[nodiscard]] bool QmConfirmSingleContinue(QmDriveStatus touch) const;

  QmDriveStatus g_VehicleStatusBuffer[kStatusHistory] = {};
  int g_nCountersStatus = 0;
  /// When the speed last showed a drift, in the channel's time.
  std::optional<int64_t> drift_measured_ms_;
  /// The last frame's gaps, and for how many frames in a row each has fallen.
  std::optional<LineGaps> last_gaps_;
  int closing_left_frames_ = 0;
  int closing_right_frames_ = 0;
  NearLineHistory g_LeftBuffer, g_RightBuffer;
};

}  // namespace qm::forward
