#include "src/lane/groups/group_fit.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>

namespace qm::lane {
namespace {

constexpr int kMostPoints = 100;
constexpr int kFewestCubicPoints = 6;
constexpr int kFewestQuadraticPoints = 4;

// Solves the normal equations with the coordinates divided by `unit`, which keeps their powers
// within reach of each other. The weights refer to that unit and fade with the number of points.
template <int Terms, typename Point>
std::optional<Polynomial<Terms>> FitRestrained(const Point* points, int count, double unit,
                                               const Restraint& restraint) {
  constexpr double kSmallestDeterminant = 1e-11;

  cv::Matx<double, Terms, Terms> normal;
  cv::Vec<double, Terms> right_side;
  for (int i = 0; i < count; ++i) {
    cv::Vec<double, Terms> powers;
    powers[0] = 1;
    for (int k = 1; k < Terms; ++k) powers[k] = powers[k - 1] * (points[i].y / unit);
    normal += powers * powers.t();
    right_side += powers * (points[i].x / unit);
  }

  Polynomial<Terms> scale{1 / unit};  // From the caller's coefficients to the system's.
  for (int k = 1; k < Terms; ++k) scale[k] = scale[k - 1] * unit;
  for (int k = 0; k < Terms; ++k) {
    const double weight = restraint.weight[k] / count;
    normal(k, k) += weight;
    right_side[k] += weight * restraint.prior[k] * scale[k];
  }
  if (!(std::abs(cv::determinant(normal)) >= kSmallestDeterminant)) return std::nullopt;

  const cv::Vec<double, Terms> solution = normal.solve(right_side, cv::DECOMP_LU);
  Polynomial<Terms> curve{};
  for (int k = 0; k < Terms; ++k) curve[k] = solution[k] / scale[k];
  return curve;
}

Restraint RoadRestraint(const Frame& frame, const RoadState& road, _QM_POINT nearest) {
  // The road's curve is trusted once both main lines have been there for a while.
  constexpr int kFewestPairFrames = 7;
  if (road.nPairFrames < kFewestPairFrames) return {};

  // The nearest point stands for the line's offset only on a straight road.
  const double offset_weight = frame.curved || frame.main_lane ? 0 : 20;
  return {{static_cast<double>(nearest.x), road.fRoadC1, road.fRoadC2, road.fRoadC3},
          {offset_weight, 100, 1000, 200}};
}

}  // namespace

std::optional<LaneCurve> QmNewRestrictCalculateCurve3Parameter(const PointList& points,
                                                               const Restraint& restraint) {
  if (points.size() < kFewestCubicPoints) return std::nullopt;
  return FitRestrained<4>(points.begin(), std::min(points.size(), kMostPoints), kMmPerM, restraint);
}

std::optional<Polynomial<3>> QmNewRestrictCalculateCurveParameter(const PointList& points,
                                                                  const Restraint& restraint) {
  if (points.size() < kFewestQuadraticPoints) return std::nullopt;
  return FitRestrained<3>(points.begin(), std::min(points.size(), kMostPoints), kMmPerM, restraint);
}

std::optional<Polynomial<3>> QmFitRestrictCalculateCurveParameter(const _QM_FLOAT_POINT* points,
                                                                  int count,
                                                                  const Restraint& restraint) {
  if (count < kFewestQuadraticPoints) return std::nullopt;
  return FitRestrained<3>(points, count, 1, restraint);
}

void QmCircularPointMethord(const Frame& frame, const RoadState& road, bool arc_fitted,
                            PointGroup& group) {
  PointList points = group.ptWorld;
  qmQuickSortByY(points);
  group.dCoef =
      QmNewRestrictCalculateCurve3Parameter(points, RoadRestraint(frame, road, points.back()))
          .value_or(FilteredCurve(group.kfCopy));
  // The near road alone is too short to show a bend.
  if (frame.main_lane && !arc_fitted) group.dCoef[2] = group.dCoef[3] = 0;
}

}  // namespace qm::lane
