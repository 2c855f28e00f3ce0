#pragma once

#include <cstdint>

namespace qm::pipeline {

/// The muck-truck blind-spot parameters, with the values that hold without their INI file. They
/// are loaded and printed, and none has an effect: a frame is judged by the speed that came with
/// it, from a camera or from recorded video alike.
struct _MuckParaIni {
  int32_t bFreeSpaceLimitEnable = 0;
  int32_t bAlarmEnableFlag = 1;
  int32_t bPreAlarmEnableFlag = 1;
  int32_t bTTCWarnEnableFlag = 0;
  int32_t bDetectEnableFlag = 1;
  float fPreAlarmXDist_Stright = 0.9f;
  float fPreAlarmYDist_Stright = 16;
  float fAlarmXDist_Stright = 0.9f;
  float fAlarmYDist_Stright = 16;
  float fPreAlarmXDist_Turn = 4;
  float fPreAlarmYDist_Turn = 15;
  float fAlarmXDist_Turn = 0.8f;
  float fAlarmYDist_Turn = 15;
  float fEnableSpeedUpper = 150;
  float fEnableSpeedLower = 0;
  float fDisableSpeed = 5;
  float fTTC_Threshold = 2;
  float fFilterFactor = 5;
  float fAngleTransFactor = 21;
  float fAlphaTh = 10;
  float fSteeringAngleTh = 210;
  float fCarVel = 60;
  float fAreaSpeeds[3] = {30, 30, 30};
};
static_assert(sizeof(_MuckParaIni) == 100);

[[nodiscard]] _MuckParaIni LoadMuckIni(const char* path);

}  // namespace qm::pipeline
