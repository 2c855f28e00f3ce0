// The values in force until the host's parameters have been loaded, and after a restore.

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "adas_svc/params/param_store.h"
#include "platform/files.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr tagAsiCVemla_ADASCAMPARAM kDefaultAdasCam = {200, 0, 125, 250, 790, 880};
constexpr float kDefaultFocusMm = 6.0F;
constexpr _CalibrationPoint kImageCentre = {ASI_REFERENCE_WIDTH / 2, ASI_REFERENCE_HEIGHT / 2};
constexpr char kDefaultTerminalNumber[] = "1234567890";
constexpr uint16_t kDefaultAlgoInitVersion = 21;

constexpr CVemla_tagOverloadParm kDefaultOverload = {ASI_REFERENCE_WIDTH,
                                                     ASI_REFERENCE_HEIGHT,
                                                     {{500, 60}, {400, 660}, {880, 660}, {780, 60}},
                                                     ASI_RECORD_VALID,
                                                     {}};

constexpr CVemla_tagAlgoParamExt2 kDefaultExt2 = {
    5,
    ASI_RECORD_VALID,
    // on, time, interval, speeds from the highest to the lowest
    {0, 1, 60, 50, 0},         // pedestrian
    {0, 1, 60, 50, 0},         // cross-walk
    {0, 1, 60, 200, 30},       // unused
    {0, 1, 60, 200, 30},       // urban forward collision
    {0, 100, 3600, 200, 30},   // driver not aligned
    {0, 5, 300, 180, 30},      // continual lane departure
    {0, 1, 60, 200, 30},       // unused
    {0, 10, 600, 200, 30},     // unused
    {0, 100, 36000, 200, 30},  // forward camera covered
    {0, 18, 300, 180, 30},     // fast lane occupied
    {2, 2, 2},
    0,
    0,
    5,
};

CVemla_tagAlgoParamExt DefaultExt() {
  CVemla_tagAlgoParamExt ext{};
  ext.uValid = ASI_RECORD_VALID;
  ext.uSize = sizeof ext;
  ext.uVersion = ASI_EXT_VERSION_SIMILARITY;
  ext.uDDWAngThldLeft = ext.uDDWAngThldRight = 35;
  ext.uDDWAngThldUp = ext.uDDWAngThldDown = 90;
  ext.u8ObDetTime = 4;
  ext.u8BeltDetTime = ext.u8DebaDetTime = 10;
  ext.u8PhoneDetTime = 3;
  ext.u8HandDetTime = 2;
  ext.u16ObDuaTime = ext.u16BeltDuaTime = ext.u16PhoneDuaTime = ext.u16HandDuaTime = 300;
  ext.u16BsdDuaTime = 300;
  ext.DebaDuaTime = 60;
  ext.u8ObUpSpeed = ext.u8BeltUpSpeed = ext.u8PhoneUpSpeed = ext.u8HandUpSpeed = 30;
  ext.u8DebaUpSpeed = 30;
  ext.u8BsdMaxSpeed = 30;
  ext.u8BsdMinSpeed = 1;
  return ext;
}

CVemla_tagAlgoWranSpeedUp2 DefaultSpeedLevels() {
  CVemla_tagAlgoWranSpeedUp2 speeds{};
  speeds.uValid = ASI_RECORD_VALID;
  std::fill(std::begin(speeds.u8SpeedLevel), std::end(speeds.u8SpeedLevel), 50);
  return speeds;
}

_QmAdasCalibParams DefaultAdasCalibration() {
  _QmAdasCalibParams calibration{};
  zq_svc_param_mgr::CvtAsiCamToQmAdas(&kDefaultAdasCam, &calibration);
  _CameraCalibration& camera = calibration.camera;
  camera.fCameraFocus = kDefaultFocusMm;
  camera.fCameraDx = 0.004F;
  calibration.vanish = kImageCentre;
  ZQ_LOG_DETAIL("adascalib:(len,wid,refcenter,reftop,dislen2tyre,hei)=(%f,%f,%f,%f,%f,%f)",
                1.0 * camera.fCarLen, 1.0 * camera.fCarWidth, 1.0 * camera.fRefCenter,
                1.0 * camera.fRefTop, 1.0 * camera.fDisLen2Tyre, 1.0 * camera.fCameraHeight);
  return calibration;
}

_QmBsdCalibParams DefaultBsdCalibration(int position) {
  // Indexed by where the vehicle's body lies in the image.
  constexpr _CalibrationPoint kPoint[] = {{960, 120}, {320, 120}, {640, 320}};
  constexpr float kDistancesMm[] = {1000, 2000, 3000, 10000};
  const _CalibrationPoint point = kPoint[zq_svc_param_mgr::CvtBsdTypeToCarpos(position)];
  _QmBsdCalibParams calibration{};
  calibration.nCameraHeight = 1800;
  calibration.fCameraFocus = kDefaultFocusMm;
  calibration.fCameraDx = 0.0042F;
  calibration.nBsdX = point.x;
  calibration.nBsdY = point.y;
  std::copy(std::begin(kDistancesMm), std::end(kDistancesMm), calibration.fDistance);
  calibration.uSpeedThreshold[0] = 120;
  return calibration;
}

/// The eye-closing score threshold in percent. A technician can set it with a debug request.
uint8_t ReadEyeClosingThreshold() {
  constexpr int kDefaultPercent = 95;
  const auto text = platform::ReadTextFile(zq_svc_param_mgr::GetConfigPathRw() + "/KTDFW.txt");
  if (!text) {
    ZQ_LOG_ERROR("Error opening KTDFW.txt for reading.\n");
    return kDefaultPercent;
  }
  char* end = nullptr;
  int64_t percent = std::strtoll(text->c_str(), &end, 10);
  if (end == text->c_str()) {
    ZQ_LOG_ERROR("ALGO:read dfw file failed, use default 95");
    percent = kDefaultPercent;
  }
  const auto threshold = static_cast<uint8_t>(percent);
  ZQ_LOG_DETAIL("ALGO:set u8DfwThresh %d", threshold);
  return threshold;
}

}  // namespace

int zq_svc_param_mgr::InitAsiWarnParam() {
  tagAsiCVemla_WARNPARAM& w = mWarn;
  w.u8DfwEnable = w.u8DyaEnable = w.u8DdwEnable = w.u8DcaEnable = 2;
  w.u8DsaEnable = w.u8DcwEnable = w.u8DaaEnable = 2;
  w.u8FcwEnable = w.u8HwlEnable = w.u8LdwEnable = 1;

  w.u8DfwDetTime = w.u8DyaDetTime = w.u8DsaDetTime = 4;
  w.u8DdwDetTime = w.u8DcaDetTime = 10;
  w.u8DcwDetTime = w.u8DaaDetTime = 100;
  w.u8DaaDetTimeHigh = 0;
  w.u8FcwWarnThre = 35;
  w.u8HmwNoticeThre = 10;
  w.u8LdwMinCorssTime = 1;

  w.u16DfwDuaTime = w.u16DyaDuaTime = 60;
  w.u16DdwDuaTime = w.u16DcaDuaTime = w.u16DsaDuaTime = 180;
  w.u16DcwDuaTime = w.u16DaaDuaTime = 3600;
  w.u16FcwDuaTime = w.u16HwlDuaTime = w.u16LdwDuaTime = 150;

  w.u8DfwUpSpeed = w.u8DyaUpSpeed = w.u8DcaUpSpeed = w.u8DsaUpSpeed = 30;
  w.u8DcwUpSpeed = w.u8DaaUpSpeed = w.u8FcwUpSpeed = w.u8HwlUpSpeed = w.u8LdwUpSpeed = 30;
  w.u8DdwUpSpeed = 60;
  w.u8Reserved = 0;
  return 1;
}

void zq_svc_param_mgr::InitAsiParam() {
  const std::lock_guard lock(gAllParamLock);
  mAdasCalib = DefaultAdasCalibration();
  CvtQmAdasToAsiCam(&mAdasCalib, &mAdasCam);
  mDmsCalib = {};
  for (int position = 0; position < ASI_BSD_POSITION_COUNT; ++position) {
    mBsd[position].calibration = DefaultBsdCalibration(position);
  }
  mOverload = kDefaultOverload;

  mAlgoInit = {};
  mAlgoInit.uVersion = kDefaultAlgoInitVersion;
  mAlgoInit.uValid = ASI_RECORD_VALID;
  std::copy_n(kDefaultTerminalNumber, sizeof kDefaultTerminalNumber, mDevice.TermNo);
  mDeviceId = kDefaultTerminalNumber;
  mHostInitParams = {};

  InitAsiWarnParam();
  ZQ_LOG_DETAIL("SvcMgr: Init asi warn param and save");
  mWarn.u16AdasX = kImageCentre.x;
  mWarn.u16AdasY = kImageCentre.y;
  mExt = DefaultExt();
  mExt2 = kDefaultExt2;
  m8103 = {};
  mSpeed2 = DefaultSpeedLevels();
  mDuaHigh = {};
  mDuaHigh.uValid = ASI_RECORD_VALID;
  mAlarmStart.uValid = ASI_RECORD_VALID;

  mAbnormalThresh.AbnormalBelt = 75;
  mAbnormalThresh.AbnormalDeba = 50;
  mAbnormalThresh.AbnormalDya = 40;
  mAbnormalThresh.AbnormalDca = 55;
  mAbnormalThresh.AbnormalDfw = ReadEyeClosingThreshold();
  ZQ_LOG_DETAIL("SvcMgr: Init asi param done");
}

}  // namespace zq::rpc
