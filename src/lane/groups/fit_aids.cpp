/*
 * Helpers that sort, smooth, fit image lines and vote on the fit method, each working on its
 * arguments alone.
 */
#include "src/lane/groups/fit_aids.h"

#include <algorithm>
#include <cmath>

#include "src/common/numeric_cast.h"
#include "src/lane/groups/group_fit.h"

namespace qm::lane {
namespace {

template <typename T>
void SortRange(T* values, int first, int last) {
  // `last` is included, hence the + 1. An empty range, such as 0 to -1, is left alone.
  if (first < last) std::sort(values + first, values + last + 1);
}

}  // namespace

void QmQuickSort(float* values, int first, int last) { SortRange(values, first, last); }
void QmQuickSortByInt(int32_t* values, int first, int last) { SortRange(values, first, last); }

float QmFilterCoffData(const float* values, int count) {
  constexpr int kWindow = 30;
  if (count < kWindow) return count > 0 ? values[count - 1] : 0;

  _QM_FLOAT_POINT series[kWindow];
  // The fit gives x as a function of y, so the value goes in as x and its index as y.
  for (int i = 0; i < kWindow; ++i) series[i] = {values[i], static_cast<float>(i)};
  const auto parabola = QmFitRestrictCalculateCurveParameter(series, kWindow, {});
  return parabola ? static_cast<float>(XAt(*parabola, kWindow - 1)) : values[kWindow - 1];
}

ImageLine qmDaxFitIpmLine(const _QM_POINT* points, int count) {
  const auto in_first_row = [=](_QM_POINT point) { return point.y == points[0].y; };
  // Points in a single row have no slope over y. No points at all also end here, before
  // `points[0]` is read.
  if (std::all_of(points, points + count, in_first_row)) return {};
  Polynomial<2> line{};
  FitPolynomial(points, count, 2, line.data());
  return {line[1], line[0], std::atan(line[1]) * 180 / CV_PI};
}

void QmGetSrcLaneBottomPoint(LaneLine& line) {
  constexpr int kBottomRow = kWorkingHeight - 1;
  // Assumes points sorted near first; 12 points give 7 to the fit.
  const ImageLine fit = qmDaxFitIpmLine(line.ptImg.begin(), line.ptImg.size() * 3 / 5);
  line.ptNearImg = {SaturateCast(fit.slope * kBottomRow + fit.intercept), kBottomRow};
}

FitMethod QmJudgeSelectMethord(const MethodVote& vote) {
  int lead = 0;
  for (const FitMethod method : vote) {
    lead += static_cast<int>(method) - static_cast<int>(FitMethod::kVanishingPoint);
  }
  // Half of 25 rounds down to 12, so with enumerators one apart the arc needs 13 votes, however
  // few frames are stored.
  return lead > MethodVote::kCapacity / 2 ? FitMethod::kArc : FitMethod::kVanishingPoint;
}

}  // namespace qm::lane
