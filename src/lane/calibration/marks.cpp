#include "src/lane/calibration/marks.h"

#include <utility>

#include "src/common/numeric_cast.h"
#include "src/common/print.h"

namespace qm::lane {
namespace {

// a x + b y = c
struct Line {
  double a, b, c;
};

Line Through(_QM_POINT p, _QM_POINT q) {
  const double a = static_cast<double>(q.y) - p.y;
  const double b = static_cast<double>(p.x) - q.x;
  return {a, b, a * p.x + b * p.y};
}

std::optional<_QM_POINT> Crossing(Line l, Line m) {
  const double determinant = l.a * m.b - m.a * l.b;
  if (determinant == 0) return std::nullopt;
  return _QM_POINT{SaturateCast((l.c * m.b - m.c * l.b) / determinant),
                   SaturateCast((l.a * m.c - m.a * l.c) / determinant)};
}

}  // namespace

void SwapQuadrilateral(_QM_POINT* marks) {
  QM_PRINT("enter SwapQuadrilateral\n");
  for (int i = 0; i + 1 < kMarkCount; ++i) {
    for (int j = kMarkCount - 1; j > i; --j) {
      if (marks[j].x >= marks[j - 1].x) continue;
      QM_PRINT("i=%d,j=%d,pPoint[j].x=%d,pPoint[j - 1].x=%d\n", i, j, marks[j].x, marks[j - 1].x);
      std::swap(marks[j], marks[j - 1]);
    }
  }
}

std::optional<MarkLines> CalcVanishPoint(const _QM_POINT* marks) {
  constexpr Line kBottomRow{0, 1, kCameraHeight};
  const Line left = Through(marks[0], marks[1]);
  const Line right = Through(marks[2], marks[3]);
  const std::optional<_QM_POINT> left_bottom = Crossing(left, kBottomRow);
  const std::optional<_QM_POINT> right_bottom = Crossing(right, kBottomRow);
  const std::optional<_QM_POINT> vanishing = Crossing(left, right);
  // A level line meets the other on its own row, which puts its marks on the horizon, where no
  // mark on the road can be. A vertical line is taken like any other, and the crossing is always
  // where the marks say, whatever an earlier calibration found: (600,700) and (600,500) on the
  // left with (800,400) and (1000,600) on the right give (600,200).
  if (!left_bottom || !right_bottom || !vanishing) return std::nullopt;
  return MarkLines{*left_bottom, *right_bottom, *vanishing};
}

}  // namespace qm::lane
