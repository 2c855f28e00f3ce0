/*
 * Empties candidate groups and puts them to use. Emptying leaves `nCurb`, `nType`, `dCoef` and the
 * continuation fields as they were, so `StartGroup` sets the first two itself, after the reset.
 */
#include "src/lane/point_group.h"

namespace qm::lane {

void QmInitGroup(PointGroup& group) {
  group.nGroupId = kNoGroup;
  group.nLaneState = LaneState::kNone;
  group.ptWorld.clear();
  group.ptImg.clear();
  group.ptArcImg.clear();
  group.extent = {};
  group.fSpread = 0;
  group.cShape = Shape::kPlain;
  group.cReset = false;
  group.nLinkId = kNoGroup;
  group.nArcRef = {};
}

void StartGroup(int id, bool curb, PointGroup& group) {
  QmInitGroup(group);
  group.nGroupId = id;
  group.nCurb = curb;
  group.nType = curb ? LineType::kCurb : LineType::kSolid;
}

void qmInitPtGroup(GroupTable& table) {
  for (PointGroup& group : table) QmInitGroup(group);
}

}  // namespace qm::lane
