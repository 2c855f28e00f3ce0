// The candidates for lane lines that one frame offers. They live for that frame only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "src/common/road_info.h"
#include "src/lane/curve_filters.h"
#include "src/lane/lane_curve.h"

namespace qm::lane {

/// The role of a line, or the one that a group has been given in this frame.
enum class __QM_SECOND_LANE_STATE { kNone, kMainLeft, kMainRight, kOuterLeft, kOuterRight };
using LaneState = __QM_SECOND_LANE_STATE;

/// Colour class 1 is a line mostly off the line-colour plane, class 0 one mostly on it.
enum class LineType : int32_t {
  kSolidClass1 = 10,
  kSolidClass0 = 11,
  kDashedClass1 = 12,
  kDashedClass0 = 13,
  kUndecided = 14,
  kDoubleClass0 = 15,
  kDoubleClass1 = 16,
  kSolid = 20,  ///< Also every marking that has not been looked at yet.
  kDashed = 21,
  kDouble = 22,
  kDashedOnLeft = 23,  ///< A solid and a dashed line side by side.
  kDashedOnRight = 24,
  kCurb = kLineTypeCurb,
};

/// Where a group's ground points come from.
enum class Shape : uint8_t {
  kArc = 1,       ///< Sampled from the fitted arc.
  kPlain = 0xFF,  ///< Projected from the image.
};

/// A box on the ground, in millimetres. It starts inside out, so that any point defines it.
struct GroundExtent {
  int32_t nMaxY = -10'000'000;
  int32_t nMinY = 50'000'000;
  int32_t nMinX = 50'000'000;
  int32_t nMaxX = -10'000'000;

  void Include(const GroundExtent& other) {
    nMaxY = std::max(nMaxY, other.nMaxY);
    nMinY = std::min(nMinY, other.nMinY);
    nMinX = std::min(nMinX, other.nMinX);
    nMaxX = std::max(nMaxX, other.nMaxX);
  }
  void Include(_QM_POINT point) { Include(GroundExtent{point.y, point.y, point.x, point.x}); }
  [[nodiscard]] int32_t length() const { return nMaxY - nMinY; }
};

/// Ground points farther out than this (mm) are no part of the road ahead.
inline constexpr int kGroundHalfWidthMm = 7'000;
inline constexpr int kGroundDepthMm = 200'000;

[[nodiscard]] constexpr bool IsOnRoadAhead(_QM_POINT ground) {
  return ground.x >= -kGroundHalfWidthMm && ground.x <= kGroundHalfWidthMm &&
         ground.y <= kGroundDepthMm;
}

inline constexpr int kNoGroup = -1;

struct _QM_Second_PT_GROUP {
  int32_t nGroupId = kNoGroup;
  LaneState nLaneState = LaneState::kNone;
  PointList ptWorld;  ///< On the ground along the vehicle, mm; image points until projected.
  PointList ptImg;    ///< Working pixels.
  LaneCurve dCoef{};
  GroundExtent extent;
  float fSpread = 0;  ///< The sum of the squared deviations of the points' distances, m^2.
  bool nCurb = false;
  LineType nType = LineType::kSolid;
  Shape cShape = Shape::kPlain;
  bool cReset = false;         ///< The line that takes this group must restart its filters.
  int32_t nLinkId = kNoGroup;  ///< The slot of the line that this group lies on.
  std::array<int32_t, 2> nArcRef{};

  // Of the line that a continuation group continues; zero in any other group.
  CurveFilters kfCopy{};
  int32_t nLineAge = 0;

  // Arc groups only, in working pixels.
  PointList ptArc;                      ///< What the arc was fitted to. Kept for the next frame.
  BoundedList<_QM_POINT, 64> ptArcImg;  ///< The arc itself.

  [[nodiscard]] bool in_use() const { return nGroupId != kNoGroup; }
  [[nodiscard]] bool is_arc() const { return cShape == Shape::kArc; }
  [[nodiscard]] bool is_free() const { return in_use() && nLaneState == LaneState::kNone; }
  [[nodiscard]] double c0() const { return dCoef[0]; }
};
using PointGroup = _QM_Second_PT_GROUP;

/// Empties a group, all but its `ptArc`.
void QmInitGroup(PointGroup& group);

/// Empties a group and puts it to use.
void StartGroup(int id, bool curb, PointGroup& group);

/// The groups `first` to `last` - 1 of a table.
template <typename Group>
struct GroupRange {
  Group* first;
  Group* last;

  [[nodiscard]] Group* begin() const { return first; }
  [[nodiscard]] Group* end() const { return last; }
};

/// The first `nGroupCount` groups belong to this frame, though some may have been emptied again.
struct GroupTable {
  static constexpr int kCapacity = 64;
  /// Group i, for i below 4, continues the line of slot i. Groups from the image start here.
  static constexpr int kFirstGenerated = 8;

  std::array<PointGroup, kCapacity> groups;
  int nGroupCount = 0;

  [[nodiscard]] bool full() const { return nGroupCount == kCapacity; }
  PointGroup* begin() { return groups.data(); }
  PointGroup* end() { return begin() + nGroupCount; }
  [[nodiscard]] const PointGroup* begin() const { return groups.data(); }
  [[nodiscard]] const PointGroup* end() const { return begin() + nGroupCount; }
  GroupRange<PointGroup> generated() {
    return {begin() + std::min(nGroupCount, kFirstGenerated), end()};
  }
};

/// Empties every group. The count stays.
void qmInitPtGroup(GroupTable& table);

}  // namespace qm::lane
