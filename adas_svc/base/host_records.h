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

using AlgoInterRecord = ::CVemla_AlgoInterRecord;
using BsdBands = ::CVemla_BsdBands;
using BsdLine = ::CVemla_BsdLine;
using BsdPolylines = ::CVemla_BsdPolylines;
using CanDataHead = ::CVemla_CanDataHead;
using CommonDataHead = ::CVemla_CommonDataHead;
using Ext2Event = ::CVemla_Ext2Event;
using FeedWindow = ::CVemla_FeedWindow;
using HostPoint = ::CVemla_HostPoint;
using HostRect = ::CVemla_HostRect;
using UpgradeInfoHead = ::CVemla_UpgradeInfoHead;

inline constexpr uint8_t kRecordValid = ASI_RECORD_VALID;

/// `CVemla_tagAlgoInitParam::FuncProp` counts from this version of its record on.
inline constexpr uint16_t kAlgoInitVersionFuncProp = 19;

inline constexpr int kReferenceWidth = ASI_REFERENCE_WIDTH;
inline constexpr int kReferenceHeight = ASI_REFERENCE_HEIGHT;

// ---- Warning settings ---------------------------------------------------------------------------

inline constexpr uint16_t kExtVersionEvents = ASI_EXT_VERSION_EVENTS;
inline constexpr uint16_t kExtVersionSimilarity = ASI_EXT_VERSION_SIMILARITY;

inline constexpr uint8_t kExt2VersionLevels = ASI_EXT2_VERSION_LEVELS;
inline constexpr uint8_t kExt2VersionBeltMode = ASI_EXT2_VERSION_BELT_MODE;
inline constexpr uint8_t kExt2VersionLanes = ASI_EXT2_VERSION_LANES;

inline constexpr uint8_t k8103WholeBlock = ASI_8103_WHOLE_BLOCK;
inline constexpr uint8_t k8103BsdItems = ASI_8103_BSD_ITEMS;

// ---- Forward and driver cameras -----------------------------------------------------------------

inline constexpr uint8_t kForwardCameraType = ASI_FORWARD_CAMERA_TYPE;
inline constexpr uint32_t kAlgoInterMarker = ASI_ALGO_INTER_MARKER;

/// Progress of the forward or the driver camera's calibration.
enum CalibStatus : int32_t {
  kCalibPending = ASI_CALIB_PENDING,
  kCalibDone = ASI_CALIB_DONE,
  kCalibSelfLearned = ASI_CALIB_SELF_LEARNED,
  kCalibAutomatic = ASI_CALIB_AUTOMATIC,
  kCalibFailed = ASI_CALIB_FAILED,
};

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

/// Where a blind-spot camera sits. Indexes everything that is kept per camera.
enum e_QM_BSD_DEVICE_INSTALL : int {
  kBsdRightFront = ASI_BSD_RIGHT_FRONT,
  kBsdLeftFront = ASI_BSD_LEFT_FRONT,
  kBsdRightRear = ASI_BSD_RIGHT_REAR,
  kBsdLeftRear = ASI_BSD_LEFT_REAR,
  kBsdFront = ASI_BSD_FRONT,
  kBsdRear = ASI_BSD_REAR,
};
inline constexpr int kBsdPositionCount = ASI_BSD_POSITION_COUNT;

constexpr bool IsBsdPosition(int position) { return position >= 0 && position < kBsdPositionCount; }

inline constexpr uint8_t kBsdPolylineVersion = ASI_BSD_POLYLINE_VERSION;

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

inline constexpr int kDoorCount = ASI_DOOR_COUNT;  ///< 0 the front door, 1 the rear door

constexpr bool IsDoor(int door) { return door >= 0 && door < kDoorCount; }

inline constexpr uint8_t kRegionKindPassenger = ASI_REGION_KIND_PASSENGER;
inline constexpr uint8_t kRegionKindPedestrian = ASI_REGION_KIND_PEDESTRIAN;

// ---- Device and control -------------------------------------------------------------------------

inline constexpr uint8_t kInitVersionExt2 = ASI_INIT_VERSION_EXT2;
inline constexpr uint8_t kInitVersionSpeed2 = ASI_INIT_VERSION_SPEED2;
inline constexpr uint8_t kInitVersionDuaHigh = ASI_INIT_VERSION_DUA_HIGH;
inline constexpr uint8_t kInitVersionWaterConf = ASI_INIT_VERSION_WATER_CONF;

}  // namespace zq::rpc
