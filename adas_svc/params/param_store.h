#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "adas/layer_types.h"
#include "adas_svc/base/change_flags.h"
#include "adas_svc/base/host_records.h"
#include "adas_svc/base/singleton.h"
#include "adas_svc/params/eeprom_format.h"

namespace zq::rpc {

/// The process-wide store of the host's parameters, of the algorithm-side records derived from
/// them, and of the service's directories and files.
///
/// Hold `gAllParamLock` around every use of a non-static member, up to the last read through a
/// returned pointer. Only `SetupEnv`, `InitAsiParam`, `InitDefault` and `ReadOccIni` lock by
/// themselves. Getters point into the store and give null only for a position or door that does not
/// exist. Setters copy their record and ignore null. Their results are not uniform: some tell a
/// record (1) from null (0), others are constant.
class zq_svc_param_mgr : public zq_singleton<zq_svc_param_mgr> {
 public:
  ~zq_svc_param_mgr() override;

  // ---- Warning settings. After `InitDefault` the first three reach the layer at once.

  /// Also takes the record's vanishing point into the forward calibration.
  int SetAdapterAsiWarnParam(const tagAsiCVemla_WARNPARAM* warn);
  int SetAdapterAsiAlgoParamExt(const CVemla_tagAlgoParamExt* ext);
  int SetAdapterAsiAlgoParamExt2(const CVemla_tagAlgoParamExt2* ext2);
  int SetAdapterAsi8103ParamExt(const CVemla_8103ParamExt* block);
  // These three take valid records only.
  int SetAdapterAsiAlgoWarnSpeed2(const CVemla_tagAlgoWranSpeedUp2* speeds);
  int SetAdapterAsiAlgoWarnDuaHeightByte(const tagAsiCVemla_DuaHeightByte* high_bytes);
  int AsiSetAlgoAlarmTimeInfo(const CVemla_tagAlgoAlarmStartTime* times);

  /// Carries the forward calibration's current vanishing point.
  const tagAsiCVemla_WARNPARAM* GetAdapterAsiWarnParam();
  const CVemla_tagAlgoParamExt* GetAdapterAsiAlgoParamExt() const { return &mExt; }
  const CVemla_tagAlgoParamExt2* GetAdapterAsiAlgoParamExt2() const { return &mExt2; }
  const CVemla_8103ParamExt* GetAdapterAsi8103ParamExt() const { return &m8103; }
  const CVemla_tagAlgoWranSpeedUp2* GetAdapterAsiAlgoWarnSpeed2() const { return &mSpeed2; }
  const tagAsiCVemla_DuaHeightByte* GetAdapterAsiAlgoWarnDuaHeightByte() const { return &mDuaHigh; }
  const CVemla_tagAlgoAlarmStartTime* AsiGetAlgoAlarmTimeInfo() const { return &mAlarmStart; }

  // ---- What the alarm filters take: intervals in ms (never 0) and minimum speeds in km/h.

  /// A 24-bit interval in seconds as ms, saturating.
  static uint32_t GetTotalDuaTime(uint8_t high, uint32_t low);
  uint32_t GetDfwDuaTime() const;
  uint32_t GetDyaDuaTime() const;
  uint32_t GetDdwDuaTime() const;
  uint32_t GetDcaDuaTime() const;
  uint32_t GetDsaDuaTime() const;
  uint32_t GetDcwDuaTime() const;
  uint32_t GetDaaDuaTime() const;
  uint32_t GetDsmBeltDuaTime() const;
  uint32_t GetFcwDuaTime() const;
  uint32_t GetHwlDuaTime() const;
  uint32_t GetLdwDuaTime() const;
  static uint32_t GetMaskDuaTime() { return 1'800'000; }

  uint8_t GetDfwUpSpeed() const { return mWarn.u8DfwUpSpeed; }
  uint8_t GetDyaUpSpeed() const { return mWarn.u8DyaUpSpeed; }
  uint8_t GetDdwUpSpeed() const { return mWarn.u8DdwUpSpeed; }
  uint8_t GetDcaUpSpeed() const { return mWarn.u8DcaUpSpeed; }
  uint8_t GetDsaUpSpeed() const { return mWarn.u8DsaUpSpeed; }
  uint8_t GetDcwUpSpeed() const { return mWarn.u8DcwUpSpeed; }
  uint8_t GetDaaUpSpeed() const { return mWarn.u8DaaUpSpeed; }
  uint8_t GetDsmBeltUpSpeed() const { return mExt.u8BeltUpSpeed; }
  uint8_t GetFcwUpSpeed() const { return mWarn.u8FcwUpSpeed; }
  uint8_t GetHwlUpSpeed() const { return mWarn.u8HwlUpSpeed; }
  uint8_t GetLdwUpSpeed() const { return mWarn.u8LdwUpSpeed; }
  static uint8_t GetMaskUpSpeed() { return 30; }

  // ---- Device, functions and control.

  int SetAdapterAsiDeviceParam(const CVemla_tagDeviceParam* device);
  int SetAdapterAsiAlgoInitParam(const CVemla_tagAlgoInitParam* init);
  int SetAdapterAsiCtrlParam(const CVemla_CtrlParam* control);
  int AsiSetAlgoFeedCtrlInfo(const CVemla_CtrlAlgoFeed* feed);
  // These three take what the record's version defines.
  int SetAlgoSwitch(const _AlgoSwitchParms* switches);
  int SetDefaultParam(const capi_SendInitParamToSvc* params);
  int SetNotifyParam(const capi_tagSvcParamNotify* notification);

  const CVemla_tagDeviceParam* GetAdapterAsiDeviceParam() const { return &mDevice; }
  /// The terminal number.
  std::string GetDeviceID() const { return mDeviceId; }
  const CVemla_tagAlgoInitParam* GetAdapterAsiAlgoInitParam() const { return &mAlgoInit; }
  const CVemla_CtrlParam* GetAdapterAsiCtrlParam();
  const CVemla_CtrlAlgoFeed* AsiGetAlgoFeedCtrlInfo() const { return &mFeed; }
  /// ADAS, driver monitoring and face identification until the host says otherwise.
  const _AlgoSwitchParms* GetAlgoSwitch();
  void PrintAlgoSwitch() const;
  /// How many blind-spot cameras are switched on.
  int GetBsdOnCnt() const;
  const capi_SendInitParamToSvc* GetDefaultParam() const { return &mHostInitParams; }
  const capi_tagSvcParamNotify* GetNotifyParam() const { return &mNotification; }

  // ---- Forward and driver cameras.

  int SetAdapterAsiADASCam(const tagAsiCVemla_ADASCAMPARAM* camera);
  /// Takes the lens of a forward camera; other camera types are ignored.
  int SetAdapterAdasCamInter(const CVemla_CameraInter* lens);
  void SetAdasCalibStatus(int status) { mAdasCalib.nCalibStatus = status; }
  void SetAdasCalibVanish(int x, int y) { mAdasCalib.vanish = {x, y}; }
  /// Keeps the calibration before for one whose yaw or pitch is no finite number or beyond a
  /// quarter turn (`IsPossibleDriverBias`), whether the image or a measurement gave it.
  void SetDmsCalibInfo(const Alg_Dms_CalibInfo* calibration);
  void SetDmsCalibStatus(uint8_t status) { mDmsCalib.nCalibStatus = status; }
  void SetFrontalCaptureParam(const CVemla_ReqPhotoParam* request);
  /// Null clears the estimate.
  void SetFrontalEstimat(const tagAsiDsmFrontalEstimate* estimate);

  const tagAsiCVemla_ADASCAMPARAM* GetAdapterAsiADASCam();
  const _QmAdasCalibParams* GetQmAdasCalibParams() const { return &mAdasCalib; }
  int GetAdasCalibStatus() const { return mAdasCalib.nCalibStatus; }
  const _CalibrationPoint* GetAdasCalibVanish() const { return &mAdasCalib.vanish; }
  const Alg_Dms_CalibInfo* GetDmsCalibInfo() const { return &mDmsCalib; }
  const CVemla_ReqPhotoParam* GetFrontalCaptureParam() const { return &mFrontalCapture; }
  const tagAsiDsmFrontalEstimate* GetFrontalEstimat() const { return &mFrontalEstimate; }

  /// The 512-float face feature of a JPEG picture; 1 on success, else 0.
  static int ExtractFeatureFromImage(const uint8_t* jpeg, uint32_t length, float* feature,
                                     uint32_t feature_length);

  // ---- Blind-spot, load and door regions.

  /// All positions share one configuration.
  int SetAdapterAsiBsdConf(const tagAsiCVemla_BSDCONF* conf);
  /// The record names its position; an unknown one is ignored.
  int SetAdapterAsiBsdDemarcate(const tagAsiCVemla_BSDDEMARCATE* demarcation);
  int SetQmBsdCalibParams(const _QmBsdCalibParams* calibration, int position);
  int SetAdapterAsiOverloadParm(const CVemla_tagOverloadParm* overload);
  int SetAdapterAsiPassenger(const CVemla_tagWATERINJECEYIONParam* regions);

  const tagAsiCVemla_BSDCONF* GetAdapterAsiBsdConf() const { return &mBsd[0].host.Conf; }
  /// The demarcation is rebuilt from the position's warning region.
  const tagAsiCVemla_BSDPARAM* GetAdapterAsiBsdParamExt(int position);
  const tagAsiCVemla_BSDPARAM* GetAdapterAsiBsdParam(uint8_t type, uint8_t side);
  const _BsdWarnRegion* GetBsdWarnRegion(int position) const;
  const _QmBsdCalibParams* GetQmBsdCalibParams(int position) const;
  const CVemla_tagOverloadParm* GetAdapterAsiOverloadParm() const { return &mOverload; }
  /// The stored record with the door regions in force written into its rectangles, in its units.
  const CVemla_tagWATERINJECEYIONParam* GetAdapterAsiPassenger();
  const _BsdWarnRegion* GetAdapterAsiPassengerRegion(int door) const;

  // ---- Conversions between the host's records and the algorithms' (conversions.cpp). Those that
  // fill a record return 1, or 0 for a null argument.

  /// The blind-spot position, or -1.
  static int CvtBsdTypeAsiToQmtype(uint8_t type, uint8_t side);
  /// 0, and nothing is written, for an unknown position.
  static int CvtBsdTypeQmToAsi(int position, uint8_t& type, uint8_t& side);
  /// Where the vehicle's body lies in the camera's image: 0 right, 1 left, 2 at the bottom.
  static int CvtBsdTypeToCarpos(int position);
  static int CvtAsiCamToQmAdas(const tagAsiCVemla_ADASCAMPARAM* camera,
                               _QmAdasCalibParams* calibration);
  static int CvtQmAdasToAsiCam(const _QmAdasCalibParams* calibration,
                               tagAsiCVemla_ADASCAMPARAM* camera);
  static _QmBsdCalibParams CvtAsiBsdCamToQmCalib(const CVemla_BSDCameraCalibParam& host);
  /// Fills only what the calibration holds: the camera's name and two of the distances stay.
  static void CvtQmCalibToAsiBsdCam(const _QmBsdCalibParams& calibration,
                                    CVemla_BSDCameraCalibParam& host);
  /// Also remembers the demarcation's layout for `position`.
  int CvtAsiBsdParamToQmRegion(const tagAsiCVemla_BSDDEMARCATE* demarcation, _BsdWarnRegion* region,
                               int position);
  /// Scales by the size that `demarcation` already names. The layout is `version`; with -1, the one
  /// remembered for `version_position`; with -1 again, the one remembered for `position`.
  int CvtQmRegionToAsiBsdParam(const _BsdWarnRegion* region, tagAsiCVemla_BSDDEMARCATE* demarcation,
                               int position, int version_position = -1, int version = -1) const;
  /// Fills in the default region and returns 0 when the record has no usable rectangle for `door`.
  static int CvtAsiPassengerParamToQmRegion(const CVemla_tagWATERINJECEYIONParam* record,
                                            _BsdWarnRegion* region, int door);
  static int CvtQmRegionToAsiPassengerParam(const _BsdWarnRegion* region,
                                            CVemla_tagWATERINJECEYIONParam* record, int door);

  // ---- The algorithm layer's event-warning record (event_warn.cpp).

  /// Lays the host's settings over the layer's defaults and hands them to the layer. Call it once
  /// the layer runs.
  void InitDefault();
  /// Fetches the layer's defaults, the first time only.
  void GetAlgoDefaultParam();
  int CvtAsiWarnToEventWarn(const tagAsiCVemla_WARNPARAM* warn, _EventWarnParamConfig* cfg);
  int CvtAsiParamExtToEventWarn(const CVemla_tagAlgoParamExt* ext,
                                const CVemla_tagAlgoParamExt2* ext2, _EventWarnParamConfig* cfg);
  int CvtAsiParamExt2ToEventWarn(const CVemla_tagAlgoParamExt2* ext2, _EventWarnParamConfig* cfg);
  /// The stored record is the master, so nothing flows back.
  static int CvtEventWarnToAsiParamExt2(const _EventWarnParamConfig*, CVemla_tagAlgoParamExt2*) {
    return 1;
  }
  static int MinDsmVel(const tagAsiCVemla_WARNPARAM* warn);
  static int MinDsmExt2Vel(const CVemla_tagAlgoParamExt2* ext2);
  static void IfSetStartEnvent(uint8_t value, int event, _EventWarnParamConfig* cfg);
  // Each turns `value` x `unit_ms`, kept between one unit and `cap_ms`, into an event's frame
  // count.
  static void IfSetFrameCount(uint8_t value, int unit_ms, int cap_ms, uint8_t fps, int event,
                              _EventWarnParamConfig* cfg);
  static void IfSetFrameCountTimeU16(uint16_t value, int unit_ms, int cap_ms, uint8_t fps,
                                     int event, _EventWarnParamConfig* cfg);
  static void IfSetIntervalFrameCount(uint16_t value, int unit_ms, int cap_ms, uint8_t fps,
                                      int event, _EventWarnParamConfig* cfg);

  // ---- Start-up values (defaults.cpp).

  void InitAsiParam();
  int InitAsiWarnParam();

  // ---- Directories and files (environment.cpp). The paths are ready to open: they have been
  // through the platform's path function.

  static std::string GetConfigPath();
  static std::string GetConfigPathRw();
  /// Where the models are unpacked.
  static std::string GetConfigPathVar();
  static std::string GetRunConfigPath();

  /// Once per process: makes the run copies of the calibration files and sets the defaults.
  int SetupEnv(bool restore_default);
  static void SetupKeld_KT4();
  /// Unpacks the model archive, or copies the models when there is none. 0, or -1 on failure.
  static int SetupModel_Kt4();
  /// The same, unless the models are there already.
  static int SetupModel_Zq();
  /// Whether the unpacked model `name` (with its leading slash) exists and is not empty. A stray
  /// copy in the configuration directory is appended to `stray_copies`.
  static bool GetConfigFullname(const std::string& name, std::string& full_path,
                                std::vector<std::string>& stray_copies);

  // The run copy of the forward camera's settings file. 1 when all `length` bytes were moved.
  static int GetAdasCalibFileSize();
  static int LoadAdasCalibFile(uint8_t* buffer, int length);
  static int SaveAdasCalibFile(const uint8_t* data, int length);
  /// The EEPROM image keeps the calibration, so these two have nothing to do.
  static int BackupAdasCalibinfo();
  static int BackupCalibJson() { return 1; }

  /// Gives the data directory the factory's surround-view table unless it has one. 0 when it copied
  /// the table, else -1.
  static int CheckLutTable();
  static int GetLutTableSize();
  static int UpdateLutCheckFile(int& size);

  // The occlusion detector's file (occlusion_config.cpp).
  static int ConfigOccParam(int sensitivity);
  static void ReadOccIni();

  /// The shell command's exit code; -1 when it cannot run, -2 when a signal ended it.
  static int ZqSystem(const char* command);

 private:
  friend class zq_singleton<zq_svc_param_mgr>;
  zq_svc_param_mgr() = default;

  struct BsdCamera {
    tagAsiCVemla_BSDPARAM host;
    _BsdWarnRegion region;
    _QmBsdCalibParams calibration;
  };

  /// Driver-monitoring score thresholds, percent.
  struct ScoreThresholds {
    uint8_t AbnormalDca;
    uint8_t AbnormalDya;
    uint8_t AbnormalDeba;
    uint8_t AbnormalDfw;
    uint8_t AbnormalBelt;
  };

  /// The rate at which durations become frame counts.
  static constexpr uint8_t mFrameRate = 25;

  void PushEventWarnCfg();
  void UpdateDsmVel(_EventWarnParamConfig* cfg) const;
  void CvtDriverEvents(const tagAsiCVemla_WARNPARAM& warn, _EventWarnParamConfig* cfg) const;

  tagAsiCVemla_WARNPARAM mWarn{};
  CVemla_tagAlgoParamExt mExt{};
  CVemla_tagAlgoParamExt2 mExt2{};
  CVemla_8103ParamExt m8103{};
  CVemla_tagAlgoWranSpeedUp2 mSpeed2{};
  tagAsiCVemla_DuaHeightByte mDuaHigh{};
  CVemla_tagAlgoAlarmStartTime mAlarmStart{};

  _EventWarnParamConfig mEventWarnCfg{};
  bool mDefaultLoaded = false;  ///< `mEventWarnCfg` holds the layer's defaults and may go to it.
  ScoreThresholds mAbnormalThresh{};
  // The lowest driver-monitoring speed of each of the three warning records.
  int mMinDsmVel = 0;
  int mMinDsmExtVel = 0;
  int mMinDsmExt2Vel = 0;

  CVemla_tagDeviceParam mDevice{};
  std::string mDeviceId;
  CVemla_tagAlgoInitParam mAlgoInit{};
  CVemla_CtrlParam mControl{};
  CVemla_CtrlAlgoFeed mFeed{};
  _AlgoSwitchParms mSwitches{};
  bool mSwitchConfigured = false;
  capi_SendInitParamToSvc mHostInitParams{};
  capi_tagSvcParamNotify mNotification{};

  tagAsiCVemla_ADASCAMPARAM mAdasCam{};
  _QmAdasCalibParams mAdasCalib{};
  Alg_Dms_CalibInfo mDmsCalib{};
  CVemla_ReqPhotoParam mFrontalCapture{};
  tagAsiDsmFrontalEstimate mFrontalEstimate{};

  std::array<BsdCamera, ASI_BSD_POSITION_COUNT> mBsd{};
  std::array<uint8_t, ASI_BSD_POSITION_COUNT> mDemarcateVer{};
  CVemla_tagOverloadParm mOverload{};
  CVemla_tagWATERINJECEYIONParam mPassenger{};
  std::array<_BsdWarnRegion, ASI_DOOR_COUNT> mDoorRegions{};

  bool mSetupDone = false;
};

/// The store with `gAllParamLock` held for as long as this object lives. As a temporary it covers
/// one statement: `LockedParams()->SetAdasCalibStatus(ASI_CALIB_DONE);`
class LockedParams {
 public:
  zq_svc_param_mgr* operator->() const { return zq_svc_param_mgr::GetInstance(); }

 private:
  std::lock_guard<std::recursive_mutex> m_Lock{gAllParamLock};
};

}  // namespace zq::rpc
