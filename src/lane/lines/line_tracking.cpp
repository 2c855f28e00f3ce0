#include "src/lane/lines/line_tracking.h"

#include <algorithm>
#include <cmath>

#include "src/common/numeric_cast.h"
#include "src/lane/lines/line_choice.h"
#include "src/lane/lines/line_order.h"

namespace qm::lane {
namespace {

constexpr int kWidestLaneMm = 5'500;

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

void Filter(const LaneCurve& curve, bool restart, CurveFilters& filters) {
  if (restart) return StartFilters(curve, filters);
  for (size_t k = 0; k < filters.size(); ++k) {
    QmKalman2DFilter(&filters[k], static_cast<float>(curve[k]));
  }
}

void QmUpdateLaneStatus(const Frame& frame, RoadState& road) {
  constexpr int kYoungUpToAge = 4;
  for (LaneLine& line : road.line) {
    line.cShape = Shape::kPlain;
    const int64_t patience_ms = StepsMs(line.nAge <= kYoungUpToAge ? 3 : 6);
    if (!line.present() || frame.SinceMs(line.seen_ms) > patience_ms) SecondInitLane(line);
  }
}

void QmUpdateLaneInfo(const Frame& frame, const PointGroup& group, LaneSlot slot, LaneLine& line) {
  TakeSighting(group, line);
  line.nId = slot;
  line.nState = group.nLaneState;
  line.nGroupId = group.nGroupId;
  line.nCurb = group.nCurb;

  Filter(group.dCoef, line.nAge == 0 || group.cReset, line.kf);
  line.dCoef = FilteredCurve(line.kf);
  line.fCoefCopy = {line.dCoef[0], line.dCoef[1], line.dCoef[2]};
  line.nTime = frame.count;
  line.seen_ms = frame.time_ms;
  line.nAge = std::min(line.nAge + 1, LaneLine::kMaxAge);
}

void UpdateRoadCurve(const LaneCurve& mean, RoadState& road) {
  Filter(mean, road.nPairFrames < 2, road.kfRoad);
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
    if (frame.SinceMs(road.pair_ms) > kWidthKeptMs) road.nLaneWidth = 0;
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
        static_cast<double>(std::min(frame.SinceMs(line.seen_ms) / kStepMs, kMostSteps));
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
  QmSplitLane(frame, road, groups, chosen);
  qmMulUpdateLeftRightLanes(frame, chosen, road);

  chosen[kOuterLeft] = qmFindLeftLanePlus(road, chosen, groups);
  chosen[kOuterRight] = qmFindRightLanePlus(road, chosen, groups);
  qmMulUpdateLeftRightPlusLanes(frame, chosen, road);

  if (QmReCheckSortLaneOrder(road)) qmDaxChangeLaneOrder(frame, geometry, road);
  const bool ordinary_lane = qmMulValidRoad(frame, road);
  qmDaxJudgeReasonableLane(road);
  return ordinary_lane;
}

}  // namespace qm::lane
