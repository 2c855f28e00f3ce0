/*
 * Turns the tracked groups, signs and crosswalks into output records and writes a line of
 * diagnostic text. GroupRecord builds the common record for a group; ExternalRecord starts from it
 * and replaces the fields that another sensor needs in a different form. Building the main list
 * also changes state: it sets each group's time-to-collision status and output flag, and marks
 * signs as reported. The status must be set before the records, which copy it. The external list
 * is ordered by nOrder, so that ranking must already be in place.
 */
#include "src/forward/output/object_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

#include "src/common/geometry.h"
#include "src/common/numeric_cast.h"
#include "src/forward/forward_tracking.h"
#include "src/forward/matching/gap_carry.h"
#include "src/forward/output/output_condition.h"
#include "src/forward/output/ttc_status.h"
#include "src/forward/ranging/real_size.h"
#include "src/forward/ranging/series.h"
#include "src/forward/selection/lane_position.h"
#include "src/numeric/print.h"

namespace qm::forward {
namespace {

// The writers below do not check their index against the array's size. This keeps room for every
// group, every sign and one crosswalk.
static_assert(kMaxOutputObjects == kMaxGroups + kMaxSignGroups + 1);

constexpr int32_t kStateDetected = 4;
constexpr int32_t kStateCarriedOn = 3;

void SetBox(_AD_OBJECT_DETECT& object, float left, float top, float right, float bottom) {
  object.nLeft = SaturateCast<int16_t>(left);
  object.nTop = SaturateCast<int16_t>(top);
  object.nRight = SaturateCast<int16_t>(right);
  object.nBottom = SaturateCast<int16_t>(bottom);
}

_AD_OBJECT_DETECT NewRecord(int type, int object_class, int32_t id, const Box& box) {
  _AD_OBJECT_DETECT object{};
  object.nType = static_cast<int16_t>(type);
  object.nClass = static_cast<int16_t>(object_class);
  object.nId = id;
  SetBox(object, box.x, box.y, Right(box), Bottom(box));
  return object;
}

/// A young, hidden or standing object's speed is not to be relied on.
bool IsUnstable(const Frame& frame, const _AD_GROUP& group) {
  // Above 10 m/s a count of two standing frames is enough to doubt the speed; at lower speeds it
  // takes eleven.
  return group.nHistNum < 15 || group.nStaticNum > (frame.EgoSpeed() > 10 ? 1 : 10) ||
         (group.nFlags & (kOccluded | kStatic)) != 0;
}

_AD_OBJECT_DETECT GroupRecord(const Frame& frame, const _AD_GROUP& group, float latency_s,
                              int side) {
  const Box& box = group.stRect;
  _AD_OBJECT_DETECT object = NewRecord(group.nTrackType, group.nClass, group.nId, box);
  // Replaces the box set by NewRecord with one clipped to the image, whose last column is Width()
  // - 1.
  SetBox(object, std::max(box.x, 0.0f), std::max(box.y, 0.0f),
         std::min(Right(box), frame.Width() - 1), std::min(Bottom(box), frame.Height() - 1));
  object.fScore = group.fScore;
  object.nState = frame.Matched(group) ? kStateDetected : kStateCarriedOn;
  object.nHistNum = group.nHistNum;
  object.bUnstable = IsUnstable(frame, group);

  // At 30 m with a velocity of -10 m/s, a latency of 0.1 s gives 29 m. The floor of 0.1 m also
  // keeps the division for the angle below from meeting zero.
  object.fDistance = std::max(group.fDistance + group.stDistKf.vel * latency_s, 0.1f);
  object.fLateral = group.fLateral - frame.CentreLineM();
  object.nAngle =
      SaturateCast<int16_t>(std::atan(object.fLateral / object.fDistance) / kRadiansPerDegree);
  object.fRelSpeed = group.fRelSpeed;
  object.fLateralSpeed = group.fLateralSpeed;
  object.fRelAccel = group.fRelAccel;
  object.nMotionState = group.nMotionState;
  object.fTtc = std::min(group.fTtc, kNoTtcS);
  if (IsOnProbation(group)) {
    // Until the frames since a gap confirm the history carried across it, the target is judged by
    // the slowest closing that they allow, and its time to collision is no shorter than that gives.
    const float speed = SpeedToWarnOn(group).value_or(0);
    object.fRelSpeed = speed;
    // At 20 m with a speed of -5 m/s and fTimeComp 0.1 this gives 19.5 / 5 = 3.9 s, so a shorter
    // fTtc of 2.5 s is raised to 3.9. A missing or almost zero speed means no collision time and
    // avoids the division.
    const float time_s =
        speed < -0.001f ? -(group.fDistance + speed * frame.ego.fTimeComp) / speed : kNoTtcS;
    object.fTtc = std::min(std::max(object.fTtc, time_s), kNoTtcS);
  }
  object.nTtcStatus = static_cast<int8_t>(group.nTtcStatus);
  object.nFrontStart = group.bFrontStart;

  object.bMainTarget = group.bMainTarget;
  object.nSide = static_cast<int16_t>(side);
  object.nLaneInfo = set_lane_info(group);
  // A size that has not been measured is replaced by a default here; ExternalRecord puts the
  // measured value back, even when it is zero.
  object.fWidth = group.fWidth > 0 ? group.fWidth : GetDefaultWidth(group);
  object.fHeight = group.fHeight > 0.1f ? group.fHeight : GetDefaultHeight(group);
  object.fLength = get_group_length(group);
  return object;
}

int ReferenceSide(const __INNER_PARA& para, int slot) {
  // The indices are positions in bus.Groups(), not group ids. A slot that is both references
  // counts as left.
  if (slot == para.nLeftRefIndex) return kLeftLane;
  return slot == para.nRightRefIndex ? kRightLane : kUnknown;
}

_AD_OBJECT_DETECT MarkRecord(const _AD_MARK_GROUP& mark) {
  constexpr int kReachedBelowRow = 251;
  _AD_OBJECT_DETECT object = NewRecord(kMarkTrack, kCrosswalk, mark.nId, rect_i2f(mark.stRect));
  // A crosswalk whose lower edge has passed this row, or whose filtered position is practically
  // zero, is reported at distance 0.
  const bool ahead = mark.stKf.pos >= 1e-6f && object.nBottom <= kReachedBelowRow;
  object.fDistance = ahead ? mark.stKf.pos : 0;
  // For a crosswalk this field carries fValue, not a height.
  object.fHeight = mark.fValue;
  return object;
}

_AD_OBJ_EXT_INFO SpreadOf(const _AD_GROUP& group) {
  constexpr int kWindow = 7;
  // A younger group has fewer entries, so a group three frames old is judged on three values, read
  // from the newest back.
  const int count = std::min(group.nHistNum, kWindow);
  const auto spread = [&](const GroundVector* history, float GroundVector::*axis) {
    float values[kWindow];
    for (int i = 0; i < count; ++i) values[i] = history[group.nHistNum - 1 - i].*axis;
    return SaturateCast<uint8_t>(_std_array(count, values));
  };
  return {spread(group.stDispHist, &GroundVector::forward),
          spread(group.stDispHist, &GroundVector::lateral),
          spread(group.stScaleHist, &GroundVector::forward),
          spread(group.stScaleHist, &GroundVector::lateral)};
}

_AD_OBJECT_DETECT ExternalRecord(const Frame& frame, const _AD_GROUP& group, float scale,
                                 _QM_FLOAT_POINT offset_m) {
  // No latency is applied here, and the side only tells the main target, 0, from the rest, 1.
  _AD_OBJECT_DETECT object = GroupRecord(frame, group, 0, group.bMainTarget ? 0 : 1);
  const Box& box = group.stRect;
  // Not clipped to the image, unlike the main list; right and bottom are taken one pixel further
  // in.
  SetBox(object, box.x, box.y, Right(box) - 1, Bottom(box) - 1);
  object.bUnstable = group.nStaticNum > 10;
  // Unclamped, but for a vehicle carried across a gap the time that the warnings judge it by: no
  // list may give a shorter one.
  if (!IsOnProbation(group)) object.fTtc = group.fTtc;
  object.fWidth = group.fWidth;
  object.fHeight = group.fHeight;
  const auto skew = static_cast<float>(std::sin(frame.settings.fYawDeg * kRadiansPerDegree));
  // The yaw's share grows with distance: 1 degree at 50 m takes off about 0.87 m. The offset is
  // added in metres before scaling, so a distance of 50 with an offset of 2 and a scale of 10
  // becomes 520.
  object.fLateral = (group.fLateral - group.fDistance * skew + offset_m.x) * scale;
  object.fDistance = (group.fDistance + offset_m.y) * scale;
  return object;
}

}  // namespace

int qm_set_groupinfo_compensation(const Frame& frame, const __AD_DATA_BUS& bus,
                                  _AD_OBJECT_DETECT* objects, float latency_s) {
  constexpr int kSignConfirmedAbove = 8;
  const Span<_AD_GROUP> groups = bus.Groups();
  // Comes before any GroupRecord call, since the record copies nTtcStatus.
  for (_AD_GROUP& group : groups) group.nTtcStatus = judge_group_ttc_status(frame, group);
  log_ext_msg(frame, bus);

  int count = 0;
  if (const _AD_GROUP* target = FindMainTarget(bus)) {
    // The main target leads the list and is written whatever judge_output_condition says of it.
    objects[count++] = GroupRecord(frame, *target, latency_s, kOwnLane);
  }
  for (_AD_GROUP& group : groups) {
    // The judgement stands first so that bOutput is brought up to date for the main target too;
    // with the tests swapped it would be skipped.
    if (!judge_output_condition(frame, bus, group) || group.bMainTarget) continue;
    const int side = ReferenceSide(*bus.pInnerPara, groups.IndexOf(group));
    objects[count++] = GroupRecord(frame, group, latency_s, side);
  }
  for (_AD_TSR_GROUP& sign : bus.Signs()) {
    // Each sign is reported once, on being seen for the ninth time or later; nOutFrame then keeps
    // it out of later lists.
    if (sign.nSeenNum <= kSignConfirmedAbove || sign.nOutFrame != 0) continue;
    sign.nOutFrame = frame.index;
    objects[count++] = NewRecord(kSignTrack, sign.nCode, sign.nId, sign.stRect);
  }
  for (const _AD_MARK_GROUP& mark : bus.Marks()) objects[count++] = MarkRecord(mark);
  return count;
}

int qmSetMoreGroupInfo(__AD_DATA_BUS& bus, _AD_OBJECT_DETECT* objects, _AD_OBJ_EXT_INFO* spreads) {
  const int count = qmSetGroupInfo(&bus, objects);
  for (int i = 0; i < count; ++i) {
    spreads[i] = {};
    // Crosswalks are numbered apart from the groups.
    if (objects[i].nType == kMarkTrack) continue;
    for (const _AD_GROUP& group : bus.Groups()) {
      // A record whose id belongs to no group keeps its zero spread.
      if (group.nId == objects[i].nId) spreads[i] = SpreadOf(group);
    }
  }
  return count;
}

int qmExtSetGroupInfo(const Frame& frame, const __AD_DATA_BUS& bus, _AD_OBJECT_DETECT* objects,
                      int scale, _QM_FLOAT_POINT offset_m) {
  const Span<_AD_GROUP> groups = bus.Groups();
  int slots[kMaxGroups];
  std::iota(slots, slots + groups.size(), 0);
  std::sort(slots, slots + groups.size(), [&groups](int a, int b) {
    // Negating nOrder puts the highest first, and equal orders go by slot, which fixes the result
    // although std::sort is not stable. Orders 2, 3, 3 give slots 1, 2, 0.
    return std::pair(-groups[a].nOrder, a) < std::pair(-groups[b].nOrder, b);
  });
  for (int i = 0; i < groups.size(); ++i) {
    objects[i] = ExternalRecord(frame, groups[slots[i]], static_cast<float>(scale), offset_m);
  }
  return groups.size();
}

FocusRegion QmGetNextFrameMainObjPosition(const __AD_DATA_BUS& bus) {
  // Written for every group, so the mark of an earlier main target is cleared, also when there is
  // none now.
  for (_AD_GROUP& group : bus.Groups()) group.bNextFrameMain = group.bMainTarget;
  const _AD_GROUP* target = FindMainTarget(bus);
  if (target == nullptr) return kMiddleOfTheRoad;
  const Box& box = target->stRect;
  // Group boxes are in pixels half as fine as the camera's, so a left edge of 120 becomes 240.
  return {SaturateCast(2 * box.x), SaturateCast(2 * box.y), SaturateCast(2 * Right(box)),
          SaturateCast(2 * Bottom(box)), !target->IsPerson()};
}

void log_ext_msg(const Frame& frame, const __AD_DATA_BUS& bus) {
  constexpr size_t kItemSize = 260;
  SelfStatus& ego = *get_self_status();
  // The second text is appended to the first and each may take kItemSize, so the buffer must hold
  // both.
  static_assert(sizeof(ego.szExtMsg) >= 2 * kItemSize);
  detail::PrintTo(ego.szExtMsg, kItemSize, "%d %.1f %d cpt=%.1f vpt=ave[%.1f,%.1f],[%.1f,%.1f]",
                  static_cast<int>(frame.index), frame.speed_kmh, bus.pInnerPara->nGroupNum,
                  ego.fTimeComp, ego.fVpX, ego.fVpY, ego.fVpUsedX, ego.fVpUsedY);
  if (const _AD_GROUP* target = FindMainTarget(bus)) {
    detail::PrintTo(ego.szExtMsg + std::strlen(ego.szExtMsg), kItemSize,
                    "G:%d,%.5f %.5f %.3f %.3f ", target->nId, target->fRangeRateW,
                    target->fRangeRateH, target->fFlowDx, target->fFlowDy);
  }
}

// Returns a copy, which a later log_ext_msg does not change.
std::string qmGetExtMsg() { return get_self_status()->szExtMsg; }

}  // namespace qm::forward
