#include "src/lane/groups/ground_groups.h"

#include <cmath>

namespace qm::lane {
namespace {

void QmCalMeanVariance(PointGroup& group) {
  double sum = 0;
  double squares = 0;
  for (const _QM_POINT point : group.ptWorld) {
    const double y_m = point.y / kMmPerM;
    sum += y_m;
    squares += y_m * y_m;
  }
  const int count = group.ptWorld.size();
  group.fSpread = count == 0 ? 0 : static_cast<float>(squares - sum * sum / count);
}

}  // namespace

void QmGenerateGroupFormSegPoint(const PlanePoints& points, GroupTable& groups) {
  groups.nGroupCount = GroupTable::kFirstGenerated;
  for (const bool curb : {false, true}) {
    for (const PointSlot& slot : points.of(curb)) {
      if (slot.points.empty() || groups.full()) continue;
      PointGroup& group = groups.groups[groups.nGroupCount];
      StartGroup(groups.nGroupCount++ - GroupTable::kFirstGenerated, curb, group);
      const int step = ThinningStep(slot.points);
      for (int i = 0; i < slot.points.size(); i += step) group.ptWorld.Push(slot.points[i]);
      group.ptImg = slot.points;
    }
  }
}

void QmCalPointWorldDist(const RoadGeometry& geometry, GroupTable& groups) {
  for (PointGroup& group : groups.generated()) {
    const PointList pixels = group.ptWorld;
    group.ptWorld.clear();
    for (const _QM_POINT pixel : pixels) {
      const std::optional<_QM_POINT> world = DaxGetImgtoWorldPtFromVanishPoint(geometry, pixel);
      if (!world || !IsOnRoadAhead(*world)) continue;
      group.ptWorld.Push(QmArcWPt2CarWdPt(geometry, *world));
      group.extent.Include(group.ptWorld.back());
    }
    if (group.ptWorld.empty()) QmInitGroup(group);
  }
}

void QmCheckGroupValid(const Frame& frame, GroupTable& groups) {
  constexpr int kFewestPoints = 3;
  constexpr float kLeastFarSpread = 60;
  // A high camera's view begins farther out, and so does what counts as far.
  constexpr float kHighCameraBottomRowM = 8;
  const int far_beyond_mm = frame.bottom_row_m > kHighCameraBottomRowM ? 25'000 : 20'000;

  for (PointGroup& group : groups.generated()) {
    QmCalMeanVariance(group);
    const bool far_speck = group.extent.nMinY > far_beyond_mm && group.fSpread < kLeastFarSpread;
    if (group.ptWorld.size() < kFewestPoints || far_speck) QmInitGroup(group);
  }
}

void QmAnalysisGroupReasonable(GroupTable& groups) {
  constexpr float kLeastSpread = 100;
  constexpr float kLongFromSpread = 300;
  for (PointGroup& group : groups) {
    QmCalMeanVariance(group);
    const double curvature = 2 * std::abs(group.dCoef[2]) * kMmPerM;
    const double tightest_radius_m = group.fSpread < kLongFromSpread ? 65 : 50;
    if (group.fSpread < kLeastSpread || curvature * tightest_radius_m > 1) QmInitGroup(group);
  }
}

}  // namespace qm::lane
