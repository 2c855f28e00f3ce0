// Between the 1280 x 720 camera image and a flat road. Ground x is lateral, positive to the right,
// and y is the distance ahead, both in the unit of the camera height (mm in the settings).
#pragma once

#include "src/common/geometry_types.h"
#include "src/common/settings.h"

namespace qm {

// These two use the current settings (`qmGetSettings`). They are not exact inverses: the first
// takes the vanishing point as the optical centre and the second the principal point.

/// `pixel` must lie below the horizon.
void qmTransImage2Ground(_QM_POINT pixel, _QM_FLOAT_POINT* ground);
void qmTransGround2Image(_QM_FLOAT_POINT ground, _QM_POINT* pixel);

/// `qmTransGround2Image` for any camera.
[[nodiscard]] _QM_POINT GroundToImage(const _QM_SETTINGS& camera, _QM_FLOAT_POINT ground);

// A level pinhole camera given by its height, its focal lengths in pixels and its vanishing point.
void qmTransWorldpt2Image(_QM_FLOAT_POINT ground, float height, float fx, float fy,
                          _QM_POINT origin, _QM_POINT* pixel);
void qmTransImage2Worldpt(_QM_POINT pixel, float height, float fx, float fy, _QM_POINT origin,
                          _QM_FLOAT_POINT* ground);

/// Completes `settings` from a vanishing point in working-image pixels: the principal point, the
/// ground scales and the columns of the vehicle's sides. The ground is measured with the camera
/// of `settings` itself, not with the current one. Returns `settings`.
_QM_SETTINGS* qmGetIPM(_QM_FLOAT_POINT vanishing, _QM_SETTINGS* settings);

/// The last step of `qmGetIPM`. Distances are computed where they are needed, so it adds nothing.
inline _QM_SETTINGS* qmGenDistance(_QM_SETTINGS* settings) { return settings; }

}  // namespace qm
