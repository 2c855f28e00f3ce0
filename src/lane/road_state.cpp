/*
 * Resets the tracked lines and moves sightings and whole lines into their slots. `nState` alone
 * decides whether a line is present, so a reset line counts as absent even though its filters and
 * last points stay in place.
 */
#include "src/lane/road_state.h"

#include <cmath>

namespace qm::lane {

void SecondInitLane(LaneLine& line) {
  line.nId = kLineAbsent;
  line.nState = LaneState::kNone;
  line.nAge = 0;
  line.nTime = 0;
  line.dCoef = {};
  line.fScore = 0;
  line.ptFarImg = line.ptNearImg = {};
  line.nNearDist = 0;
  line.history.ends_in_view.clear();
  line.history.colour_class.clear();
  line.history.runs.clear();
  line.history.left_edge_varies.clear();
}

void qmSecondInitRoad(RoadState& road, GroupTable& groups) {
  for (int slot = 0; slot < kLaneSlots; ++slot) {
    SecondInitLane(road.line[slot]);
    // `SecondInitLane` has just marked the id as absent; here every slot gets its own number back.
    road.line[slot].nId = slot;
  }
  road.nPairFrames = 0;
  road.nLaneWidth = 0;
  road.pair_ms = 0;
  road.fRoadC2 = 0;
  road.fCurveHistory.clear();
  road.cOrderState = OrderState::kNone;
  road.cVeloCounter = 0;
  road.earlier = {};
  qmInitPtGroup(groups);
}

void TakeSighting(const PointGroup& group, LaneLine& line) {
  line.ptWorld = group.ptWorld;
  line.ptImg = group.ptImg;
  line.extent = group.extent;
  line.cShape = group.cShape;
  line.nCurbOut = group.nCurb;
  line.nType = group.nType;
}

void PlaceLine(const LaneLine& line, LaneSlot slot, RoadState& road) {
  road.line[slot] = line;
  road.line[slot].nId = slot;
  road.line[slot].nState = StateOf(slot);
}

bool QmGetArcCircularFlag(const RoadState& road) {
  // `c2` is half the curvature, so 5e-4 per metre stands for a radius of 1 / (2 * 5e-4) = 1000 m.
  // Until 15 values are in, the answer is no.
  constexpr float kBendAbove = 5e-4f;
  constexpr int kFewestBendFrames = 10;
  const auto is_bend = [](float c2) { return std::abs(c2) > kBendAbove; };
  return road.fCurveHistory.full() && road.fCurveHistory.CountIf(is_bend) >= kFewestBendFrames;
}

}  // namespace qm::lane
