// The ring of inertial samples, and what is learnt from them while the vehicle stands still.
#pragma once

#include <optional>

#include "src/lane/imu/imu_state.h"

namespace qm::lane {

/// False for a sample with a value that is no finite number or lies beyond what any vehicle's
/// sensor reads: such a sample is not stored.
[[nodiscard]] bool IsPlausibleSample(const _Qm_Imu_data_& host_sample);

/// False for a stored sample whose angular rate is faster than a whole turn a second, which no
/// vehicle makes, body roll and pitch on the worst of roads included: a fault of the sensor. Those
/// who read the rate take such a sample for one in which the vehicle did not turn.
[[nodiscard]] bool IsVehicleTurn(const _Qm_Imu_data_& sample);

/// Converts a sample from the host's units and stores it.
void StoreSample(const _Qm_Imu_data_& host_sample, ImuSamples& samples);

/// The time from sample `number - 1` to sample `number` on the samples' own stream: the
/// difference of their stamps where it is above zero and at most `kLongestSampleStepMs`, else
/// one nominal period. `number` is above the oldest kept sample.
[[nodiscard]] int64_t StepMs(const ImuSamples& samples, int64_t number);

/// Whether the stamp of every sample after `number`, up to the newest, advanced normally from the
/// one before it, so that a time on the samples' clock says which of them are new. `number` is
/// one of the kept samples.
[[nodiscard]] bool StampsAdvanceSince(const ImuSamples& samples, int64_t number);

/// The number of the newest sample within 10 ms of `time_ms`, if any.
[[nodiscard]] std::optional<int64_t> MatchSample(const ImuSamples& samples, int64_t time_ms);

/// The number of the newest sample within 10 ms of `time_ms`; of the newest of all without one.
[[nodiscard]] int64_t FindSample(const ImuSamples& samples, int64_t time_ms);

/// Puts a frame's time on the samples' clock. While samples arrive and the frame lies farther
/// from the newest of them than frames ever do on one clock, the host's frame and sample clocks no
/// longer agree; the frame is then taken to be at that sample, and so, by the same shift, are
/// the later frames and the previous one.
[[nodiscard]] int64_t FrameOnSampleClock(int64_t frame_ms, ImuState& imu);

/// After three seconds at standstill: measures the biases, gravity and the sensor's noise, starts
/// the filter from them and sets the success flag. Changes nothing otherwise.
void EstimateAtStandstill(ImuState& imu);

/// After five seconds at standstill: measures the gyroscope's bias alone, at most once a second.
void EstimateGyroBias(ImuState& imu);

}  // namespace qm::lane
