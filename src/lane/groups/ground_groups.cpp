#include "src/lane/groups/ground_groups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace qm::lane {
namespace {

/// Sums of points' distances ahead, from which their spread follows.
struct DistanceSums {
  double sum = 0;
  double squares = 0;
  int count = 0;

  void Add(_QM_POINT point) {
    const double y_m = point.y / kMmPerM;
    sum += y_m;
    squares += y_m * y_m;
    ++count;
  }
  /// The sum of the squared deviations of the distances, m^2.
  [[nodiscard]] float Spread() const {
    return count == 0 ? 0 : static_cast<float>(squares - sum * sum / count);
  }
};

void QmCalMeanVariance(PointGroup& group) {
  DistanceSums sums;
  for (const _QM_POINT point : group.ptWorld) sums.Add(point);
  group.fSpread = sums.Spread();
}

/// Brings the earlier frame's points to where they lie from the vehicle now. False, and nothing
/// to pool, when that frame is not the one analysed just before or the vehicle has not moved on.
bool MoveOn(const Frame& frame, EarlierCandidates& earlier) {
  // Two steps, so that a frame that comes late still finds the one before.
  constexpr int64_t kJustBeforeMs = StepsMs(2);
  if (earlier.points.empty() || frame.Outwaited(earlier.time_ms, kJustBeforeMs)) return false;
  const double travel_mm =
      frame.speed_kmh / 3.6 * static_cast<double>(frame.SinceMs(earlier.time_ms));
  // Beyond the road ahead that points are taken from, nothing earlier is still in view.
  if (!(travel_mm >= 1 && travel_mm < kGroundDepthMm)) return false;
  // Paint left far behind is kept no farther behind than the road ahead reaches, so that a moved
  // point stays within a ground coordinate's range.
  const auto moved_on = [travel_mm](int32_t y_mm) {
    return static_cast<int32_t>(std::lround(std::max(y_mm - travel_mm, -double{kGroundDepthMm})));
  };
  for (EarlierCandidates::Points* points : {&earlier.points, &earlier.long_alone}) {
    for (_QM_POINT& point : *points) point.y = moved_on(point.y);
  }
  return true;
}

constexpr double kOnCurveWithinMm = 300;

/// The spread of the group's points together with the earlier ones on its curve where it has none
/// of its own. Paint of a stripe that stays where it is, or seen from a vehicle standing still,
/// lies where the group's own points are, and adds nothing. Where the frame before showed a long
/// enough piece on the curve alone, the line was seen then, and is followed from that sighting:
/// the earlier paint adds nothing either.
float SpreadWithEarlier(const PointGroup& group, const EarlierCandidates& earlier) {
  // Wider than the spacing of one stripe's points in the plane's rows, up to 20 m out.
  constexpr int kOwnPaintWithinMm = 1000;
  DistanceSums sums;
  for (const _QM_POINT point : group.ptWorld) sums.Add(point);
  const auto on_curve = [&group](_QM_POINT p) {
    return SidewaysDistance(group.dCoef, p) < kOnCurveWithinMm;
  };
  if (earlier.long_alone.CountIf(on_curve) > 0) return sums.Spread();
  for (const _QM_POINT point : earlier.points) {
    if (!on_curve(point)) continue;
    const bool own = group.ptWorld.CountIf([point](_QM_POINT p) {
      return std::abs(p.y - point.y) < kOwnPaintWithinMm;
    }) > 0;
    if (!own) sums.Add(point);
  }
  return sums.Spread();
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

void QmAnalysisGroupReasonable(const Frame& frame, EarlierCandidates& earlier, GroupTable& groups) {
  constexpr float kLeastSpread = 100;
  constexpr float kLongFromSpread = 300;
  const bool pooled = MoveOn(frame, earlier);
  std::array<bool, GroupTable::kCapacity> refused{};
  std::array<bool, GroupTable::kCapacity> long_alone{};
  for (int i = 0; i < groups.nGroupCount; ++i) {
    PointGroup& group = groups.groups[i];
    QmCalMeanVariance(group);
    const float spread =
        group.fSpread < kLeastSpread && pooled ? SpreadWithEarlier(group, earlier) : group.fSpread;
    const double curvature = 2 * std::abs(group.dCoef[2]) * kMmPerM;
    const double tightest_radius_m = spread < kLongFromSpread ? 65 : 50;
    refused[i] = spread < kLeastSpread || curvature * tightest_radius_m > 1;
    long_alone[i] = !refused[i] && group.fSpread >= kLeastSpread;
  }
  // Every candidate's points, the refused ones too: their paint may be a line's in the next frame.
  earlier.points.clear();
  earlier.long_alone.clear();
  earlier.time_ms = frame.time_ms;
  for (int i = 0; i < groups.nGroupCount; ++i) {
    earlier.points.Append(groups.groups[i].ptWorld);
    if (long_alone[i]) earlier.long_alone.Append(groups.groups[i].ptWorld);
  }
  for (int i = 0; i < groups.nGroupCount; ++i) {
    if (refused[i]) QmInitGroup(groups.groups[i]);
  }
}

}  // namespace qm::lane
