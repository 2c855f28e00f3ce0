#pragma once

#include <cstddef>
#include <cstdint>

#include "adas/functions.h"
#include "adas/layer_calibration.h"

// The parameter records that the host sends, keeps in its EEPROM and reads back. They are
// little-endian and have no gaps; every field is naturally aligned, so none needs packing. Reserved
// bytes are kept and returned unchanged. The records that also cross the algorithm layer's
// interface are in adas/functions.h.
//
// Events: Dfw eye closing, Dya yawning, Ddw distraction, Dca phone call, Dsa smoking, Dcw camera
// covered, Daa driver absent, Deba eyes masked, Fcw forward collision, Hwl headway, Ldw lane
// departure. "DetTime" is how long a cause must last, "DuaTime" the interval between two warnings,
// and "UpSpeed" the speed in km/h from which an event warns. A switch is on when it is not zero.

namespace zq::rpc {

/// What a record's validity byte holds when the record counts.
inline constexpr uint8_t kRecordValid = 0x55;

/// `CVemla_tagAlgoInitParam::FuncProp` counts from this version of its record on.
inline constexpr uint16_t kAlgoInitVersionFuncProp = 19;

/// The image that pixel coordinates refer to unless a record names its own size.
inline constexpr int kReferenceWidth = 1280;
inline constexpr int kReferenceHeight = 720;

struct HostPoint {
  uint16_t x;
  uint16_t y;
};

// ---- Warning settings ---------------------------------------------------------------------------

struct tagAsiCVemla_WARNPARAM {
  uint8_t u8DfwEnable;
  uint8_t u8DfwDetTime;    ///< 0.5 s
  uint16_t u16DfwDuaTime;  ///< s
  uint8_t u8DfwUpSpeed;
  uint8_t u8DyaEnable;
  uint16_t u16DyaDuaTime;  ///< s
  uint8_t u8DyaDetTime;    ///< 0.5 s
  uint8_t u8DyaUpSpeed;
  uint8_t u8DdwEnable;
  uint8_t u8DdwDetTime;    ///< 0.5 s
  uint16_t u16DdwDuaTime;  ///< s
  uint8_t u8DdwUpSpeed;
  uint8_t u8DcaEnable;
  uint16_t u16DcaDuaTime;  ///< s
  uint8_t u8DcaDetTime;    ///< 0.5 s
  uint8_t u8DcaUpSpeed;
  uint8_t u8DsaEnable;
  uint8_t u8DsaDetTime;    ///< 0.5 s
  uint16_t u16DsaDuaTime;  ///< s
  uint8_t u8DsaUpSpeed;
  uint8_t u8DcwEnable;
  uint8_t u8DcwDetTime;  ///< s
  uint8_t u8DcwUpSpeed;
  uint16_t u16DcwDuaTime;  ///< s
  uint8_t u8DaaEnable;
  uint8_t u8DaaDetTime;    ///< s, low byte
  uint16_t u16DaaDuaTime;  ///< s
  uint8_t u8DaaUpSpeed;
  uint8_t u8FcwEnable;
  uint8_t u8FcwWarnThre;  ///< Time to collision, 0.1 s
  uint8_t u8FcwUpSpeed;
  uint16_t u16FcwDuaTime;  ///< 0.1 s
  uint8_t u8HwlEnable;
  uint8_t u8HmwNoticeThre;  ///< Headway, 0.1 s
  uint16_t u16HwlDuaTime;   ///< 0.1 s
  uint8_t u8HwlUpSpeed;
  uint8_t u8LdwEnable;
  uint16_t u16LdwDuaTime;     ///< 0.1 s
  uint8_t u8LdwMinCorssTime;  ///< Distance code: 0..20 as it is, 21..40 for -1..-20
  uint8_t u8LdwUpSpeed;
  uint8_t u8Reserved;
  uint8_t u8DaaDetTimeHigh;
  uint16_t u16AdasX;  ///< The forward camera's vanishing point, pixels
  uint16_t u16AdasY;
};
static_assert(sizeof(tagAsiCVemla_WARNPARAM) == 56);

/// The third, highest byte of each warning interval in seconds.
struct tagAsiCVemla_DuaHeightByte {
  uint8_t uValid;
  uint8_t uReserved;
  uint8_t u8Dfw;
  uint8_t u8Dya;
  uint8_t u8Ddw;
  uint8_t u8Dca;
  uint8_t u8Dsa;
  uint8_t u8Dcw;
  uint8_t u8Daa;
  uint8_t u8Deba;
  uint8_t u8Belt;
  uint8_t u8Phone;
  uint8_t u8Hand;
  uint8_t uSpare[15];
};
static_assert(sizeof(tagAsiCVemla_DuaHeightByte) == 28);

struct CVemla_tagAlgoWranSpeedUp2 {
  uint8_t uVersion;
  uint8_t uValid;
  uint8_t u8SpeedLevel[46];  ///< Per event, km/h
};
static_assert(sizeof(CVemla_tagAlgoWranSpeedUp2) == 48);

/// Times are seconds. "Ob" is load above the cargo-box side, "Hand" hands off the wheel.
struct CVemla_tagAlgoParamExt {
  uint8_t uValid;
  uint8_t uSize;
  uint16_t uVersion;
  // Head-turn thresholds in degrees. A value above 90 stands for value - 91 and also switches on
  // the detail log of the algorithm objects that watch it.
  uint8_t uDDWAngThldLeft;
  uint8_t uDDWAngThldRight;
  uint8_t uDDWAngThldUp;
  uint8_t uDDWAngThldDown;
  // From `kExtVersionEvents` on:
  uint8_t u8ObEnable;
  uint8_t u8ObDetTime;
  uint16_t u16ObDuaTime;
  uint8_t u8ObUpSpeed;
  uint8_t u8BeltEnable;
  uint8_t u8BeltDetTime;
  uint8_t u8BeltUpSpeed;
  uint16_t u16BeltDuaTime;
  uint8_t u8PhoneEnable;
  uint8_t u8PhoneDetTime;
  uint16_t u16PhoneDuaTime;
  uint8_t u8PhoneUpSpeed;
  uint8_t u8HandEnable;
  uint8_t u8HandDetTime;
  uint8_t u8HandUpSpeed;
  uint16_t u16HandDuaTime;
  uint8_t u8DebaEnable;
  uint8_t u8DebaDetTime;
  uint16_t DebaDuaTime;
  uint8_t u8DebaUpSpeed;
  uint8_t u8BsdEnable;
  uint8_t u8BsdMaxSpeed;
  uint8_t u8BsdMinSpeed;
  uint16_t u16BsdDuaTime;
  // From `kExtVersionSimilarity` on; percent:
  uint8_t u8FaceSimUp;
  uint8_t u8FaceSimDown;
};
static_assert(sizeof(CVemla_tagAlgoParamExt) == 40);

inline constexpr uint16_t kExtVersionEvents = 17;
inline constexpr uint16_t kExtVersionSimilarity = 18;

struct Ext2Event {
  uint8_t u8Enable;
  uint8_t u8DetTime;    ///< s unless noted
  uint16_t u16DuaTime;  ///< s
  uint8_t u8MaxSpeed;
  uint8_t u8MinSpeed;
};

struct CVemla_tagAlgoParamExt2 {
  uint8_t uVersion;
  uint8_t uValid;
  Ext2Event Pcw;    ///< Pedestrian collision; the time is the warning time.
  Ext2Event Cross;  ///< Cross-walk
  Ext2Event Unused3;
  Ext2Event UrbanFcw;      ///< The time is the warning time, 0.1 s.
  Ext2Event Noalign;       ///< Driver not aligned to the camera
  Ext2Event ContinualLdw;  ///< From `kExt2VersionLanes` on
  Ext2Event Unused7;
  Ext2Event Unused8;
  Ext2Event AdCamShi;  ///< Forward camera covered; the time is the hold time.
  Ext2Event Occupy;    ///< Fast lane occupied, from `kExt2VersionLanes` on; the time counts 10 s.
  uint8_t u8DmsLevel[3];  ///< From `kExt2VersionLevels` on
  uint8_t u8BeltMode;     ///< From `kExt2VersionBeltMode` on
  // Never taken from the host:
  uint8_t u8Reserved;
  uint8_t u8OccupyTime2;  ///< 5 s
};
static_assert(sizeof(CVemla_tagAlgoParamExt2) == 68);

inline constexpr uint8_t kExt2VersionLevels = 1;
inline constexpr uint8_t kExt2VersionBeltMode = 3;
inline constexpr uint8_t kExt2VersionLanes = 4;

/// Parameters that the host passes on from its platform's message 0x8103.
struct CVemla_8103ParamExt {
  uint8_t uVersion;
  uint8_t uReserved[5];
  uint8_t uMSgType;
  uint8_t uSize;  ///< The payload's length as the host claims it; may exceed `uData`.
  uint8_t uData[128];
};
static_assert(sizeof(CVemla_8103ParamExt) == 136);

inline constexpr uint8_t k8103WholeBlock = 1;
inline constexpr uint8_t k8103BsdItems = 2;

/// Warning id to warning type; carried, never interpreted.
struct tagAsiCVemla_WIDWDTMAP {
  uint8_t uData[8];
};

/// When each alarm last sounded, in seconds of the terminal's calendar.
struct CVemla_tagAlgoAlarmStartTime {
  uint8_t uValid;
  uint8_t uReserved[3];
  uint32_t uDfw;
  uint32_t uDya;
  uint32_t uDdw;
  uint32_t uDca;
  uint32_t uDsa;
  uint32_t uDcw;
  uint32_t uDaa;
  uint32_t uDeba;
  uint32_t uBelt;
  uint32_t uPhone;
  uint32_t uHand;
  uint8_t uSpare[32];
};
static_assert(sizeof(CVemla_tagAlgoAlarmStartTime) == 80);

// ---- Forward and driver cameras -----------------------------------------------------------------

/// How the forward camera is installed; cm.
struct tagAsiCVemla_ADASCAMPARAM {
  uint8_t High;
  uint8_t FDistance;     ///< From the vehicle's front
  uint8_t LeftDistance;  ///< From the vehicle's left side
  uint8_t CarWidth;
  uint16_t WheelBase;
  uint16_t BWheelBase;  ///< From the rear axle to the vehicle's front
};
static_assert(sizeof(tagAsiCVemla_ADASCAMPARAM) == 8);

struct CVemla_CameraInter {
  uint8_t uTarget;
  uint8_t uSrc;
  uint8_t uReserved[2];
  uint8_t uValid;
  uint8_t uCamType;
  uint8_t uSpare[2];
  uint32_t uFocus;  ///< 0.001 mm
  uint32_t uCamDx;  ///< Pixel size, 0.000001 mm
};
static_assert(sizeof(CVemla_CameraInter) == 16);

inline constexpr uint8_t kForwardCameraType = 1;

/// Progress of the forward or the driver camera's calibration.
enum CalibStatus : int32_t {
  kCalibPending = 0,
  kCalibDone = 1,
  kCalibSelfLearned = 2,  ///< The forward camera has found its vanishing point while driving.
  kCalibAutomatic = 3,
  kCalibFailed = 4,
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

/// The driver camera's calibration as the host keeps it.
struct AlgoInterRecord {
  uint32_t uMarker;
  float fYaw;
  float fPitch;
  float fRoll;
  uint8_t uCalibStatus;
  uint8_t uReserved[63];
};
static_assert(sizeof(AlgoInterRecord) == 80);

inline constexpr uint32_t kAlgoInterMarker = 0x00015055;

struct CVemla_ReqPhotoParam {
  uint8_t uReserved[2];
  uint8_t uTime;  ///< How long to look for the most frontal picture, s
  uint8_t uSpare[13];
};
static_assert(sizeof(CVemla_ReqPhotoParam) == 16);

/// How squarely the driver faces the camera; degrees and pixels.
struct tagAsiDsmFrontalEstimate {
  float fRoll;  ///< Not measured: always 0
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
  kBsdRightFront = 0,
  kBsdLeftFront = 1,
  kBsdRightRear = 2,
  kBsdLeftRear = 3,
  kBsdFront = 4,
  kBsdRear = 5,
};
inline constexpr int kBsdPositionCount = 6;

constexpr bool IsBsdPosition(int position) { return position >= 0 && position < kBsdPositionCount; }

/// How the host names a blind-spot camera.
struct tagAsiCVemla_BSDDEVICEID {
  uint8_t Deviceid;  ///< 1 rear, 2 left, 3 right, 4 front
  uint8_t Dettype;   ///< On the left and right: 1 the rear camera, anything else the front one
};

struct tagAsiCVemla_BSDCONF {
  uint32_t USustainTime;
  float FThreash;
  uint32_t USuppress;
};
static_assert(sizeof(tagAsiCVemla_BSDCONF) == 12);

/// An edge of a watched band, from (X1, Y1) to (X2, Y2).
struct BsdLine {
  uint32_t X1;
  uint32_t Y1;
  uint32_t X2;
  uint32_t Y2;
};

/// The vehicle's edge `B` and the outer edges of three bands, `O1` nearest and `O3` farthest.
struct BsdBands {
  BsdLine B;
  BsdLine O3;
  BsdLine O2;
  BsdLine O1;
};

struct BsdPolylines {
  HostPoint Point[3][5];
  uint32_t Reserved;
};

/// One camera's warning zones. A point's x and y are multiplied by `Width` / 1280 and `Height` /
/// 720 to give pixels of the 1280 x 720 frame; a size of 0 is taken as 1280 x 720.
struct tagAsiCVemla_BSDDEMARCATE {
  uint8_t Deviceid;
  uint8_t Dettype;
  uint8_t Version;
  uint8_t Reserved;
  uint32_t Width;
  uint32_t Height;
  uint32_t Collision;
  union {
    BsdBands Bands;          ///< Below `kBsdPolylineVersion`
    BsdPolylines Polylines;  ///< From it on
  };
};
static_assert(sizeof(tagAsiCVemla_BSDDEMARCATE) == 80);

inline constexpr uint8_t kBsdPolylineVersion = 16;

struct tagAsiCVemla_BSDPARAM {
  tagAsiCVemla_BSDCONF Conf;
  tagAsiCVemla_BSDDEMARCATE Demarcate;
};
static_assert(sizeof(tagAsiCVemla_BSDPARAM) == 92);

struct CVemla_BSDCameraCalibParam {
  uint8_t uValid;
  uint8_t Deviceid;
  uint8_t Dettype;
  uint8_t uCamType;
  uint16_t uCameraHeight;  ///< mm
  uint16_t uReserved;
  uint32_t uFocus;     ///< 0.001 mm
  uint32_t uCameraDx;  ///< Pixel size, 0.0000001 mm
  uint16_t uPitch;     ///< Thousandths
  uint16_t uYaw;       ///< Thousandths
  uint16_t uBsdX;
  uint16_t uBsdY;
  uint16_t uDistance[6];  ///< First, second, third, front, left, right; mm
  uint8_t uWarnVel[3];
  uint8_t uSpeedThreshold[2];
  uint8_t uSpare[7];
};
static_assert(sizeof(CVemla_BSDCameraCalibParam) == 48);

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

struct CVemla_tagOverloadParm {
  uint16_t Width;
  uint16_t Hight;
  HostPoint Point[4];
  uint8_t uValid;
  uint8_t uReserved[15];
};
static_assert(sizeof(CVemla_tagOverloadParm) == 36);

struct HostRect {
  uint16_t x1;
  uint16_t y1;
  uint16_t x2;
  uint16_t y2;
};

inline constexpr int kDoorCount = 2;  ///< 0 the front door, 1 the rear door

constexpr bool IsDoor(int door) { return door >= 0 && door < kDoorCount; }

/// Two rectangles, whose meaning follows `uKind`: water injection unless it is one of those below.
struct CVemla_tagWATERINJECEYIONParam {
  uint8_t uVersion;
  uint8_t uValid;
  uint8_t uKind;
  uint8_t uReserved;
  uint16_t uWidth;
  uint16_t uHeight;
  HostRect Rect[kDoorCount];
};
static_assert(sizeof(CVemla_tagWATERINJECEYIONParam) == 24);

inline constexpr uint8_t kRegionKindPassenger = 17;
inline constexpr uint8_t kRegionKindPedestrian = 18;

struct tagAsiCVemla_WATERINJECTIONCONF {
  uint8_t nVer;
  uint8_t nValid;
  uint8_t u8WaterInjectionEnable;
  uint8_t u8WaterInjectionSpeedUp;
  uint16_t u16WaterInjectionDuaTime;
  uint8_t u8WaterInjectionSpeedDown;
  uint8_t u8WaterInjectionTime;
};
static_assert(sizeof(tagAsiCVemla_WATERINJECTIONCONF) == 8);

// ---- Device and control -------------------------------------------------------------------------

struct CVemla_tagDeviceParam {
  uint8_t uVersion;
  uint8_t uReserved[7];
  char TermNo[304];  ///< The terminal number, then data that is only carried. May lack its zero.
};
static_assert(sizeof(CVemla_tagDeviceParam) == 312);

/// Per function the water-mask (overlay) type; 0 is none.
struct CVemla_CtrlParam {
  uint8_t uTarget;
  uint8_t uSrc;
  uint16_t uLength;
  uint8_t uAdas;
  uint8_t uDms;
  uint8_t uBsd;
  uint8_t uWrd;
  uint8_t uOb;
  uint8_t uCag;
  uint8_t uReserved[22];
};
static_assert(sizeof(CVemla_CtrlParam) == 32);

/// The speeds in km/h between which a function is given frames.
struct FeedWindow {
  uint8_t uHead;
  uint8_t uEnable;
  uint8_t uLowSpeed;
  uint8_t uHighSpeed;
  uint8_t uReserved[20];
};

struct CVemla_CtrlAlgoFeed {
  uint8_t uVersion;
  uint8_t uValid;
  uint8_t uReserved[18];
  FeedWindow Adas;
  FeedWindow Dsm;
  FeedWindow Bsd;
  FeedWindow Hod;
  FeedWindow Ob;
  FeedWindow Fusion;
  FeedWindow CarGo;
};
static_assert(sizeof(CVemla_CtrlAlgoFeed) == 188);

/// The host's own copy of the main parameters, sent at every start.
struct capi_SendInitParamToSvc {
  uint8_t Ver;
  uint8_t Reserved[3];
  uint16_t CliSeq;
  uint16_t SyncSeq;  ///< Rises with every change on the host; 0 when it keeps none
  uint8_t Mask[32];  ///< One bit per changed byte of the records below, lowest bit first
  tagAsiCVemla_WARNPARAM Warn;
  tagAsiCVemla_ADASCAMPARAM AdasCam;
  CVemla_tagAlgoParamExt Ext;
  CVemla_tagAlgoParamExt2 Ext2;               ///< From `kInitVersionExt2` on
  CVemla_tagAlgoWranSpeedUp2 Speed2;          ///< From `kInitVersionSpeed2` on
  tagAsiCVemla_DuaHeightByte DuaHigh;         ///< From `kInitVersionDuaHigh` on
  tagAsiCVemla_WATERINJECTIONCONF WaterConf;  ///< From `kInitVersionWaterConf` on
};
static_assert(sizeof(capi_SendInitParamToSvc) == 296);

inline constexpr uint8_t kInitVersionExt2 = 0x22;
inline constexpr uint8_t kInitVersionSpeed2 = 0x23;
inline constexpr uint8_t kInitVersionDuaHigh = 0x24;
inline constexpr uint8_t kInitVersionWaterConf = 0x25;

/// The start of the request to restore the defaults; the rest is not read.
struct capi_tagRESETSVCPARAM {
  uint8_t uTarget;
  uint8_t uSrc;
};

}  // namespace zq::rpc
