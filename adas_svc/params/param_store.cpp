#include "adas_svc/params/param_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "adas/layer.h"
#include "adas_svc/params/record_rules.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// Whether there is a record. Its absence is logged with `text`, under the caller's name.
bool IsGiven(const void* record, const char* text, const char* caller = __builtin_FUNCTION(),
             int line = __builtin_LINE()) {
  if (record == nullptr) x_log_entry(X_LOG_ERROR, caller, line, "%s", text);
  return record != nullptr;
}

template <typename Record>
bool IsValid(const Record* record) {
  return record != nullptr && record->uValid == ASI_RECORD_VALID;
}

/// An interval of 0 would let an alarm repeat on every frame.
uint32_t AtLeastOne(uint16_t interval) {
  if (interval == 0) ZQ_LOG_ERROR("duaTime==0");
  return std::max<uint32_t>(interval, 1);
}

uint32_t SecondsToMs(uint8_t high, uint16_t low) {
  return zq_svc_param_mgr::GetTotalDuaTime(high, AtLeastOne(low));
}

uint32_t TenthsToMs(uint16_t tenths) { return AtLeastOne(tenths) * 100; }

size_t NotificationLength(uint16_t version) {
  if (version < ASI_IMAGE_VERSION_FIRST) return 1928;
  if (version == ASI_IMAGE_VERSION_FIRST) return 1744;
  if (version == ASI_IMAGE_VERSION_EXT2) return 1812;
  return sizeof(capi_tagSvcParamNotify);
}

constexpr uint8_t kSwitchVersionSurround = 17;
constexpr uint8_t kSwitchVersionCurrent = 21;

}  // namespace

zq_svc_param_mgr::~zq_svc_param_mgr() { std::puts("~zq_svc_param_mgr"); }

// ---- Warning settings ----

int zq_svc_param_mgr::SetAdapterAsiWarnParam(const tagAsiCVemla_WARNPARAM* warn) {
  if (!IsGiven(warn, "SvcMgr: nullptr")) return 0;
  CvtAsiWarnToEventWarn(warn, &mEventWarnCfg);
  PushEventWarnCfg();
  mWarn = *warn;
  SetAdasCalibVanish(warn->u16AdasX, warn->u16AdasY);
  return 0;
}

const tagAsiCVemla_WARNPARAM* zq_svc_param_mgr::GetAdapterAsiWarnParam() {
  mWarn.u16AdasX = static_cast<uint16_t>(mAdasCalib.vanish.x);
  mWarn.u16AdasY = static_cast<uint16_t>(mAdasCalib.vanish.y);
  ZQ_LOG_DETAIL("AdasX=%u,AdasY=%u", mWarn.u16AdasX, mWarn.u16AdasY);
  return &mWarn;
}

int zq_svc_param_mgr::SetAdapterAsiAlgoParamExt(const CVemla_tagAlgoParamExt* ext) {
  if (!IsGiven(ext, "SvcMgr: nullptr ")) return 0;
  ZQ_LOG_DETAIL("SvcMgr: pAsiAlgoParamExt->uValid:0x%x", ext->uValid);
  CvtAsiParamExtToEventWarn(ext, &mExt2, &mEventWarnCfg);
  PushEventWarnCfg();
  mExt = *ext;
  return 0;
}

int zq_svc_param_mgr::SetAdapterAsiAlgoParamExt2(const CVemla_tagAlgoParamExt2* ext2) {
  if (!IsGiven(ext2, "SvcMgr:nullptr")) return 0;
  CvtAsiParamExt2ToEventWarn(ext2, &mEventWarnCfg);
  PushEventWarnCfg();
  mExt2 = *ext2;
  return 0;
}

int zq_svc_param_mgr::SetAdapterAsi8103ParamExt(const CVemla_8103ParamExt* block) {
  if (!IsGiven(block, "SvcMgr: nullptr ")) return 0;
  ZQ_LOG_DETAIL("SvcMgr: uVersion:0x%x uMSgType:%u", block->uVersion, block->uMSgType);
  m8103 = *block;
  return 1;
}

int zq_svc_param_mgr::SetAdapterAsiAlgoWarnSpeed2(const CVemla_tagAlgoWranSpeedUp2* speeds) {
  if (IsValid(speeds)) {
    mSpeed2 = *speeds;
  } else {
    ZQ_LOG_ERROR("SvcMgr: pAlgoWarnSpeed2 == nullptr");
  }
  return 1;
}

int zq_svc_param_mgr::SetAdapterAsiAlgoWarnDuaHeightByte(
    const tagAsiCVemla_DuaHeightByte* high_bytes) {
  if (IsValid(high_bytes)) {
    mDuaHigh = *high_bytes;
  } else {
    ZQ_LOG_ERROR("SvcMgr: pAlgoWarnDuaHeightByte == nullptr");
  }
  return 1;
}

int zq_svc_param_mgr::AsiSetAlgoAlarmTimeInfo(const CVemla_tagAlgoAlarmStartTime* times) {
  if (times == nullptr) return 0;
  if (IsValid(times)) {
    mAlarmStart = *times;
    ZQ_LOG_DETAIL(
        "SvcMgr:ver=0x%x Dfw=%u Dya=%u Ddw=%u Dca=%u Dsa=%u Dcw=%u Daa=%u bel=%u hand=%u Phone=%u",
        times->uValid, times->uDfw, times->uDya, times->uDdw, times->uDca, times->uDsa, times->uDcw,
        times->uDaa, times->uBelt, times->uHand, times->uPhone);
  }
  return 1;
}

// ---- Intervals ----

uint32_t zq_svc_param_mgr::GetTotalDuaTime(uint8_t high, uint32_t low) {
  const uint64_t seconds = uint32_t{high} << 16 | low;
  return static_cast<uint32_t>(std::min<uint64_t>(seconds * 1000, UINT32_MAX));
}

uint32_t zq_svc_param_mgr::GetDfwDuaTime() const {
  return SecondsToMs(mDuaHigh.u8Dfw, mWarn.u16DfwDuaTime);
}
uint32_t zq_svc_param_mgr::GetDyaDuaTime() const {
  return SecondsToMs(mDuaHigh.u8Dya, mWarn.u16DyaDuaTime);
}
uint32_t zq_svc_param_mgr::GetDdwDuaTime() const {
  return SecondsToMs(mDuaHigh.u8Ddw, mWarn.u16DdwDuaTime);
}
uint32_t zq_svc_param_mgr::GetDcaDuaTime() const {
  return SecondsToMs(mDuaHigh.u8Dca, mWarn.u16DcaDuaTime);
}
uint32_t zq_svc_param_mgr::GetDsaDuaTime() const {
  return SecondsToMs(mDuaHigh.u8Dsa, mWarn.u16DsaDuaTime);
}
uint32_t zq_svc_param_mgr::GetDcwDuaTime() const {
  return SecondsToMs(mDuaHigh.u8Dcw, mWarn.u16DcwDuaTime);
}
uint32_t zq_svc_param_mgr::GetDaaDuaTime() const {
  return SecondsToMs(mDuaHigh.u8Daa, mWarn.u16DaaDuaTime);
}
uint32_t zq_svc_param_mgr::GetDsmBeltDuaTime() const {
  return GetTotalDuaTime(mDuaHigh.u8Belt, std::max<uint32_t>(mExt.u16BeltDuaTime, 1));
}
uint32_t zq_svc_param_mgr::GetFcwDuaTime() const { return TenthsToMs(mWarn.u16FcwDuaTime); }
uint32_t zq_svc_param_mgr::GetHwlDuaTime() const { return TenthsToMs(mWarn.u16HwlDuaTime); }
uint32_t zq_svc_param_mgr::GetLdwDuaTime() const { return TenthsToMs(mWarn.u16LdwDuaTime); }

// ---- Device, functions and control ----

int zq_svc_param_mgr::SetAdapterAsiDeviceParam(const CVemla_tagDeviceParam* device) {
  if (!IsGiven(device, "SvcMgr:nullptr")) return 0;
  mDevice = *device;
  mDeviceId.assign(mDevice.TermNo, strnlen(mDevice.TermNo, sizeof mDevice.TermNo));
  ZQ_LOG_DETAIL("SvcMgr:TermNo=%s", mDeviceId.c_str());
  return 1;
}

int zq_svc_param_mgr::SetAdapterAsiAlgoInitParam(const CVemla_tagAlgoInitParam* init) {
  if (!IsGiven(init, "SvcMgr:nullptr")) return 0;
  mAlgoInit = *init;
  return 1;
}

int zq_svc_param_mgr::SetAdapterAsiCtrlParam(const CVemla_CtrlParam* control) {
  if (!IsGiven(control, "SvcMgr: nullptr ")) return 0;
  mControl = *control;
  return 1;
}

const CVemla_CtrlParam* zq_svc_param_mgr::GetAdapterAsiCtrlParam() {
  constexpr uint8_t kThisService = 8;
  if (mControl.uLength != sizeof mControl) mControl = {};
  mControl.uLength = sizeof mControl;
  mControl.uSrc = kThisService;
  return &mControl;
}

int zq_svc_param_mgr::AsiSetAlgoFeedCtrlInfo(const CVemla_CtrlAlgoFeed* feed) {
  if (feed != nullptr) mFeed = *feed;
  return 1;
}

int zq_svc_param_mgr::SetAlgoSwitch(const _AlgoSwitchParms* switches) {
  if (IsGiven(switches, "SvcMgr:is nullptr")) {
    if (switches->uVersion >= kSwitchVersionCurrent) {
      mSwitches = *switches;
    } else {
      std::memmove(&mSwitches, switches, offsetof(_AlgoSwitchParms, F360));
      mSwitches.F360 = switches->uVersion >= kSwitchVersionSurround ? switches->F360 : 0;
      mSwitches.DmsR = mSwitches.uPassengerFrontOn = mSwitches.uPassengerRearOn = 0;
      mSwitches.HeadBlur = 0;
    }
    ZQ_LOG_DETAIL("version:%d", mSwitches.uVersion);
    mSwitchConfigured = true;
  }
  PrintAlgoSwitch();
  return 0;
}

const _AlgoSwitchParms* zq_svc_param_mgr::GetAlgoSwitch() {
  if (!mSwitchConfigured) {
    // Until the host configures it, every other switch stays at its initial 0.
    mSwitches.uAdasOn = mSwitches.uDmsOn = mSwitches.uFidOn = 1;
    mSwitches.uVersion = kSwitchVersionCurrent;
    ZQ_LOG_ERROR("Algo switch not configured, use default");
  }
  return &mSwitches;
}

void zq_svc_param_mgr::PrintAlgoSwitch() const {
  const _AlgoSwitchParms& s = mSwitches;
  ZQ_LOG_DETAIL(
      "SvcMgr:Ver:0x%x Adas_Dms_FID_Wrd_Load_BSDRF_RR_LF_LR_F_R_F360_DmsR_PassengerF_R_HeadBlur_"
      "faceCnt(%d,%d,%d,%d,%d;%d,%d,%d,%d,%d,%d;%d,%d,%d,%d,%d)",
      s.uVersion, s.uAdasOn, s.uDmsOn, s.uFidOn, s.uWrdOn, s.uLoadOn, s.uBsdRightFrontOn,
      s.uBsdRightRearOn, s.uBsdLeftFrontOn, s.uBsdLeftRearOn, s.BsdFrontOn, s.BsdRearOn, s.F360,
      s.DmsR, s.uPassengerFrontOn, s.uPassengerRearOn, s.HeadBlur);
}

int zq_svc_param_mgr::GetBsdOnCnt() const {
  const _AlgoSwitchParms& s = mSwitches;
  const auto cameras = {s.uBsdRightFrontOn, s.uBsdLeftFrontOn, s.uBsdRightRearOn,
                        s.uBsdLeftRearOn,   s.BsdFrontOn,      s.BsdRearOn};
  return static_cast<int>(
      std::count_if(cameras.begin(), cameras.end(), [](uint8_t on) { return on != 0; }));
}

int zq_svc_param_mgr::SetDefaultParam(const capi_SendInitParamToSvc* params) {
  if (IsGiven(params, "SvcMgr: nullptr ")) {
    std::memmove(&mHostInitParams, params, InitParamLength(params->Ver));
  }
  return 0;
}

int zq_svc_param_mgr::SetNotifyParam(const capi_tagSvcParamNotify* notification) {
  if (notification != nullptr) {
    std::memmove(&mNotification, notification, NotificationLength(notification->header.version));
  }
  return 0;
}

// ---- Forward and driver cameras ----

int zq_svc_param_mgr::SetAdapterAsiADASCam(const tagAsiCVemla_ADASCAMPARAM* camera) {
  if (IsGiven(camera, "SvcMgr: nullptr ")) CvtAsiCamToQmAdas(camera, &mAdasCalib);
  return 0;
}

const tagAsiCVemla_ADASCAMPARAM* zq_svc_param_mgr::GetAdapterAsiADASCam() {
  CvtQmAdasToAsiCam(&mAdasCalib, &mAdasCam);
  return &mAdasCam;
}

int zq_svc_param_mgr::SetAdapterAdasCamInter(const CVemla_CameraInter* lens) {
  if (IsGiven(lens, "SvcMgr: nullptr ") && lens->uCamType == ASI_FORWARD_CAMERA_TYPE) {
    mAdasCalib.camera.fCameraFocus = static_cast<float>(lens->uFocus / 1e3);
    mAdasCalib.camera.fCameraDx = static_cast<float>(lens->uCamDx / 1e6);
  }
  return 0;
}

void zq_svc_param_mgr::SetDmsCalibInfo(const Alg_Dms_CalibInfo* calibration) {
  if (!IsGiven(calibration, "SvcMgr:nullptr")) return;
  if (!IsPossibleDriverBias(calibration->fYaw, calibration->fPitch)) {
    ZQ_LOG_ERROR("SvcMgr:Yaw=%f,Pitch=%f impossible, calibration kept", calibration->fYaw,
                 calibration->fPitch);
    return;
  }
  mDmsCalib = *calibration;
  ZQ_LOG_DETAIL("SvcMgr:CalibStatus=%d,Yaw=%f,Pitch=%f", mDmsCalib.nCalibStatus, mDmsCalib.fYaw,
                mDmsCalib.fPitch);
}

void zq_svc_param_mgr::SetFrontalCaptureParam(const CVemla_ReqPhotoParam* request) {
  if (request != nullptr) mFrontalCapture = *request;
}

void zq_svc_param_mgr::SetFrontalEstimat(const tagAsiDsmFrontalEstimate* estimate) {
  if (estimate == nullptr) ZQ_LOG_INFO("SvcMgr:nullptr");
  mFrontalEstimate = estimate != nullptr ? *estimate : tagAsiDsmFrontalEstimate{};
}

int zq_svc_param_mgr::ExtractFeatureFromImage(const uint8_t* jpeg, uint32_t length, float* feature,
                                              uint32_t feature_length) {
  if (jpeg == nullptr || length == 0 || feature == nullptr) {
    ZQ_LOG_ERROR("SvcMgr:nullptr");
    return 0;
  }
  _FACE_FEATURE_INFO face{};
  if (ZqGetJpgFaceFeatureFunc(jpeg, static_cast<int>(length), &face) != 0) {
    ZQ_LOG_ERROR("SvcMgr:Get jpg face feature failed");
    return 0;
  }
  if (feature_length < QM_FACE_FEATURE_LENGTH || face.nErrorCode != 0) {
    ZQ_LOG_ERROR("SvcMgr:feature_len=%d,FaceFeatureInfo.nErrorCode=%d",
                 static_cast<int>(feature_length), face.nErrorCode);
    return 0;
  }
  std::copy_n(face.fFaceFeature, QM_FACE_FEATURE_LENGTH, feature);
  return 1;
}

// ---- Blind-spot, load and door regions ----

int zq_svc_param_mgr::SetAdapterAsiBsdConf(const tagAsiCVemla_BSDCONF* conf) {
  if (!IsGiven(conf, "SvcMgr:nullptr")) return 0;
  for (BsdCamera& camera : mBsd) camera.host.Conf = *conf;
  return 1;
}

int zq_svc_param_mgr::SetAdapterAsiBsdDemarcate(const tagAsiCVemla_BSDDEMARCATE* demarcation) {
  if (!IsGiven(demarcation, "SvcMgr:nullptr")) return 0;
  const int position = CvtBsdTypeAsiToQmtype(demarcation->Deviceid, demarcation->Dettype);
  ZQ_LOG_DETAIL("SvcMgr:QmDev=%d,devid=%d,dettype=%d", position, demarcation->Deviceid,
                demarcation->Dettype);
  if (!IsBsdPosition(position)) {
    ZQ_LOG_ERROR("SvcMgr:QmDev=%d err", position);
    return 1;
  }
  mBsd[position].host.Demarcate = *demarcation;
  CvtAsiBsdParamToQmRegion(demarcation, &mBsd[position].region, position);
  return 1;
}

const tagAsiCVemla_BSDPARAM* zq_svc_param_mgr::GetAdapterAsiBsdParamExt(int position) {
  if (!IsBsdPosition(position)) {
    ZQ_LOG_ERROR("SvcMgr:QmDev=%d err", position);
    return nullptr;
  }
  BsdCamera& camera = mBsd[position];
  CvtQmRegionToAsiBsdParam(&camera.region, &camera.host.Demarcate, position);
  return &camera.host;
}

const tagAsiCVemla_BSDPARAM* zq_svc_param_mgr::GetAdapterAsiBsdParam(uint8_t type, uint8_t side) {
  return GetAdapterAsiBsdParamExt(CvtBsdTypeAsiToQmtype(type, side));
}

const _BsdWarnRegion* zq_svc_param_mgr::GetBsdWarnRegion(int position) const {
  return IsBsdPosition(position) ? &mBsd[position].region : nullptr;
}

int zq_svc_param_mgr::SetQmBsdCalibParams(const _QmBsdCalibParams* calibration, int position) {
  if (!IsGiven(calibration, "SvcMgr:nullptr")) return 0;
  if (IsBsdPosition(position)) {
    mBsd[position].calibration = *calibration;
  } else {
    ZQ_LOG_ERROR("SvcMgr:QmDev=%d err", position);
  }
  return 0;
}

const _QmBsdCalibParams* zq_svc_param_mgr::GetQmBsdCalibParams(int position) const {
  return IsBsdPosition(position) ? &mBsd[position].calibration : nullptr;
}

int zq_svc_param_mgr::SetAdapterAsiOverloadParm(const CVemla_tagOverloadParm* overload) {
  if (!IsGiven(overload, "SvcMgr:Nullptr")) return 0;
  mOverload = *overload;
  return 1;
}

int zq_svc_param_mgr::SetAdapterAsiPassenger(const CVemla_tagWATERINJECEYIONParam* regions) {
  if (!IsGiven(regions, "SvcMgr:nullptr")) return 0;
  mPassenger = *regions;
  for (int door = 0; door < ASI_DOOR_COUNT; ++door) {
    CvtAsiPassengerParamToQmRegion(&mPassenger, &mDoorRegions[door], door);
  }
  return 1;
}

const CVemla_tagWATERINJECEYIONParam* zq_svc_param_mgr::GetAdapterAsiPassenger() {
  for (int door = 0; door < ASI_DOOR_COUNT; ++door) {
    CvtQmRegionToAsiPassengerParam(&mDoorRegions[door], &mPassenger, door);
  }
  return &mPassenger;
}

const _BsdWarnRegion* zq_svc_param_mgr::GetAdapterAsiPassengerRegion(int door) const {
  if (IsDoor(door)) return &mDoorRegions[door];
  ZQ_LOG_ERROR("SvcMgr:passenger%d err", door);
  return nullptr;
}

}  // namespace zq::rpc
