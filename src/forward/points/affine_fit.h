#pragma once

#include <array>

#include "src/common/geometry_types.h"

/// Fits an affine map to pairs of image points. Re-entrant; allocates nothing.
namespace qm::forward {

/// (a, b, c, d, e, f) with u = a x + b y + c and v = d x + e y + f.
using AffineMap = std::array<double, 6>;

/// The least-squares map from `src` to `dst`; all zero when the points do not determine one.
AffineMap GetRTMatrix(const _QM_FLOAT_POINT* src, const _QM_FLOAT_POINT* dst, int count);

/// Finds a map that takes at least 70 % of the `count` pairs to within two pixels, by trying
/// triples at random. Returns the number of those pairs, whose indexes go to `inliers`, or 0 for
/// fewer than `min_count` pairs or no such map. The same input always gives the same result.
int EstimateRigidTransform(const _QM_FLOAT_POINT* src, const _QM_FLOAT_POINT* dst, int count,
                           int min_count, AffineMap& map, int* inliers);

}  // namespace qm::forward
