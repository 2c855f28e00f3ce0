// The ring of inertial samples, and what is learnt from them while the vehicle stands still.
#pragma once

#include "src/lane/imu/imu_state.h"

namespace qm::lane {

/// Converts a sample from the host's units and stores it.
void StoreSample(const _Qm_Imu_data_& host_sample, ImuSamples& samples);

/// The number of the newest sample within 10 ms of `time_ms`; of the newest of all without one.
[[nodiscard]] int64_t FindSample(const ImuSamples& samples, int64_t time_ms);

/// After three seconds at standstill: measures the biases, gravity and the sensor's noise, starts
/// the filter from them and sets the success flag. Changes nothing otherwise.
void EstimateAtStandstill(ImuState& imu);

/// After five seconds at standstill: measures the gyroscope's bias alone, at most once a second.
void EstimateGyroBias(ImuState& imu);

}  // namespace qm::lane
