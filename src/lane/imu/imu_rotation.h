#pragma once

#include "src/lane/imu/imu_state.h"

namespace qm::lane {

/// Integrates the bias-corrected angular rate from `from_ms` to `frame_ms` into the rotation
/// buffer, with the samples up to the one at `last_sample_ms`, and notes whether the vehicle
/// turned. Before the start-up estimate the result is the identity.
void IntegrateRotation(int64_t from_ms, int64_t last_sample_ms, int64_t frame_ms, ImuState& imu);

}  // namespace qm::lane
