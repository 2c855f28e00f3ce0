// The tracked lane lines: what the detector carries from frame to frame.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "src/common/road_info.h"
#include "src/common/settings.h"
#include "src/common/tracking_step.h"
#include "src/lane/point_group.h"

namespace qm::lane {

/// The time that `steps` analysed frames span at the tuned pace, ms: the detector's waits are
/// given in such steps and run in the channel's time.
[[nodiscard]] constexpr int64_t StepsMs(int steps) {
  return static_cast<int64_t>(steps * static_cast<double>(kTrackingStepS) * 1000 + 0.5);
}

/// What every stage needs to know about the frame in hand.
struct Frame {
  _QM_SETTINGS settings{};
  /// The channel's number of the frame, by which lines are timed. It may wrap.
  uint32_t count = 0;
  int64_t time_ms = 0;
  /// The channel's time since the frame analysed before, s: what this update of the lines spans.
  double step_s = kTrackingStepS;
  float speed_kmh = 0;
  float bottom_row_m = 0;  ///< From the vehicle's front to the nearest road in view.
  bool imu = false;
  bool main_lane = false;  ///< Only the near road is looked at.
  bool curved = false;

  /// The channel's time from `earlier_ms` to this frame, ms. A clock that has gone back has begun
  /// a new run, in which nothing timed before belongs: that counts as longer than any wait.
  [[nodiscard]] int64_t SinceMs(int64_t earlier_ms) const {
    return time_ms >= earlier_ms ? time_ms - earlier_ms : std::numeric_limits<int64_t>::max();
  }
  /// True when more than `wait_ms` has passed since `earlier_ms`. What the frame analysed just
  /// before this one showed is not past a wait of a slow camera's (a wait shorter than its step
  /// would drop all that is carried from frame to frame), unless it is older than the longest
  /// step bridged: then frames stopped coming, and it is no longer the road in view.
  [[nodiscard]] bool Outwaited(int64_t earlier_ms, int64_t wait_ms) const {
    const double bridged_s = std::min(step_s, static_cast<double>(kLongestBridgedStepS));
    const auto bridged_ms = static_cast<int64_t>(bridged_s * 1000 + 0.5);
    return SinceMs(earlier_ms) > std::max(wait_ms, bridged_ms);
  }
};

/// A run of marking pixels in a plane row, and the column through which it was found.
struct MarkingRun {
  int16_t start = 0;
  int16_t end = 0;
  int16_t column = 0;
  int16_t length = 0;
};

/// One entry per frame, newest last.
struct LineHistory {
  BoundedList<bool, 255> ends_in_view;  ///< A dash ends in view; a solid line runs out of it.
  BoundedList<bool, 30> colour_class;
  BoundedList<MarkingRun, 255> runs;
  BoundedList<bool, 30> left_edge_varies;
  int64_t edge_ms = 0;  ///< When `left_edge_varies` got its last entry, in the channel's time.
};

struct _QM_SECOND_LANE_LINE {
  static constexpr int kMaxAge = 16;

  int32_t nId = kLineAbsent;
  LaneState nState = LaneState::kNone;
  int32_t nAge = 0;     ///< Updates so far.
  uint32_t nTime = 0;   ///< The frame count of the last one.
  int64_t seen_ms = 0;  ///< The channel's time of the last one.
  /// The time to which the offset's filter was last brought: the last update, or a frame in which
  /// the other line carried this one on.
  int64_t moved_ms = 0;
  double sighted_c0 = 0;  ///< mm: where its paint lay at the last update, before filtering.

  LaneCurve dCoef{};          ///< Predicted to this frame, or filtered once it is updated.
  Polynomial<3> fCoefCopy{};  ///< The quadratic part as of the last update.
  CurveFilters kf{};

  // What was seen of the line in this frame; nothing when it is only carried on.
  PointList ptWorld;
  PointList ptImg;
  GroundExtent extent{0, 0, 0, 0};
  Shape cShape = Shape::kPlain;
  int32_t nGroupId = kNoGroup;

  bool nCurb = false;
  bool nCurbOut = false;  ///< It is a curb, or has one beside it.
  LineType nType = LineType::kSolid;
  float fScore = 0;
  LineHistory history;

  // As last written to the road record.
  _QM_POINT ptFarImg{};
  _QM_POINT ptNearImg{};
  int32_t nNearDist = 0;

  [[nodiscard]] bool present() const { return nState != LaneState::kNone; }
  [[nodiscard]] double c0() const { return dCoef[0]; }
  [[nodiscard]] double filtered_c0() const { return kf[0].x[0]; }
};
using LaneLine = _QM_SECOND_LANE_LINE;
using LaneLines = std::array<LaneLine, kLaneSlots>;

/// Which main line last crossed the camera's axis.
enum class OrderState : uint8_t { kNone, kLeftCrossed, kRightCrossed };

/// The ground points of the candidates for lines in the frame analysed last, mm, and that frame's
/// time in the channel's clock: over short dashes each frame can show paint where the one before
/// showed a gap, and only the two frames together show a line.
struct EarlierCandidates {
  using Points = BoundedList<_QM_POINT, 2048>;
  Points points;
  /// Of the candidates that were long enough alone.
  Points long_alone;
  int64_t time_ms = 0;
};

struct RoadState {
  LaneLines line;
  EarlierCandidates earlier;

  int32_t nPairFrames = 0;  ///< Consecutive frames with both main lines, at most 63.
  int32_t nLaneWidth = 0;   ///< mm
  int64_t pair_ms = 0;      ///< The channel's time when they last made a plausible lane.

  // The curve that the main lines share.
  CurveFilters kfRoad{};  ///< c1 to c3; there is no common c0.
  float fRoadC1 = 0;      ///< Unfiltered.
  float fRoadC2 = 0;
  float fRoadC3 = 0;
  BoundedList<float, 15> fCurveHistory;  ///< c2 in 1/m.

  OrderState cOrderState = OrderState::kNone;
  int32_t cVeloCounter = 0;   ///< Consecutive frames that show both main lines moving alike.
  double split_s = 0;         ///< How long a marking has been dividing the lane.
  int64_t split_seen_ms = 0;  ///< When it was last seen doing so, in the channel's time.
  int32_t nWheelLeftCol = 0;  ///< The vehicle's sides on the working image's bottom row.
  int32_t nWheelRightCol = 0;

  [[nodiscard]] const LaneLine& left() const { return line[kMainLeft]; }
  [[nodiscard]] const LaneLine& right() const { return line[kMainRight]; }
  [[nodiscard]] bool has_pair() const { return left().present() && right().present(); }
  [[nodiscard]] double pair_width_mm() const { return right().c0() - left().c0(); }
};

/// One half of the road. Whatever treats left and right alike is written once, for a `Side`.
struct Side {
  int sign;  ///< Of x on this side.
  LaneSlot main;
  LaneSlot outer;
};
inline constexpr Side kLeft{-1, kMainLeft, kOuterLeft};
inline constexpr Side kRight{+1, kMainRight, kOuterRight};

[[nodiscard]] constexpr LaneState StateOf(LaneSlot slot) {
  constexpr LaneState kStates[] = {LaneState::kOuterLeft, LaneState::kMainLeft,
                                   LaneState::kMainRight, LaneState::kOuterRight};
  return kStates[slot];
}

/// The groups chosen for the four slots in this frame; null where there is none.
using ChosenGroups = std::array<PointGroup*, kLaneSlots>;

/// Makes a line absent and forgets its past.
void SecondInitLane(LaneLine& line);

/// Forgets the lines, the lane that they made and the points of the groups, so that the next frame
/// is taken like the first.
void qmSecondInitRoad(RoadState& road, GroupTable& groups);

/// Gives a line the points and the looks of a group, but not its curve.
void TakeSighting(const PointGroup& group, LaneLine& line);

/// Copies `line` into a slot, in the role that belongs to it.
void PlaceLine(const LaneLine& line, LaneSlot slot, RoadState& road);

/// True when most of the last 15 frames saw a bend tighter than 1 km.
[[nodiscard]] bool QmGetArcCircularFlag(const RoadState& road);

}  // namespace qm::lane
