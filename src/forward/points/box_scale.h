#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

/// What a group's point tracks tell of its growth and motion in the image. Growth gives a time to
/// collision that does not depend on any distance.
namespace qm::forward {

/// Updates `fScaleTtc` and `bFrontStart` of a main target that is no person, and deletes those of
/// its tracks that do not move with the rest.
void QmGetBoxScale(const Frame& frame, const __AD_DATA_BUS& bus);

/// Measures every group's rate ratios and mean displacement.
void QmGetScaleBoxRange(const __AD_DATA_BUS& bus);

/// Lets the main target's `fScaleTtc` replace `fTtc` where it is believable.
void QmFusionTtc(_AD_GROUP& group);

/// Notices that the vehicle ahead has moved off while the own vehicle goes on standing.
void QmFrontVehicleStart(const Frame& frame, _AD_GROUP& group);

/// The mean of the three newest of up to `kRecentSamples` times, with single dropouts bridged.
/// Too few samples, or a plunge from none to imminent, clear `valid` and give `kNoTtcS`.
float QmFilterTTCData(const float* samples, int count, bool& valid);

/// The newest of `count` samples, oldest first; from ten on, as a line through all of them gives
/// it. `count` is at least 1, and may be as many as the caller holds.
float QmFilterTTCScaleData(const float* samples, int count);

/// Fits x = c[0] + c[1] y + c[2] y^2, with c[2] held near zero and drawn towards `prior` with
/// `prior_weight`. False for fewer than four points or a singular system.
bool QmFitRestrictTTCParameter(const _QM_FLOAT_POINT* points, double prior_weight, double prior,
                               int count, double (&c)[3]);

}  // namespace qm::forward
