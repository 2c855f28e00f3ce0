#include "src/forward/selection/lane_position.h"

#include <algorithm>
#include <cmath>

#include "src/forward/ego/ego_state.h"
#include "src/forward/ranging/real_size.h"
#include "src/forward/road/lane_view.h"

namespace qm::forward {
namespace {

// An object this near a line may be on either side of it.
constexpr float kLineMarginM = 0.4f;

/// The lines on one side of the own lane. Multiplied by `sign`, that side's offsets are positive.
struct Side {
  int sign;
  LaneSlot own_line;
  LaneSlot outer_line;
};

constexpr Side kLeft = {-1, kMainLeft, kOuterLeft};
constexpr Side kRight = {1, kMainRight, kOuterRight};

/// One group against the frame's lines.
class Placement {
 public:
  Placement(const Frame& frame, const _AD_GROUP& group)
      : frame_(frame),
        group_(group),
        lanes_(frame),
        width_m_(group.fWidth > 0.01f ? group.fWidth : SizeOfClass(group.nClass).default_width_m) {}

  [[nodiscard]] int Position() const {
    if (!lanes_.HasAnyOwnLine()) return kUnknown;
    if (!lanes_.HasBothOwnLines()) return BesideOnlyLine(lanes_.Has(kMainLeft) ? kLeft : kRight);
    if (lanes_.At(kMainLeft, group_.fDistance) >= lanes_.At(kMainRight, group_.fDistance)) {
      return kUnknown;
    }
    const float hysteresis_m = std::min(width_m_, 2.0f) * (WasInOwnLane() ? 0.15f : -0.2f);
    for (const Side& side : {kLeft, kRight}) {
      if (Beyond(side, side.own_line) > hysteresis_m) return OutsideOwnLane(side);
    }
    return InsideOwnLane();
  }

 private:
  [[nodiscard]] bool WasInOwnLane() const { return group_.nLanePos == kOwnLane; }

  /// How far the group's middle lies outside a line, m.
  [[nodiscard]] float Beyond(const Side& side, LaneSlot line) const {
    return static_cast<float>(side.sign) * (group_.fLateral - lanes_.At(line, group_.fDistance));
  }

  /// With one line only the lanes beyond it can be told apart.
  [[nodiscard]] int BesideOnlyLine(const Side& side) const {
    const float beyond = Beyond(side, side.own_line);
    if (std::fabs(lanes_.At(side.own_line, 0)) > 3 || !(beyond > 0)) return kUnknown;
    const bool has_outer = lanes_.Has(side.outer_line);
    const float beyond_outer = Beyond(side, side.outer_line);
    if (beyond > kLineMarginM) {
      return has_outer && beyond_outer < 0.5f * width_m_ ? side.sign : 2 * side.sign;
    }
    if (has_outer && beyond_outer < -kLineMarginM) return side.sign;
    const int previous = group_.nLanePos;
    const bool contradicted = side.sign > 0 ? previous < 0 : previous == kFarRightLane;
    return contradicted ? kOwnLane : previous;
  }

  /// Where the group meets the road on one side: `share` of a matched tail's width out from its
  /// middle (a heavy vehicle is judged by the middle itself), else the box's corner.
  [[nodiscard]] _QM_FLOAT_POINT Foot(const Side& side, float share) const {
    const bool by_tail = frame_.TailMatched(group_);
    const Box& box = by_tail ? group_.stTailRect : group_.stRect;
    if (!by_tail) {
      share = 0.5f;
    } else if (IsHeavyClass(group_.nClass)) {
      share = 0;
    }
    return {CenterX(box) + static_cast<float>(side.sign) * share * box.width, Bottom(box)};
  }

  /// The image has the last word, since it does not depend on the estimated distance.
  [[nodiscard]] int OutsideOwnLane(const Side& side) const {
    const bool past_next_lane = Beyond(side, side.outer_line) >= -kLineMarginM;
    if (past_next_lane && lanes_.Has(side.outer_line)) return 2 * side.sign;
    if (lanes_.qm_lane_src_pos(side.own_line, Foot(side, 0.3f)) == -side.sign) return kOwnLane;
    return past_next_lane ? 2 * side.sign : side.sign;
  }

  [[nodiscard]] int InsideOwnLane() const {
    const float share = !WasInOwnLane() && group_.fDistance >= 30 ? 0.3f : 0.1f;
    for (const Side& side : {kRight, kLeft}) {
      _QM_FLOAT_POINT foot = Foot(side, share);
      if (group_.nClass == kPedestrian) foot.x = CenterX(group_.stRect);
      if (lanes_.qm_lane_src_pos(side.own_line, foot) != side.sign) continue;
      const bool heading_inwards =
          frame_.EgoSpeed() < 1e-5f && static_cast<float>(side.sign) * group_.fLateralSpeed < -0.1f;
      return heading_inwards && WasInOwnLane() ? kOwnLane : side.sign;
    }
    return kOwnLane;
  }

  const Frame& frame_;
  const _AD_GROUP& group_;
  LaneView lanes_;
  float width_m_;
};

/// Counts a frame of movement in `direction`; a count the other way is first cancelled.
int CountMovement(const _AD_GROUP& group, int direction) {
  if (group.nLaneChange * direction < 0) return 0;
  const bool moving = static_cast<float>(direction) * group.fLateralSpeed > 0;
  return group.nLaneChange + (moving ? direction : 0);
}

/// How far the group's middle lies outside a line taken as straight, m.
float BeyondTangent(const Frame& frame, const _AD_GROUP& group, const Side& side) {
  return static_cast<float>(side.sign) *
         (group.fLateral - LaneView(frame).TangentAt(side.own_line, group.fDistance));
}

bool WasLineSeenTwice(const SelfStatus& ego, const Side& side) {
  return side.sign < 0
             ? ego.fLeftLineDist != kNoLineDistM && ego.fLeftLineHist[0] != kNoLineDistM
             : ego.fRightLineDist != kNoLineDistM && ego.fRightLineHist[0] != kNoLineDistM;
}

}  // namespace

int GetLanePosId(const Frame& frame, const _AD_GROUP& group) {
  if (frame.ego.nWorkMode == kPedestrianWorkMode && group.IsPerson() &&
      group.fLateral > std::max(-8.0f, -0.05f * group.fDistance) &&
      group.fLateral < frame.CarRightM() + 1) {
    return kOwnLane;
  }
  return Placement(frame, group).Position();
}

int judge_lane_status(const Frame& frame, const _AD_GROUP& group) {
  if (group.nHistNum <= 3 || std::abs(group.nLanePos) > kFarRightLane) return 0;
  const float half_width_m = 0.5f * get_group_width(group);
  if (group.nLanePos == kOwnLane) {
    for (const Side& side : {kLeft, kRight}) {
      if (BeyondTangent(frame, group, side) > -half_width_m) return CountMovement(group, side.sign);
    }
    return group.nLaneChange;
  }

  const Side& side = group.nLanePos < 0 ? kLeft : kRight;
  const int inwards = -side.sign;
  if (!WasLineSeenTwice(frame.ego, side)) return 0;
  if (BeyondTangent(frame, group, side) < half_width_m) return CountMovement(group, inwards);
  return group.nLaneChange - (group.nLaneChange * inwards > 0 ? inwards : 0);
}

int set_lane_info(const _AD_GROUP& group) {
  constexpr int kConvincingFrames = 2;
  const int position = group.nLanePos;
  if (position == kUnknown) return kUnknown;
  if (position == kOwnLane) {
    return std::abs(group.nLaneChange) >= kConvincingFrames ? kLeavingOwnLane : kOwnLane;
  }
  const int inward_frames = position < 0 ? group.nLaneChange : -group.nLaneChange;
  return inward_frames >= kConvincingFrames ? kEnteringOwnLane : position;
}

}  // namespace qm::forward
