#pragma once

#include "src/lane/road_state.h"

namespace qm::lane {

/// Joins the generated groups that are pieces of one line: first those along a tracked line, then
/// those that continue each other. Markings and curbs are never joined.
void qmConnectBestGroup(const RoadState& road, GroupTable& groups);

}  // namespace qm::lane
