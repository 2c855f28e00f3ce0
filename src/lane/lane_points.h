// Lane points and the three scales they live in: the segmentation plane (256 x 128), the working
// image (640 x 360) and the source frame (1280 x 720). On the ground, points are in millimetres,
// x to the right of the camera and y ahead of it.
#pragma once

#include <array>
#include <cstdint>

#include "src/common/geometry_types.h"
#include "src/lane/bounded_list.h"

namespace qm::lane {

inline constexpr float kPixelsPerColumn = 2.5f;
inline constexpr float kPixelsPerRow = 2.8125f;
inline constexpr int kSourceScale = 2;  ///< Source pixels per working pixel.
inline constexpr double kMmPerM = 1000.0;

inline constexpr int kSlotCount = 64;
using PointList = BoundedList<_QM_POINT, 256>;

/// The points of one piece of marking or curb, in working pixels, nearest first.
struct PointSlot {
  PointList points;
  int mark = 0;  ///< 1 + the slot of the tracked line that the piece lies on; 0 for none.
};

/// The pieces of one plane; slot k holds the connected component with label k + 1.
using LanePointArray = std::array<PointSlot, kSlotCount>;

struct PlanePoints {
  LanePointArray g_VanishPointArray;  ///< Markings.
  LanePointArray g_VanishPointArrayCurb;

  LanePointArray& of(bool curb) { return curb ? g_VanishPointArrayCurb : g_VanishPointArray; }
  [[nodiscard]] const LanePointArray& of(bool curb) const {
    return curb ? g_VanishPointArrayCurb : g_VanishPointArray;
  }
};

/// A piece chosen for the vanishing point and the arc fit, thinned out.
struct SelectedSlot {
  PointList points;
  int source_slot = 0;
  bool curb = false;  ///< Which of the two arrays `source_slot` refers to.
};
using SelectedSlots = BoundedList<SelectedSlot, kSlotCount>;

/// Sorts by descending y: nearest first in the image, farthest first on the ground.
void qmQuickSortByY(PointList& points);

/// The nearest and the farthest ground point. Points on either axis are not considered.
[[nodiscard]] _QM_POINT qmGetLaneMinPoint(const PointList& points);
[[nodiscard]] _QM_POINT qmGetLaneMaxPoint(const PointList& points);

/// The stride at which a piece's points still describe it: 1 to 3.
[[nodiscard]] int ThinningStep(const PointList& points);

inline constexpr int kNoDenseRow = -1;

/// A piece's points at `ThinningStep`, followed by its last one. None is left out on or above
/// `dense_row`, where a pixel covers much road.
[[nodiscard]] PointList ThinOut(const PointList& points, int dense_row = kNoDenseRow);

/// The squared distance between a piece's ends.
[[nodiscard]] int SquaredSpan(const PointList& points);

}  // namespace qm::lane
