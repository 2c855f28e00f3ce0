// The vehicle's signals as the layer knows them. Today the host supplies only the speed.
#pragma once

#include <cstdint>

#include "adas/vehicle_speed.h"

namespace qm {

/// The vehicle CAN record, exchanged as a whole.
struct _QM_CAN_INFO_512 {
  int32_t nReserved0;
  int32_t nTurnLeft;   ///< 1 while the left turn signal is on.
  int32_t nTurnRight;  ///< 1 while the right turn signal is on.
  int32_t nBrake;
  float fVelocity;  ///< km/h
  int32_t nReserved1[7];
  float fYawRate;  ///< Degrees per second.
  int32_t nReserved2[115];
};
static_assert(sizeof(_QM_CAN_INFO_512) == 512);

/// The signals that belong to the frame in hand, for the lane and forward tracking code.
struct qm_car_info_input {
  int32_t nReserved0;
  int32_t nTurnLeft;
  int32_t nTurnRight;
  int32_t nBrake;
  float fVelocity;        ///< km/h
  float fWheelAngles[3];  ///< Degrees; 360 stands for "not measured".
  int32_t nReserved1[4];
  float fYawRate;  ///< Degrees per second.
  int32_t nReserved2[18];
};
static_assert(sizeof(qm_car_info_input) == 124);

/// The speeds that the layer works with, km/h: what the host's vehicle record can carry in its
/// one byte. Reversing, or a sensor's offset about standstill, counts as standing, since every
/// warning that a speed gates concerns driving forward.
inline constexpr float kSlowestKmh = zq::vehicle::SpeedModel::kSlowestKmh;
inline constexpr float kFastestKmh = zq::vehicle::SpeedModel::kFastestKmh;

/// A finite speed, clamped to kSlowestKmh .. kFastestKmh. Not for NaN.
[[nodiscard]] float ClampedSpeedKmh(float speed_kmh);

/// The speed that a channel takes from the host's frames as they are offered: a finite speed
/// clamped to the range; one that is no finite number (NaN, an infinity), or 255 and beyond (a
/// bus's "no value"), passed on as NaN, "no speed". The worker reads what it is given through the
/// vehicle's speed model
/// (`TakeFrameSpeed`), on the channel's own clock.
class HostSpeed {
 public:
  [[nodiscard]] float Take(float reported_kmh);
};

/// The speed of the frame that the calling worker is working on, read through the vehicle's speed
/// model (adas/vehicle_speed.h) from the speeds of that worker's own frames at `now_ms` of its
/// channel's clock: a fault of the signal is held as the model says, and no value keeps the last
/// speed for a second of the channel's time, after which the speed is unknown and reads as 0.
[[nodiscard]] float TakeFrameSpeed(float reported_kmh, uint64_t now_ms);

/// The speed of a frame whose speed the vehicle's speed model has already given: as it stands,
/// within the range; one that is no finite number is unknown, and reads as kSlowestKmh.
[[nodiscard]] float JudgedFrameSpeed(float judged_kmh);

/// Called by each channel worker as it starts: from then on, on that thread, the CAN record of
/// `QmGetCanInfo` and `QmSetCanInfo` is the worker's own, so that a frame is judged by its own
/// camera's vehicle record and speed, never by one that another camera published; and the speed
/// model starts afresh. Other threads share one process-wide record.
void UseOwnVehicleRecord();

/// Copy the CAN record (the worker's own on a worker, else the process-wide one) out and in, whole.
/// -1 for null, else 0. The record's speed follows the rule of `ClampedSpeedKmh`; one that is no
/// finite number leaves the speed that the record held.
int QmGetCanInfo(_QM_CAN_INFO_512* out);
int QmSetCanInfo(const _QM_CAN_INFO_512* in);

/// The signals of the frame that the calling thread is working on. Every channel worker has its
/// own record, so a frame is never judged with another camera's half-written values.
[[nodiscard]] qm_car_info_input* qmGetCanInfo();

}  // namespace qm
