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

/// The speeds that the layer works with, km/h: what the host's vehicle record can carry in its
/// one byte. Reversing, or a sensor's offset about standstill, counts as standing, since every
/// warning that a speed gates concerns driving forward.
inline constexpr float kSlowestKmh = 0;
inline constexpr float kFastestKmh = 255;

/// A finite speed, clamped to kSlowestKmh .. kFastestKmh. Not for NaN.
[[nodiscard]] float ClampedSpeedKmh(float speed_kmh);

/// The speed that a channel takes from the host's frames, one after another. A finite speed is
/// clamped to the range. One that is no finite number (NaN, an infinity) carries no measurement:
/// the last speed taken stands for it, for up to kHoldFrames frames in a row, after which the
/// vehicle counts as standing until a finite speed comes. So a single odd value changes nothing,
/// and a host that stops sending a speed cannot leave an old one standing for good.
class HostSpeed {
 public:
  static constexpr uint32_t kHoldFrames = 25;  // One second at the host's frame rate.

  [[nodiscard]] float Take(float reported_kmh);

 private:
  float last_kmh_ = kSlowestKmh;
  uint32_t held_frames_ = 0;
};

/// Copy the process-wide CAN record out and in, whole, from any thread. -1 for null, else 0. The
/// record's speed follows the rule of `ClampedSpeedKmh`; one that is no finite number leaves the
/// speed that the record held.
int QmGetCanInfo(_QM_CAN_INFO_512* out);
int QmSetCanInfo(const _QM_CAN_INFO_512* in);

/// The signals of the frame that the calling thread is working on. Every channel worker has its
/// own record, so a frame is never judged with another camera's half-written values.
[[nodiscard]] qm_car_info_input* qmGetCanInfo();

}  // namespace qm
