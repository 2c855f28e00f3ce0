#pragma once

#include <cstdint>

#include "src/common/geometry_types.h"

/// The own vehicle's last few poses, dead-reckoned from speed and yaw rate. They serve to move a
/// road point seen earlier into the vehicle's present frame. Forward worker thread only.
namespace qm::forward {

constexpr int kTrajectoryLength = 6;

/// One motion sample, laid out as a positioning unit delivers it.
struct __attribute__((packed)) _GpsImuData {
  int64_t llTimeStamp;  ///< ms
  uint8_t reserved0[43];
  float fTurnRate;  ///< Degrees per second; goes with `fSpeed1` and `fSpeed2`.
  uint8_t reserved1[12];
  float fYawRate;  ///< Degrees per second; goes with `fSpeed`.
  uint8_t reserved2[9];
  float fSpeed;  ///< m/s
  uint8_t reserved3[9];
  float fSpeed1;
  uint8_t reserved4[4];
  float fSpeed2;
  uint8_t reserved5[12];
};
static_assert(sizeof(_GpsImuData) == 117);

/// Metres and radians in the frame of the first pose; y is forward, a left turn is positive.
struct _QM_GPSIMU_POSITION {
  float fX;
  float fY;
  float fTheta;
};

/// Forgets all samples and poses.
void DaxInitGpsImuData();

/// Whether the yaw-rate source is in use.
int DaxSetImuEffective(int effective);
int DaxGetImuStatus();

void DaxSetGpsImuData(const _GpsImuData& sample);

/// Each adds one pose from the two newest samples and returns the number of poses. The first uses
/// `fYawRate` and `fSpeed`, the second `fTurnRate` and the mean of the speed pair.
int DaxCalcHistoryDistanceByYawRate();
int DaxCalcHistoryDistance();

/// Moves `count` road points (mm) from the vehicle frame of `past` into that of `current`.
void DaxGetHistroyPointPosition(_QM_GPSIMU_POSITION current, _QM_GPSIMU_POSITION past,
                                const _QM_POINT* src, int count, _QM_POINT* dst);

/// The same from pose `index` into the newest pose. False when there is no such pose.
bool DaxGetPredictPoint(const _QM_POINT* src, int count, _QM_POINT* dst, int index);

/// Fills `DaxGetVehicleTrajectoryPtr` with the past positions as seen from the present one (mm);
/// all zero until the history is full.
void DaxGetVehicleTrajectory();

/// Fills `DaxGetRadiusPtr` with the turning radius (m) on the way to each pose and returns 0.
/// Until the history is full it only returns the number of poses.
int DaxVehicleTrajectoryRadius();

/// The number of 0.08 s frames in which the vehicle covers 15 m; 0 when the history is shorter.
int DaxGetHistoryFrameIndex();

int DaxGetDistanceNumbers();

/// Arrays of `kTrajectoryLength`, oldest first.
const _QM_GPSIMU_POSITION* DaxGetTrajecDist();
const _QM_POINT* DaxGetVehicleTrajectoryPtr();
const float* DaxGetRadiusPtr();

/// Hooks for a positioning unit that is polled and reports its heading; none is fitted.
inline void DaxGetGpsImuData() {}
inline float DaxVehicleChangeTheta() { return 0; }

}  // namespace qm::forward
