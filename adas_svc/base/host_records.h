#pragma once

#include <cstddef>
#include <cstdint>

#include "adas/functions.h"
#include "adas/host_records.h"
#include "adas/layer_calibration.h"

// The host's parameter records are defined in adas/host_records.h, which hosts compile against.
// This header names them in the service's namespace and adds the service's own records derived
// from them.

namespace zq::rpc {

using ::capi_GetVaritateDbgInfo;
using ::capi_SendInitParamToSvc;
using ::capi_tagRESETSVCPARAM;
using ::CVemla_8103ParamExt;
using ::CVemla_BSDCameraCalibParam;
using ::CVemla_CameraInter;
using ::CVemla_CtrlAlgoFeed;
using ::CVemla_CtrlParam;
using ::CVemla_ReqPhotoParam;
using ::CVemla_tagAlgoAlarmStartTime;
using ::CVemla_tagAlgoParamExt;
using ::CVemla_tagAlgoParamExt2;
using ::CVemla_tagAlgoWranSpeedUp2;
using ::CVemla_tagDeviceParam;
using ::CVemla_tagOverloadParm;
using ::CVemla_tagWATERINJECEYIONParam;
using ::tagAsiCVemla_ADASCAMPARAM;
using ::tagAsiCVemla_BSDCONF;
using ::tagAsiCVemla_BSDDEMARCATE;
using ::tagAsiCVemla_BSDDEVICEID;
using ::tagAsiCVemla_BSDPARAM;
using ::tagAsiCVemla_BSDRESULT;
using ::tagAsiCVemla_DuaHeightByte;
using ::tagAsiCVemla_WARNPARAM;
using ::tagAsiCVemla_WATERINJECTIONCONF;
using ::tagAsiCVemla_WIDWDTMAP;

/// `CVemla_tagAlgoInitParam::FuncProp` counts from this version of its record on.
inline constexpr uint16_t kAlgoInitVersionFuncProp = 19;

// ---- Forward and driver cameras -----------------------------------------------------------------

struct _QmAdasCalibParams {
  int32_t nCalibStatus;
  _CameraCalibration camera;
  _CalibrationPoint vanish;
};
static_assert(sizeof(_QmAdasCalibParams) == 52);

struct Alg_Dms_CalibInfo {
  int32_t nCalibStatus;
  float fYaw;  ///< degrees
  float fPitch;
};
static_assert(sizeof(Alg_Dms_CalibInfo) == 12);

/// How squarely the driver faces the camera; degrees and pixels. The store always holds one: all
/// zero until an estimate is made and again once it is cleared, so that answer 121 is built from it
/// in every case and without an estimate gives the zero angles in its own unit, 900 each, beside a
/// quality of 0.
struct tagAsiDsmFrontalEstimate {
  float fRoll;  ///< Not measured: always 0, whose bytes are those of a 32-bit 0
  float fPitch;
  float fYaw;
  uint16_t uCenterX;
  uint16_t uCenterY;
  uint16_t uWidth;
  uint16_t uHeight;
  uint8_t uQuality;  ///< 1..255; 0 without a face
  uint8_t uReserved[3];
};
static_assert(sizeof(tagAsiDsmFrontalEstimate) == 24);

// ---- Blind spot ---------------------------------------------------------------------------------

constexpr bool IsBsdPosition(int position) {
  return position >= 0 && position < ASI_BSD_POSITION_COUNT;
}

/// `CVemla_BSDCameraCalibParam` in the algorithms' units.
struct _QmBsdCalibParams {
  int32_t nVehicle[6];  ///< The vehicle's geometry, which the host does not send
  int32_t nCameraHeight;
  float fCameraFocus;  ///< mm
  float fCameraDx;     ///< mm
  float fPitch;
  float fYaw;
  int32_t nBsdX;
  int32_t nBsdY;
  float fDistance[4];  ///< First, second, third, front; mm
  uint8_t uCamType;
  uint8_t uWarnVel[3];
  uint16_t uSpeedThreshold[2];
};
static_assert(sizeof(_QmBsdCalibParams) == 76);

// ---- Load, water tank and doors -----------------------------------------------------------------

constexpr bool IsDoor(int door) { return door >= 0 && door < ASI_DOOR_COUNT; }

}  // namespace zq::rpc
