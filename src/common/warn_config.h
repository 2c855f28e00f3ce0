#pragma once

#include <cstdint>

namespace qm {

/// The forward warnings' switches and thresholds. Speeds are in km/h, integer times in ms.
struct _QM_WARN_PARA_INI {
  int32_t nWarnStrategyType;
  int32_t bLdwOn;
  float fLdwVel;
  int32_t bFcwOn;
  float fFcwVel;
  int32_t bPcwOn;
  float fPcwVelHigh;
  float fPcwVelLow;
  int32_t bHmwOn;
  float fHmwVel;
  int32_t nHmwTime;
  int32_t bAEBOn;
  float fAEBVel;
  float fFcwDelat1, fFcwDelat2, fFcwDelat3, fFcwDelat4;
  float fPcwDelat1, fPcwDelat2, fPcwDelat3, fPcwDelat4;
  int32_t nUFcwTime;
  int32_t nFcwHighTime;
  int32_t reserved23[2];
  int32_t nPcwTime;
  int32_t reserved26[3];
  float fCarVel;
  float fMAXDecel;
  int32_t bDisableBrake;
  float fSteelWheelAngle;
  int32_t reserved33[4];
  int32_t bCrosssWalkOn;
  int32_t nLdwDistance;  // cm
  int32_t nFcwWarnSensitivity;
  int32_t reserved40[8];
};
static_assert(sizeof(_QM_WARN_PARA_INI) == 192);

}  // namespace qm
