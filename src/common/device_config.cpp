#include "src/common/device_config.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "src/common/event_params.h"
#include "src/common/guarded.h"
#include "src/common/numeric_cast.h"
#include "src/common/print.h"
#include "src/common/profile.h"
#include "src/common/text.h"

namespace qm {
namespace {

struct HeadPoseBias {
  float yaw_deg;
  float pitch_deg;
};

Guarded<_DeviceInit> g_tDeviceInitPara;
Guarded<std::optional<HeadPoseBias>> g_head_pose_bias;
std::atomic<bool> g_cancelled{false};
std::atomic<int> g_nFameRate{6};

constexpr char kDeviceSection[] = "DeviceSet";

// A field's name is its key behind "n" or "sz". `echo` marks those printed after a load.
struct NumberKey {
  const char* key;
  int32_t _DeviceInit::*field;
  int without_key;
  int without_file;
  bool echo = false;
};

constexpr NumberKey kNumberKeys[] = {
    {"AdasFunctionChannel", &_DeviceInit::nAdasFunctionChannel, 0, 0},
    {"RightBsdFunctionChannel", &_DeviceInit::nRightBsdFunctionChannel, 1, 1},
    {"DsmFunctionChannel", &_DeviceInit::nDsmFunctionChannel, 2, 2},
    {"FrontBsdFisheyeFunctionChannel", &_DeviceInit::nFrontBsdFisheyeFunctionChannel, 3, 3},
    {"RightBsdFisheyeFunctionChannel", &_DeviceInit::nRightBsdFisheyeFunctionChannel, 4, 4},
    {"RightBsdFrontFunctionChannel", &_DeviceInit::nRightBsdFrontFunctionChannel, 5, 5},
    {"LeftBsdFunctionChannel", &_DeviceInit::nLeftBsdFunctionChannel, 6, 6},
    {"FrontBsdFunctionChannel", &_DeviceInit::nFrontBsdFunctionChannel, 7, 7},
    {"BackBsdFunctionChannel", &_DeviceInit::nBackBsdFunctionChannel, 8, 8},
    {"BeltFunctionChannel", &_DeviceInit::nBeltFunctionChannel, 9, 9},
    {"OverboardFunctionChannel", &_DeviceInit::nOverboardFunctionChannel, 10, 10},
    {"CargoFunctionChannel", &_DeviceInit::nCargoFunctionChannel, 11, 11},
    {"FaceCountFunctionChannel", &_DeviceInit::nFaceCountFunctionChannel, 12, 12},
    {"DmsBeltFunctionChannel", &_DeviceInit::nDmsBeltFunctionChannel, 13, 0},
    {"HeadBlurFunctionChannel", &_DeviceInit::nHeadBlurFunctionChannel, 14, 17},
    {"WorkMode", &_DeviceInit::nWorkMode, 1, 1},
    {"SensorType", &_DeviceInit::nSensorType, 2, 2},
    {"VideoSource", &_DeviceInit::nVideoSource, 1, 1},
    {"PassengerFlowFunctionChannel", &_DeviceInit::nPassengerFlowFunctionChannel, 15, 15, true},
    {"DataChannelNum", &_DeviceInit::nDataChannelNum, 1, DATA_CHANNEL_COUNT, true},
    {"OpenAdasDataChannel", &_DeviceInit::nOpenAdasDataChannel, 1, 1, true},
    {"OpenBsdDataChannel", &_DeviceInit::nOpenBsdDataChannel, 1, 0, true},
    {"OpenDmsDataChannel", &_DeviceInit::nOpenDmsDataChannel, 1, 0, true},
    {"OpenFrontBsdDataChannel", &_DeviceInit::nOpenFrontBsdDataChannel, 0, 0, true},
    {"DecodeType", &_DeviceInit::nDecodeType, 0, 0, true},
    {"StartAlgProcess", &_DeviceInit::nStartAlgProcess, 1, 1, true},
    {"DetectThread", &_DeviceInit::nDetectThread, 1, 1, true},
    {"DmsMode", &_DeviceInit::nDmsMode, 0, 0, true},
    {"AliveDetect", &_DeviceInit::nAliveDetect, 0, 0, true},
    {"PentouDetect", &_DeviceInit::nPentouDetect, 0, 0, true},
    {"CapturePic", &_DeviceInit::nCapturePic, 0, 0, true},
};

struct TextKey {
  const char* key;
  char (_DeviceInit::*field)[32];
  const char* fallback;
};

constexpr TextKey kTextKeys[] = {
    {"InPutAdasPicPath", &_DeviceInit::szInPutAdasPicPath, "./pic"},
    {"InPutBsdPicPath", &_DeviceInit::szInPutBsdPicPath, "./pic"},
    {"InPutFrontBsdPicPath", &_DeviceInit::szInPutFrontBsdPicPath, "./pic"},
    {"InPutDmsPicPath", &_DeviceInit::szInPutDmsPicPath, "./pic"},
    {"VideoPath", &_DeviceInit::szVideoPath, "./data/video"},
    {"WarnVideoPath", &_DeviceInit::szWarnVideoPath, "./data/warnvideo"},
    {"PicPath", &_DeviceInit::szPicPath, "./data/pic"},
    {"TextPath", &_DeviceInit::szTextPath, "./data/text"},
    {"DataPath", &_DeviceInit::szDataPath, "./data"},
};

void Echo(const _DeviceInit& device) {
  for (const NumberKey& number : kNumberKeys) {
    if (number.echo) QM_PRINT("g_tDeviceInitPara.n%s=%d\n", number.key, device.*number.field);
  }
  for (const TextKey& text : kTextKeys) {
    QM_PRINT("g_tDeviceInitPara.sz%s=%s\n", text.key, device.*text.field);
  }
}

bool IsWorkMode(int mode) { return (mode >= 1 && mode <= 7) || mode == 16; }

// The values that a key takes when "dsm.ini" exists but does not name it.
struct DriverKey {
  const char* key;
  QmEventIndex event;
  int frames;
  double warn_score;
  std::optional<double> normal_score;  // None: the event has no such key.
};

constexpr DriverKey kDriverKeys[] = {
    {"ABSENT_DRIVER_TYPE", ABSENT_DRIVER_TYPE, 50, 0.3, 0.8},
    {"SMOKE_TYPE", SMOKE_TYPE, 50, 0.65, 0.4},
    {"CALL_TYPE", CALL_TYPE, 75, 0.7, 0.4},
    {"CAMERA_SHIELD_TYPE", CAMERA_SHIELD_TYPE, 75, 0.95, 0.7},
    {"NO_ALIGNMENT_TYPE", NO_ALIGNMENT_TYPE, 50, 0.65, 0.7},
    {"MOUTH_MASKED_TYPE", MOUTH_MASKED_TYPE, 25, 0.5, 0.55},
    {"EYES_MASKED_TYPE", EYES_MASKED_TYPE, 50, 0.65, 0.4},
    {"YAWN_TYPE", YAWN_TYPE, 25, 0.4, 0.7},
    {"EYE_CLOSING_TYPE", EYE_CLOSING_TYPE, 75, 0.87, 0.135},
    {"SWINGING_LEFT_TYPE", SWINGING_LEFT_TYPE, 50, 25, 20},
    {"SWINGING_RIGHT_TYPE", SWINGING_RIGHT_TYPE, 50, 25, 20},
    {"HEAD_UP_TYPE", HEAD_UP_TYPE, 50, 20, 15},
    {"HEAD_DOWN_TYPE", HEAD_DOWN_TYPE, 50, 15, 10},
    {"ABNORMAL_IDENTITY_TYPE", ABNORMAL_IDENTITY_TYPE, 50, 0.75, std::nullopt},
};

void ReadDriverThresholds(const CProfile& ini, _QmEventWarnParamConfig& params) {
  for (const DriverKey& entry : kDriverKeys) {
    params.nAbnormalWarnFrameCount[entry.event] =
        SaturateCast<int32_t>(ini.GetNumber("DsmWarnFrame", entry.key, entry.frames));
    params.fAbnormalWarnScoreThreshold[entry.event] =
        static_cast<float>(ini.GetNumber("DsmWarnScore", entry.key, entry.warn_score));
    if (entry.normal_score) {
      params.fNormalWarnScoreThreshold[entry.event] =
          static_cast<float>(ini.GetNumber("DsmNormScore", entry.key, *entry.normal_score));
    }
  }
}

void Echo(const _QmEventWarnParamConfig& params) {
  for (const DriverKey& entry : kDriverKeys) {
    QM_PRINT("g_tEventWarnParamConfig.nAbnormalWarnFrameCount[%s]=%d\n", entry.key,
             params.nAbnormalWarnFrameCount[entry.event]);
  }
  QM_PRINT("===========================================\n");
  for (const DriverKey& entry : kDriverKeys) {
    QM_PRINT("g_tEventWarnParamConfig.fAbnormalWarnScoreThreshold[%s]=%f\n", entry.key,
             params.fAbnormalWarnScoreThreshold[entry.event]);
  }
}

void SetDeviceField(int32_t _DeviceInit::*field, int value) {
  g_tDeviceInitPara.Update([=](_DeviceInit& device) { device.*field = value; });
}

}  // namespace

void LoadSysConf() {
  CProfile ini;
  const bool loaded = ini.load("device_init.ini") == 0;
  _DeviceInit device{};
  for (const NumberKey& number : kNumberKeys) {
    device.*number.field = ini.GetProperty(kDeviceSection, number.key,
                                           loaded ? number.without_key : number.without_file);
  }
  for (const TextKey& text : kTextKeys) {
    ini.GetProperty(kDeviceSection, text.key, device.*text.field, sizeof(device.*text.field),
                    text.fallback);
  }
  device.nDataChannelNum = std::min<int>(device.nDataChannelNum, DATA_CHANNEL_COUNT);
  if (!IsWorkMode(device.nWorkMode)) device.nWorkMode = 1;
  g_tDeviceInitPara.Set(device);

  if (loaded) Echo(device);
  // Log readers find this line by its tag, so the tag's line is fixed and not this file's own.
  constexpr int kSysConfTagLine = 394;
  QM_INFO_AT("src/QmCommon", "LoadSysConf", kSysConfTagLine, "SensorType:%d VideoSource:%d \n",
             device.nSensorType, device.nVideoSource);
}

void LoadDsmConf() {
  CProfile ini;
  if (ini.load("dsm.ini") != 0) return;
  UpdateEventWarnParam([&ini](auto& params) { ReadDriverThresholds(ini, params); });
  const HeadPoseBias bias = {static_cast<float>(ini.GetNumber("DsmCalibration", "YAW", 0)),
                             static_cast<float>(ini.GetNumber("DsmCalibration", "PITCH", 0))};
  g_head_pose_bias.Set(bias);

  QM_PRINT("g_fYawBias=%f, g_fPitchBias=%f\n", bias.yaw_deg, bias.pitch_deg);
  Echo(QmGetEventWarnParam());
}

int QmGetDsmCalibrationBias(float* yaw, float* pitch) {
  const std::optional<HeadPoseBias> bias = g_head_pose_bias.Get();
  if (!bias || yaw == nullptr || pitch == nullptr) return -1;
  *yaw = bias->yaw_deg;
  *pitch = bias->pitch_deg;
  return 0;
}

void SetDetectThread(int value) { SetDeviceField(&_DeviceInit::nDetectThread, value); }
void SetDmsMode(int value) { SetDeviceField(&_DeviceInit::nDmsMode, value); }
void SetCapturePic(int value) { SetDeviceField(&_DeviceInit::nCapturePic, value); }
int GetCapturePic() { return g_tDeviceInitPara.Get().nCapturePic; }

void QmSetCancelState() { g_cancelled = true; }
bool QmGetCancelState() { return g_cancelled; }

void SetFameRate(int rate) { g_nFameRate = rate; }
int GetFameRate() { return g_nFameRate; }

}  // namespace qm

int QmGetDeviceInitInfo(_DeviceInit* out) {
  if (out == nullptr) return -1;
  *out = qm::g_tDeviceInitPara.Get();
  return 0;
}

int QmSetDeviceInitInfo(const _DeviceInit* /*unused*/) {
  qm::g_tDeviceInitPara.Set({});
  return 0;
}
