// Sorting, smoothing and image-line fits for work on the lane lines. The detector's own frame needs
// none.
#pragma once

#include "src/lane/geometry/road_geometry.h"
#include "src/lane/road_state.h"

namespace qm::lane {

/// Sort the values from index `first` to index `last`, both included, in ascending order.
void QmQuickSort(float* values, int first, int last);
void QmQuickSortByInt(int32_t* values, int first, int last);

/// The 30th value as a parabola through the first 30 gives it; of fewer, the last.
[[nodiscard]] float QmFilterCoffData(const float* values, int count);

/// The image line x = slope y + intercept.
struct ImageLine {
  double slope = 0;
  double intercept = 0;
  double angle_deg = 90;  ///< From the vertical; 90 when the points give no such line.
};
[[nodiscard]] ImageLine qmDaxFitIpmLine(const _QM_POINT* points, int count);

/// Sets the line's near point to where the near 60 % of its points reach the bottom row.
void QmGetSrcLaneBottomPoint(LaneLine& line);

/// The fit methods of the last 25 frames.
using MethodVote = BoundedList<FitMethod, 25>;
inline void QmStorageSelectMethord(FitMethod method, MethodVote& vote) { vote.PushRolling(method); }
inline void QmQuickSetMethord(MethodVote& vote) { vote.clear(); }
/// The arc fit when it has the majority, else the vanishing point, for which missing entries count.
[[nodiscard]] FitMethod QmJudgeSelectMethord(const MethodVote& vote);

}  // namespace qm::lane
