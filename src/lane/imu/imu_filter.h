// Fuses accelerometer, gyroscope and wheel speed to keep track of gravity while the vehicle
// accelerates and turns.
#pragma once

#include "src/lane/imu/imu_state.h"

namespace qm::lane {

/// Consumes the samples up to the one after `time_ms`, as far as they have arrived, and updates
/// the tilt. False when the filter has not been started or has got that far already.
bool AdvanceFilter(int64_t time_ms, ImuState& imu);

/// The rotation that turns the camera's y axis onto the direction in which things fall.
[[nodiscard]] cv::Matx33f TiltAgainstGravity(const ImuState& imu);

}  // namespace qm::lane
