// The vehicle's signals as the layer knows them. Today the host supplies only the speed.
#pragma once

#include <cstdint>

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

/// Copy the process-wide CAN record out and in, whole, from any thread. -1 for null, else 0.
int QmGetCanInfo(_QM_CAN_INFO_512* out);
int QmSetCanInfo(const _QM_CAN_INFO_512* in);

/// The signals of the frame that the calling thread is working on. Every channel worker has its
/// own record, so a frame is never judged with another camera's half-written values.
[[nodiscard]] qm_car_info_input* qmGetCanInfo();

}  // namespace qm
