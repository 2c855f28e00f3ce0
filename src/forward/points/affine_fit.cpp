/*
 * Fits affine maps by least squares, either to all pairs given or, where some pairs may be wrong,
 * to the largest part that agrees. The robust way draws a triangle of pairs, fits it exactly,
 * counts the pairs that follow that map, and refits over those once they are enough. Both ways
 * gather their sums in AffineSums and share its solver call.
 */
#include "src/forward/points/affine_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "src/lane/linear_solver.h"

namespace qm::forward {
namespace {

constexpr int kAttempts = 10;
constexpr int kDrawsPerPick = 10;
constexpr double kInlierBelowPx = 2;

/// Gathers the normal equations. Those of u and of v share one 3 x 3 block.
class AffineSums {
 public:
  void Add(_QM_FLOAT_POINT from, _QM_FLOAT_POINT to) {
    const double basis[3] = {from.x, from.y, 1};
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        matrix_[6 * row + column] += basis[row] * basis[column];
        // The second block repeats the first, because u and v depend on the same x, y and 1. The
        // blocks between them stay zero, so rows 0 to 2 give a, b, c and rows 3 to 5 give d, e, f.
        matrix_[6 * (row + 3) + column + 3] = matrix_[6 * row + column];
      }
      right_[row] += basis[row] * to.x;
      right_[row + 3] += basis[row] * to.y;
    }
  }

  [[nodiscard]] AffineMap Solve() const {
    AffineMap map{};
    lane::qmComputeAxbDB(matrix_, 36, right_, 6, map.data());
    return map;
  }

 private:
  double matrix_[36] = {};
  double right_[6] = {};
};

AffineMap FitChosen(const _QM_FLOAT_POINT* src, const _QM_FLOAT_POINT* dst, const int* indexes,
                    int count) {
  AffineSums sums;
  for (int i = 0; i < count; ++i) sums.Add(src[indexes[i]], dst[indexes[i]]);
  return sums.Solve();
}

/// Whether point `index` adds a dimension to the `picked` points before it.
bool ExtendsSpan(const _QM_FLOAT_POINT* points, const int* picks, int picked, int index) {
  const _QM_FLOAT_POINT& next = points[index];
  const bool repeats = std::any_of(picks, picks + picked, [&](int earlier) {
    return std::fabs(points[earlier].x - next.x) + std::fabs(points[earlier].y - next.y) <
           std::numeric_limits<float>::epsilon();
  });
  if (repeats || picked < 2) return !repeats;

  constexpr double kMinSine = 0.01;
  const _QM_FLOAT_POINT& origin = points[picks[0]];
  const double ax = points[picks[1]].x - origin.x, ay = points[picks[1]].y - origin.y;
  const double bx = next.x - origin.x, by = next.y - origin.y;
  // The cross product over both lengths is the sine of the angle at the first point. Below 0.01,
  // about 0.6 degrees, the three points are nearly in line and would not fix a map.
  return std::fabs(ax * by - ay * bx) >= kMinSine * std::hypot(ax, ay) * std::hypot(bx, by);
}

std::optional<std::array<int, 3>> DrawTriangle(const _QM_FLOAT_POINT* src,
                                               const _QM_FLOAT_POINT* dst, int count,
                                               std::minstd_rand& random) {
  std::array<int, 3> picks{};
  for (int picked = 0, draws = 0; draws < kDrawsPerPick;) {
    const auto index = static_cast<int>(random() % static_cast<unsigned>(count));
    // Counted before the test, so that repeated or collinear points end the search after ten
    // misses in a row for one corner.
    ++draws;
    if (ExtendsSpan(src, picks.data(), picked, index) &&
        ExtendsSpan(dst, picks.data(), picked, index)) {
      picks[picked++] = index;
      if (picked == 3) return picks;
      draws = 0;
    }
  }
  return std::nullopt;
}

double Residual(const AffineMap& map, _QM_FLOAT_POINT from, _QM_FLOAT_POINT to) {
  return std::fabs(map[0] * from.x + map[1] * from.y + map[2] - to.x) +
         std::fabs(map[3] * from.x + map[4] * from.y + map[5] - to.y);
}

}  // namespace

AffineMap GetRTMatrix(const _QM_FLOAT_POINT* src, const _QM_FLOAT_POINT* dst, int count) {
  AffineSums sums;
  for (int i = 0; i < count; ++i) sums.Add(src[i], dst[i]);
  return sums.Solve();
}

int EstimateRigidTransform(const _QM_FLOAT_POINT* src, const _QM_FLOAT_POINT* dst, int count,
                           int min_count, AffineMap& map, int* inliers) {
  if (count < std::max(min_count, 3)) return 0;
  // Seeded alike on each call, which makes the result repeatable and keeps calls independent of
  // one another.
  std::minstd_rand random;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::optional<std::array<int, 3>> triangle = DrawTriangle(src, dst, count, random);
    if (!triangle) continue;
    map = FitChosen(src, dst, triangle->data(), 3);
    int agreeing = 0;
    for (int i = 0; i < count; ++i) {
      // Each attempt overwrites the list from its start, so it needs room for `count` indexes.
      if (Residual(map, src[i], dst[i]) < kInlierBelowPx) inliers[agreeing++] = i;
    }
    // Whole-number form of 70 %: of 5 pairs 4 must agree, since 30 is below 35.
    if (10 * agreeing >= 7 * count) {
      map = FitChosen(src, dst, inliers, agreeing);
      return agreeing;
    }
  }
  // The map and the list may now hold the remains of a failed attempt, so a caller has to go by
  // the count.
  return 0;
}

}  // namespace qm::forward
