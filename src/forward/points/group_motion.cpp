/*
 * Predicts each group's box for the new frame from the motion of its tracked points. The own
 * vehicle's motion is turned into a column shift first; then outlying tracks are dropped,
 * displacement and scale are measured, and per-group Kalman filters smooth both. Histories are
 * extended last, so the earlier steps still find the preceding frame's entry at nHistNum - 1.
 */
#include "src/forward/points/group_motion.h"

#include <cmath>

#include "src/common/ground_plane.h"
#include "src/common/numeric_cast.h"
#include "src/forward/ego/ego_trajectory.h"
#include "src/forward/points/box_scale.h"
#include "src/forward/points/track_pool.h"

namespace qm::forward {
namespace {

// A frame without a usable measurement restarts both filters at 0, so an old displacement is not
// carried on and the predicted corner stays in place.
void FilterDisplacement(_AD_GROUP& group) {
  if (group.bScaleValid && group.nHistNum > 1 && group.HasFlow()) {
    group.fDx = Filter(group.stKfDx, group.fFlowDx);
    group.fDy = Filter(group.stKfDy, group.fFlowDy);
    return;
  }
  group.fDx = group.fDy = 0;
  StartFilter(group.stKfDx, 0, 0.01f);
  StartFilter(group.stKfDy, 0, 0.01f);
}

// Unlike the displacement, an invalid scale does not restart the filters but feeds them a neutral
// 1. fScale follows the geometric mean of both ratios, fScaleY the height ratio alone: ratios of
// 1.2 and 1 are limited to 1.08 and 1, so the first filter receives about 1.04.
void FilterScale(_AD_GROUP& group) {
  if (group.nHistNum < 2) {
    for (QmKalman2DState* filter : {&group.stKfScale, &group.stKfScaleY}) {
      StartFilter(*filter, 1, 1e-5f);
      filter->Q[0][0] = 0;
    }
  } else {
    const float across = group.bScaleValid ? Limit(group.fRangeRateW, 0.926f, 1.08f) : 1;
    const float down = group.bScaleValid ? Limit(group.fRangeRateH, 0.926f, 1.1f) : 1;
    Filter(group.stKfScale, std::sqrt(across * down));
    Filter(group.stKfScaleY, down);
  }
  group.fScale = group.stKfScale.x[0];
  group.fScaleY = group.stKfScaleY.x[0];
}

double CameraColumn(_QM_POINT road_mm) {
  _QM_POINT pixel;
  qmTransGround2Image({static_cast<float>(road_mm.x), static_cast<float>(road_mm.y)}, &pixel);
  return pixel.x;
}

void QmGetChangePositionFromYawRate(const Frame& frame, const __AD_DATA_BUS& bus) {
  for (_AD_GROUP& group : bus.Groups()) QmGetChangePositionFromLastFrame(frame, group);
}

}  // namespace

void UpdateGroupCenterTr(const Frame& frame, _AD_GROUP& group) {
  // Shrinking comes before the append below. The group must already hold an entry, since the new
  // centre continues from the last one.
  if (group.nHistNum > kHistoryDropAbove) shrink_group(group, kHistoryDrop);
  FilterDisplacement(group);
  FilterScale(group);
  const Box& box = group.stRect;
  group.stPredRect = {box.x + group.fDx, box.y + group.fDy, box.width * group.fScale,
                      box.height * group.fScaleY};
  const _QM_FLOAT_POINT centre = group.pCenterHist[group.nHistNum - 1];
  group.llTimeHist[group.nHistNum] = frame.time_ms;
  group.pCenterHist[group.nHistNum++] = {centre.x + group.fDx, centre.y + group.fDy};
}

// Moves the last ground position, in millimetres, along the own trajectory and compares the camera
// columns of both places. Halving mirrors the doubling in RoadPointAt: columns 700 and 680 give a
// shift of 10.
void QmGetChangePositionFromLastFrame(const Frame& frame, _AD_GROUP& group) {
  group.nEgoShiftX = 0;
  if (!frame.ego.bImuEffective || group.nHistNum == 1 ||
      DaxGetDistanceNumbers() != kTrajectoryLength) {
    return;
  }
  const GroundVector& last = group.stDispHist[group.nHistNum - 1];
  const _QM_POINT before = {SaturateCast(1000 * last.lateral), SaturateCast(1000 * last.forward)};
  _QM_POINT after = before;
  DaxGetPredictPoint(&before, 1, &after, kTrajectoryLength - 2);
  group.nEgoShiftX = SaturateCast(0.5 * (CameraColumn(before) - CameraColumn(after)));
}

void trackGroup(const Frame& frame, const __AD_DATA_BUS& bus) {
  QmGetChangePositionFromYawRate(frame, bus);
  QmDeleteMatchOptFlowByGroupInfo(bus);
  QmRemoveTrackAndAdjudstGroupIndex(bus);
  QmGetBoxScale(frame, bus);
  QmRemoveTrackAndAdjudstGroupIndex(bus);
  QmGetScaleBoxRange(bus);
  for (_AD_GROUP& group : bus.Groups()) UpdateGroupCenterTr(frame, group);
}

}  // namespace qm::forward
