#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "adas_svc/base/byte_view.h"
#include "adas_svc/base/host_records.h"
#include "adas_svc/base/multi_time_up.h"
#include "adas_svc/params/eeprom_format.h"

namespace zq::rpc {

// Results of the SET requests.
inline constexpr int kSetDone = 0;
inline constexpr int kSetInvalid = -3;  ///< No record, a short one or one that fails its check
inline constexpr int kSetUnsupported = -9;

// Who asks for a change; the image remembers the last one.
inline constexpr uint16_t kSourceHost = 255;
inline constexpr uint16_t kSourceService = 6;

/// Which kind of host the start-up has met. It is never reset.
enum EepromVersionId : int {
  EEP_VERSION_NONE = 0,
  EEP_VERSION_1 = 1,  ///< Sends no initialisation parameters, so they are not waited for
  EEP_VERSION_3 = 3,
};
extern std::atomic<int> gEEPROM_VERSION_ID;

/// Loads the service's parameters from the host's EEPROM and keeps both sides in step.
///
/// Start-up asks for the image, falls back to the disk copy, to older generations or to factory
/// values, merges the host's initialisation parameters, and starts the algorithms. After that each
/// accepted SET request is notified to the host at once, written back at the next `Scan`, and
/// applied to the algorithm objects a second later, so that a burst of requests is applied once.
///
/// Lives on the host-API thread and has no lock. Payloads come with their length; one shorter than
/// its version defines changes nothing.
class CParamCfgMng {
 public:
  enum class State : unsigned {
    kLoading,
    kLoaded,
    kChanged,  ///< A write-back is due.
    kWritten,
    kSettleStart,
    kSettling,  ///< Waits out the settle time, then for running calibrations.
    kIdle,
  };

  CParamCfgMng();

  // ---- Life cycle (config_manager.cpp).

  /// Begins loading, or begins it again for a host that has connected while it was unfinished;
  /// the time limit counts from the first beginning, and a host that connects again near its end
  /// still has one request period (`kNewConnectionMs`) to answer.
  void Start();
  /// A host's initialisation after the first: a load that is unfinished begins again, and a
  /// service that started without the host's image asks the new connection for it at once.
  void OnHostConnected();
  /// One step of the state machine. The host's real-time messages are its clock.
  void Scan();

  /// The longest a load may wait for the host's answers, in the service's milliseconds from its
  /// first start, however often it begins again. Then the service starts on what it has: the
  /// program's defaults if no image came.
  static constexpr uint32_t kLoadLimitMs = 60'000;
  /// What a connection that begins the load again has at least, within `kLoadLimitMs` of the
  /// first start plus this: one period of the image request.
  static constexpr uint32_t kNewConnectionMs = 3'000;
  /// Whether the host may set parameters.
  bool IsReady() const { return m_State > State::kLoaded; }
  bool IsLoading() const { return m_State == State::kLoading; }
  bool IsDoing() const { return m_bDoing; }
  /// Stops the state machine.
  void OnFinish(bool result, uint32_t error_code);

  // ---- The host's answers while loading (config_load.cpp). Out of turn they are dropped.

  void EepData_V3_Rsp(ByteView answer);
  void EepData_V1_Rsp(ByteView record);
  void EepData_V2_Algo_Rsp(ByteView package);
  void EepData_V2_Kt4_Rsp(ByteView package);

  // ---- The host's own copy of the parameters (config_merge.cpp).

  void MA_InitParam_Set(ByteView params);
  bool MA_InitParam_IsSet() const { return m_HostInitParams.has_value(); }
  /// Returns to the program defaults and lays the host's copy over them. Needs `IsReady`.
  void MA_RestoreAlgoParam(ByteView request);

  // ---- SET requests (config_set.cpp). All but `ASI_Set_AlgoWarnParam` need `IsReady`.

  int ASI_On_DsmCalib(uint16_t source);
  int ASI_Set_BSDConfig(ByteView record, uint16_t source);
  /// With `indicate`, the demarcation is also sent to the host when it is applied.
  int ASI_Set_BSDDemarcateRegin(ByteView record, uint16_t source, bool indicate);
  int ASI_Set_AlgoExtParam(ByteView record, uint16_t source);
  int ASI_Set_Algo8103ParamExt(ByteView record, uint16_t source);
  int ASI_Set_AlgoExtParam2(ByteView record, uint16_t source);
  /// Before readiness the record waits for the end of loading. With `check_vanish`, a coordinate
  /// off the image is not taken and a moved vanishing point starts a calibration.
  int ASI_Set_AlgoWarnParam(ByteView record, uint16_t source, bool check_vanish);
  /// 8 bytes start a manual calibration; in 12 or more the ninth byte chooses the kind.
  int ASI_Set_AdasCamParam(ByteView record, uint16_t source);
  int ASI_Set_WIDToWDTMap(ByteView record, uint16_t source);
  int ASI_Set_OverLoadParamp(ByteView record, uint16_t source);
  int ASI_Set_BSDCamCalibParam(ByteView record, uint16_t source);
  int ASI_Set_AlgoWarnSpeed2(ByteView record, uint16_t source);
  int ASI_Set_WaterConf(ByteView record, uint16_t source);
  int ASI_Set_WaterParam(ByteView record, uint16_t source);

 private:
  /// The steps of loading; each answer of the host is taken only in its own.
  enum class LoadStep : unsigned {
    kNotStarted,
    kWaitImage,
    kWaitInitParams,
    kMerging,
    kWaitOldImage,  ///< The version-1 record (request 3)
    kWaitOldAlgo,   ///< The version-2 algorithm package (request 135, type 1)
    kWaitOldTrack,  ///< The version-2 track package (request 135, type 2)
  };

  enum Timer : uint32_t {
    kImageRetryTimer,
    kInitParamsTimer,
    kSettleTimer,
    kAdasCalibTimer,
    kDmsCalibTimer,
  };

  /// What has been accepted and not yet applied.
  struct Changes {
    bool became_ready = false;
    bool restored = false;
    bool dms_calibration = false;
    std::vector<uint32_t> bsd_positions;  ///< Changed demarcations, in order of arrival
    bool indicate_bsd = false;
    bool bsd_conf = false;
    bool ext = false;
    bool ext8103 = false;
    bool ext2 = false;
    bool warn = false;
    bool adas_manual_calibration = false;
    bool adas_auto_calibration = false;
    bool overload = false;
    bool bsd_camera = false;
    bool speed2 = false;
    bool water_conf = false;
    bool water_regions = false;
    bool passenger_regions = false;
  };

  // config_manager.cpp
  void SetState(State state);
  void ScanLoading();
  /// Starts on what the load has when the host has not answered in `kLoadLimitMs`.
  void GiveUpLoading();
  void BecomeReady();
  void ScanSettling();
  int Mem_To_Eep();
  void ParamChgNotify(ASI_NotifyReason reason);

  // config_load.cpp
  int ProgramDef_Load();
  void ProgramDef_Load_End();
  bool LoadDefTarck();
  bool ReadTrackFile(int size);
  void UseDefaultTrack();
  int EepData_V3_Req();
  int EepData_V1_Req();
  int EepData_V2_Algo_Req();
  int EepData_V2_Kt4_Req();
  /// Enters `step` and sends its request, which is repeated every 3 s until it is answered.
  void AskFor(LoadStep step);
  void AskAgain();
  /// False, with a log line, when an answer of `kind` comes out of its step.
  bool IsAwaited(LoadStep step, const char* kind) const;
  void LoadImageOrCopy(ByteView image);
  void LoadImage(ByteView image);
  void LoadFactoryValues();
  void Eep_Load_End();
  /// No image in the working copies: an empty, never synchronised header over the program's
  /// defaults, from which an image is decoded or the service starts.
  void ForgetImage();
  /// With no image by the limit: the device's own copy of the host's last image, else the
  /// program's defaults; the host is asked on for its image, and nothing is written back to it.
  void StartWithoutHostImage();
  /// The host's image, answered after the service has started without it: taken, with what the
  /// host has set since and its own copy laid over it, applied, and written back.
  void TakeLateImage(ByteView answer);
  /// Schedules the write-back of a late image; before readiness, readiness does it.
  void WriteBackWhenReady();

  // config_merge.cpp
  int MA_InitParam_Merge();
  /// Lays the host's copy, when there is one and it is newer, over the working copies.
  void MergeHostCopy();
  void MA_InitParam_Merge_End();
  /// Holds what the image or the host's copy gave to the ranges that a SET keeps to; a record that
  /// a SET would refuse gives way to its copy in `before`, the records in force until then.
  void KeepWorkableRecords(const CVemla_EepromPayload& before);
  bool TakePendingWarnParam();
  void Ma_Recover_Merge();

  // config_set.cpp
  int KeepPendingWarnParam(ByteView record, uint16_t source);
  void CheckVanishPoint();
  void ApplyBsdItems(ByteView items, uint16_t source);
  void KeepSource(uint16_t source);
  /// Tells the host of an accepted change and schedules its write-back. Returns `kSetDone`.
  int CommitChange(uint16_t source);

  // config_apply.cpp
  void OnParamChange();
  void OnInitParamReady();
  void OnDsmCalc();
  void OnBsdParamChange(const std::vector<uint32_t>& positions, bool indicate);
  void OnAlgoExtParamChange();
  void On8103ParamExtChange();
  void OnAlgoExt2ParamChange();
  void OnAdasCamParanChange(bool automatic);
  void OnOverLoadParamChange();
  void OnBsdCamCalibParamchange();
  void OnPassengerParamChange();
  bool IsAlgoCalcFinish();
  bool CollectAdasCalibration();
  bool CollectDmsCalibration();

  State m_State = State::kLoading;
  LoadStep m_nStep_Load = LoadStep::kNotStarted;
  bool m_bDoing = false;
  CMultiTimeUp m_Timers;
  uint32_t m_FirstStartMs = 0;  ///< The service's clock at the first start
  uint32_t m_LoadUntilMs = 0;   ///< When the load gives up waiting for the host
  /// The working copies hold the host's image (or what was taken for a host whose EEPROM was
  /// blank): only then is anything written back to the host.
  bool m_bHostImageRead = false;
  bool m_bAwaitingLateImage = false;  ///< Started without the host's image; asking on for it.
  /// The working copies as the start without the image left them; what differs from them since
  /// has been set by the host and is kept over its late image.
  CVemla_EepromPayload m_StartedOn{};
  uint32_t m_nScans = 0;
  uint32_t m_nInitParamsTimeouts = 0;

  // The working copies, laid out as in the image.
  CVemla_EepromHeader m_Header{};
  CVemla_EepromPayload m_Params{};

  CVemla_EepromPayload m_ProgramDefaults{};
  bool m_bDefaultTrackLoaded = false;
  /// Factory values are in force, so the merge takes every byte whatever the host's mask says.
  bool m_bMergeEverything = false;
  std::optional<capi_SendInitParamToSvc> m_HostInitParams;
  std::optional<tagAsiCVemla_WARNPARAM> m_PendingWarn;

  Changes m_Changes;
  bool m_bAdasCalibRunning = false;
  bool m_bDmsCalibRunning = false;
};

/// Null until the host's first initialisation request. Host-API thread only.
extern std::unique_ptr<CParamCfgMng> g_pParamInit;

}  // namespace zq::rpc
