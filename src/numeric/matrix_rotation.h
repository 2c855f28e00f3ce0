// Norms, cross products and angle-axis rotations on row-pointer matrices. Angles are radians.
//
// A matrix used as a vector is its first column when it has more rows than columns, else its first
// row. Routines ending in `Double` compute in double and round what they store. All are re-entrant.
#pragma once

#include "src/numeric/matrix.h"

namespace qm {

/// The length of a vector when `take_root` is 1, else its square.
float qmMatNorm(const qmMat* v, int take_root);
double qmMatNormDouble(const qmMat* v, int take_root);

/// b = a / |a|, with the length taken as at least 1e-6 (1e-9 in double). Returns `b`.
qmMat* qmMatNormalize(const qmMat* a, qmMat* b);
qmMat* qmMatNormalizeDouble(const qmMat* a, qmMat* b);

/// c = a x b, all three lying the way `a` does. Returns `c`.
qmMat* qmMatCross3d(const qmMat* a, const qmMat* b, qmMat* c);

/// The 3 x 3 matrix `s` with s * u = v x u, for a 3 x 1 `v`. Returns `s`.
qmMat* qmMatSkew(const qmMat* v, qmMat* s);

/// The rotation by `angle` about the unit vector `axis`. Returns `rotation`.
qmMat* qmMatRotationMatrix(float angle, const qmMat* axis, qmMat* rotation);
qmMat* qmMatRotationMatrixDouble(double angle, const qmMat* axis, qmMat* rotation);

/// Returns the angle of a rotation, 0 to pi, and writes its unit axis into the 3 x 1 `axis`. The
/// identity has the axis (1, 0, 0).
float qmMatAngleAxisFromRotationMatrix(const qmMat* rotation, qmMat* axis);
double qmMatAngleAxisFromRotationMatrixDouble(const qmMat* rotation, qmMat* axis);

}  // namespace qm
