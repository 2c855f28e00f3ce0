#include "src/lane/lines/line_tracking.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "src/common/numeric_cast.h"
#include "src/lane/lines/line_choice.h"
#include "src/lane/lines/line_order.h"

namespace qm::lane {
namespace {

constexpr int kWidestLaneMm = 5'500;
/// The longest an established line is kept unseen, ms.
constexpr int64_t kLongestBridgeMs = 3'000;

void StartFilters(const LaneCurve& curve, CurveFilters& filters) {
  constexpr float kStartCovariance[2][2] = {{1, 0}, {0, 10}};
  constexpr float kMeasurementNoise = 0.1f;
  // Offset and heading change faster than the road's bend does.
  constexpr float kProcessNoise[] = {0.01f, 0.01f, 0.001f, 0.001f};
  for (size_t k = 0; k < filters.size(); ++k) {
    const float at_rest[2] = {static_cast<float>(curve[k]), 0};
    QmKalman2DInit(&filters[k], at_rest, kStartCovariance, kMeasurementNoise);
    filters[k].Q[0][0] = filters[k].Q[1][1] = kProcessNoise[k];
  }
}

// Each filter's change is per analysed frame's step, and an update spans `steps[k]` of them for
// coefficient k: a line seen again after frames without its paint has moved on over all
// that time, not over one step.
void Filter(const LaneCurve& curve, bool restart, const std::array<double, 4>& steps,
            CurveFilters& filters) {
  if (restart) return StartFilters(curve, filters);
  for (size_t k = 0; k < filters.size(); ++k) {
    // The noise grows with the time unseen, so the new paint weighs more after a gap.
    const auto span = static_cast<float>(steps[k]);
    QmKalman2DFilterOverSteps(&filters[k], static_cast<float>(curve[k]), span, span);
  }
}

// The analysed frames' steps from `since_ms` to this frame, each as long as the channel's clock
// measured the last one: one at any steady pace, and one more for each frame that went by unseen.
// At least one, and over at most the longest time an unseen line is kept (a clock that went back
// has dropped the line).
double StepsSince(const Frame& frame, int64_t since_ms) {
  const int64_t elapsed_ms = std::clamp<int64_t>(frame.SinceMs(since_ms), 1, kLongestBridgeMs);
  return std::max(1.0, static_cast<double>(elapsed_ms) / (1000 * frame.step_s));
}

// How long an established line is kept unseen, ms. A worn dash leaves a stretch of road without
// paint as long as its period and the gaps on either side: 12 + 6 + 12 = 30 m on a line dashed 6 m
// in 18 m; two worn in a row on a line dashed 3 m in 9 m leave 24 m. The line is kept while the
// vehicle travels 36 m unseen, and for 0.72 s at least (six analysed frames, as when standing,
// where no paint goes by), but never beyond 3 s: by then an unseen line's place is a guess.
int64_t BridgedMs(const Frame& frame) {
  constexpr double kBridgedM = 36;
  const double speed_mps = static_cast<double>(frame.speed_kmh) / 3.6;
  if (!(speed_mps > 0)) return StepsMs(6);
  const double travel_ms = std::min(1000 * kBridgedM / speed_mps, double{kLongestBridgeMs});
  return std::max(static_cast<int64_t>(travel_ms), StepsMs(6));
}

void QmUpdateLaneStatus(const Frame& frame, RoadState& road) {
  constexpr int kYoungUpToAge = 4;
  for (LaneLine& line : road.line) {
    line.cShape = Shape::kPlain;
    const int64_t patience_ms = line.nAge <= kYoungUpToAge ? StepsMs(3) : BridgedMs(frame);
    if (!line.present() || frame.Outwaited(line.seen_ms, patience_ms)) {
      SecondInitLane(line);
    }
  }
}

// For an established main line, a stripe chosen for it is a seam, a shadow edge or a tar line, not
// the line having moved, when the road says that the line stays where it was:
// - the other main line is seen in this frame, and the stripe lies 0.3 m or more off where that
//   line and the lane's width place it, and 0.3 m or more off where the line's paint was last
//   seen, by more than the other line's paint is off its own: a real drift moves both lines alike,
//   clutter moves one. This holds however long the line went unseen.
// - With the other line unseen, or gone, it lies off where the line's paint was last seen by
//   0.3 m, and by 0.12 m more for each further analysed frame's time the line went unseen (a drift
//   of 1 m/s). The paint, not the filtered line: just after a gap, the filter lags its paint.
// - It turns from the line's track, and from the other line if that is seen in this frame, by more
//   than the vehicle's heading can: toward a line at 1 m/s of drift over the speed, and 0.03 for
//   the fit. Lines run along the road, tar lines across it.
// The line is carried on instead, until its paint is seen again.
void RefuseStrayStripes(const Frame& frame, const RoadState& road, ChosenGroups& chosen) {
  constexpr int kEstablishedFromAge = 5;
  constexpr double kStrayFromMm = 300;
  constexpr double kFastDriftMps = 1;
  constexpr double kFastDriftMmPerStep = kFastDriftMps * StepsMs(1);
  constexpr double kFitHeading = 0.03;
  const double speed_mps = static_cast<double>(frame.speed_kmh) / 3.6;
  // Standing or creeping, any heading can be reached.
  const double allowed_turn =
      speed_mps > kFastDriftMps ? kFitHeading + kFastDriftMps / speed_mps : HUGE_VAL;
  for (const Side side : {kLeft, kRight}) {
    const LaneSlot other_slot = side.main == kMainLeft ? kMainRight : kMainLeft;
    PointGroup* const group = chosen[side.main];
    const PointGroup* const other = chosen[other_slot];
    const LaneLine& line = road.line[side.main];
    const LaneLine& other_line = road.line[other_slot];
    // A line alone has only its own track to go by; beside a young line, it is left to the choice.
    const bool partnered = other_line.present();
    if (group == nullptr || line.nAge < kEstablishedFromAge ||
        (partnered && other_line.nAge < kEstablishedFromAge)) {
      continue;
    }

    // Seen in this frame, the other line says whether this one moved: a stripe where the lane's
    // width from it puts this line is taken, as both moved alike; one off there, and off its own
    // paint by more than the other is, is the stray one, however long this line went unseen.
    const double off_own_mm = std::abs(group->c0() - line.sighted_c0);
    const bool other_seen = partnered && other != nullptr && road.nLaneWidth > 0;
    bool off_place = false;
    if (other_seen) {
      const double off_other_mm =
          std::abs(group->c0() - (other->c0() + side.sign * road.nLaneWidth));
      off_place = off_other_mm >= kStrayFromMm && off_own_mm >= kStrayFromMm &&
                  off_own_mm >= std::abs(other->c0() - other_line.sighted_c0);
    } else {
      const double unseen_steps =
          std::max(1.0, static_cast<double>(frame.SinceMs(line.seen_ms)) / StepsMs(1));
      off_place = off_own_mm >= kStrayFromMm + kFastDriftMmPerStep * (unseen_steps - 1);
    }
    // Lines run alike: a heading off the line's track counts when the other line, if seen in this
    // frame, runs otherwise too (the track's own heading can be wrong).
    const double heading = group->dCoef[1];
    const bool turned = std::abs(heading - line.dCoef[1]) >= allowed_turn &&
                        (other == nullptr || std::abs(heading - other->dCoef[1]) >= allowed_turn);
    if (off_place || turned) {
      group->nLaneState = LaneState::kNone;
      chosen[side.main] = nullptr;
    }
  }
}

// A main line unseen in this frame while the other one was seen is carried on a lane's width from
// it, parallel to it, and drifts as it does: so a touch is judged on where the paint must be.
void CarryUnseenMainLines(const Frame& frame, RoadState& road) {
  for (const Side side : {kLeft, kRight}) {
    LaneLine& line = road.line[side.main];
    const LaneLine& other = road.line[side.main == kMainLeft ? kMainRight : kMainLeft];
    const bool placed_by_other =
        road.has_pair() && road.nLaneWidth > 0 && other.nTime == frame.count;
    if (line.nTime == frame.count || !placed_by_other) continue;
    line.dCoef = other.dCoef;
    line.dCoef[0] = other.c0() + side.sign * road.nLaneWidth;
    line.kf[0].x[0] = static_cast<float>(line.dCoef[0]);
    line.kf[0].x[1] = other.kf[0].x[1];
    line.moved_ms = frame.time_ms;
  }
}

void QmUpdateLaneInfo(const Frame& frame, const PointGroup& group, LaneSlot slot, LaneLine& line) {
  TakeSighting(group, line);
  line.nId = slot;
  line.nState = group.nLaneState;
  line.nGroupId = group.nGroupId;
  line.nCurb = group.nCurb;

  // Each filter from the time to which it was last brought: the offset's may have been carried on
  // by the other line since the last sighting.
  const double since_seen = StepsSince(frame, line.seen_ms);
  Filter(group.dCoef, line.nAge == 0 || group.cReset,
         {StepsSince(frame, line.moved_ms), since_seen, since_seen, since_seen}, line.kf);
  line.dCoef = FilteredCurve(line.kf);
  line.fCoefCopy = {line.dCoef[0], line.dCoef[1], line.dCoef[2]};
  line.sighted_c0 = group.dCoef[0];
  line.nTime = frame.count;
  line.seen_ms = line.moved_ms = frame.time_ms;
  line.nAge = std::min(line.nAge + 1, LaneLine::kMaxAge);
}

void UpdateRoadCurve(const LaneCurve& mean, RoadState& road) {
  // The common curve changes slowly and is filtered once in each frame that shows a main line.
  Filter(mean, road.nPairFrames < 2, {1, 1, 1, 1}, road.kfRoad);
  const LaneCurve filtered = FilteredCurve(road.kfRoad);
  road.fRoadC1 = static_cast<float>(mean[1]);
  road.fRoadC2 = static_cast<float>(filtered[2]);
  road.fRoadC3 = static_cast<float>(filtered[3]);
  road.fCurveHistory.PushRolling(static_cast<float>(filtered[2] * kMmPerM));
}

void qmMulUpdateLeftRightLanes(const Frame& frame, const ChosenGroups& chosen, RoadState& road) {
  const int updated = (chosen[kMainLeft] != nullptr) + (chosen[kMainRight] != nullptr);
  LaneCurve mean{};
  for (const LaneSlot slot : {kMainLeft, kMainRight}) {
    if (chosen[slot] == nullptr) continue;
    QmUpdateLaneInfo(frame, *chosen[slot], slot, road.line[slot]);
    for (size_t k = 1; k < mean.size(); ++k) mean[k] += road.line[slot].dCoef[k] / updated;
  }
  if (updated > 0) UpdateRoadCurve(mean, road);
}

void qmMulUpdateLeftRightPlusLanes(const Frame& frame, const ChosenGroups& chosen,
                                   RoadState& road) {
  constexpr double kMergedWithinMm = 800;
  for (const Side side : {kLeft, kRight}) {
    const LaneLine& main = road.line[side.main];
    LaneLine& outer = road.line[side.outer];
    if (chosen[side.outer] != nullptr) {
      QmUpdateLaneInfo(frame, *chosen[side.outer], side.outer, outer);
    } else if (main.present() &&
               std::abs(outer.filtered_c0() - main.filtered_c0()) < kMergedWithinMm) {
      SecondInitLane(outer);
    }
  }
}

void EndPair(RoadState& road) {
  road.nPairFrames = 0;
  road.fCurveHistory.clear();
}

// Drops a pair that cannot be a lane. True when it is one of ordinary width.
bool qmMulValidRoad(const Frame& frame, RoadState& road) {
  constexpr int kMostPairFrames = 63;
  constexpr int64_t kWidthKeptMs = StepsMs(50);
  constexpr int kNarrowestLaneMm = 1'500;
  constexpr int kOrdinaryFromMm = 2'500;
  constexpr int kOrdinaryToMm = 4'000;

  if (!road.has_pair()) {
    EndPair(road);
    if (frame.Outwaited(road.pair_ms, kWidthKeptMs)) road.nLaneWidth = 0;
    return false;
  }
  road.nPairFrames = std::min(road.nPairFrames + 1, kMostPairFrames);
  road.nLaneWidth = SaturateCast(road.pair_width_mm());
  if (road.nLaneWidth < kNarrowestLaneMm || road.nLaneWidth > kWidestLaneMm) {
    EndPair(road);
    SecondInitLane(road.line[kMainLeft]);
    SecondInitLane(road.line[kMainRight]);
    return false;
  }
  const bool ordinary = road.nLaneWidth >= kOrdinaryFromMm && road.nLaneWidth <= kOrdinaryToMm;
  if (ordinary || !frame.imu) road.pair_ms = frame.time_ms;
  return ordinary;
}

void qmDaxJudgeReasonableLane(RoadState& road) {
  constexpr double kNarrowestGapMm = 100;
  const bool no_main_line = !road.left().present() && !road.right().present();
  for (const Side side : {kLeft, kRight}) {
    const LaneLine& main = road.line[side.main];
    LaneLine& outer = road.line[side.outer];
    const double gap_mm = side.sign * (outer.c0() - main.c0());
    if (no_main_line || (main.present() && (gap_mm < kNarrowestGapMm || gap_mm > kWidestLaneMm))) {
      SecondInitLane(outer);
    }
  }
}

}  // namespace

void qmUpdateLaneParas(const Frame& frame, RoadState& road) {
  // A line is moved on by one filter step for each three analysed frames' time it went unseen, and
  // by three at most, however long that was.
  constexpr int64_t kStepMs = StepsMs(3);
  constexpr int64_t kMostSteps = 3;
  constexpr size_t kPredictedTerms = 3;
  for (LaneLine& line : road.line) {
    if (!line.present()) continue;
    const auto steps =
        static_cast<double>(std::min(frame.SinceMs(line.moved_ms) / kStepMs, kMostSteps));
    for (size_t k = 0; k < kPredictedTerms; ++k) {
      line.dCoef[k] = line.kf[k].x[0] + steps * line.kf[k].x[1];
    }
  }
}

bool qmMulTrackLane(const Frame& frame, const RoadGeometry& geometry, GroupTable& groups,
                    RoadState& road) {
  QmUpdateLaneStatus(frame, road);

  // A tracked line has first pick, or a new one might take its marking.
  ChosenGroups chosen{};
  const bool right_first = road.right().present() && !road.left().present();
  for (const Side side : {right_first ? kRight : kLeft, right_first ? kLeft : kRight}) {
    chosen[side.main] = QmFindMainLane(road, side, groups);
  }
  RefuseStrayStripes(frame, road, chosen);
  QmSplitLane(frame, road, groups, chosen);
  qmMulUpdateLeftRightLanes(frame, chosen, road);
  CarryUnseenMainLines(frame, road);

  chosen[kOuterLeft] = qmFindLeftLanePlus(road, chosen, groups);
  chosen[kOuterRight] = qmFindRightLanePlus(road, chosen, groups);
  qmMulUpdateLeftRightPlusLanes(frame, chosen, road);

  if (QmReCheckSortLaneOrder(road)) qmDaxChangeLaneOrder(frame, geometry, road);
  const bool ordinary_lane = qmMulValidRoad(frame, road);
  qmDaxJudgeReasonableLane(road);
  return ordinary_lane;
}

}  // namespace qm::lane
