#pragma once

#include <atomic>
#include <cstdint>

#include "adas_svc/base/host_link.h"
#include "adas_svc/base/host_records.h"
#include "adas_svc/base/mediator.h"
#include "adas_svc/channel/capi_reply.h"

namespace zq::rpc {

/// Degrees as the host takes them: tenths, offset by 90 degrees. 0 below -90 and for NaN.
uint16_t NormalizeAng(float angle_deg);

/// Serves the host's parameter queries and the few SET requests that bypass the configuration
/// manager, on the host-API thread, and sends that manager's requests to the host, from any thread.
/// Handlers take `gAllParamLock` themselves. An empty payload means "no record"; any other has been
/// checked for its length. Those that return an `int` give a `ResultCode`.
class zq_capi_param : public zq_svc_member_base, public ParamLink {
 public:
  int SendMsg(int target, int msgid, void* param) override;
  /// Takes no messages.
  int OnMsg(int msgid, void* param) override;

  // ---- SET requests (param_member.cpp).

  int ASI_SetInitAlgoParam(ByteView payload);
  int ASI_SetDeviceParam(ByteView payload);
  static int ASI_SetAlgoAlarmTimeInfo(ByteView payload);
  static int ASI_SetAlgoFeedCtrlParam(ByteView payload);
  int ASI_SetUpgradeInfo(ByteView payload);
  int ASI_SetCtrlParm(ByteView payload);
  int ASI_SetCameraInter(ByteView payload);
  /// Starts a frontal capture; the picture follows as an indication.
  int ASI_GetPhotoReq(ByteView payload);
  /// The calibration reaches the service with the parameter image, so this takes nothing.
  static int ASI_SetAdasCalibData(ByteView) { return kResultOk; }

  // ---- Queries (param_queries.cpp).

  CapiReply ASI_GetHeartBeat();
  static CapiReply ASI_GetDeviceParam();
  static CapiReply ASI_GetInitAlgoParam();
  static CapiReply ASI_GetAlgoWarnSpeed2Param();
  static CapiReply ASI_Get8103ParamExt();
  static CapiReply ASI_GetParamExt();
  static CapiReply ASI_GetParamExt2();
  static CapiReply ASI_GetWarnParamReq();
  static CapiReply ASI_ADASGetCamParamReq();
  static CapiReply ASI_GetOverloadParm();
  static CapiReply ASI_GetCtrlParm();
  static CapiReply ASI_GetInitParamReq();
  static CapiReply ASI_Get_WaterDemarcateRegion();
  /// The store keeps no such record.
  static CapiReply ASI_Get_WaterConf() { return CapiReply::NoData(kResultNoRecord); }
  /// The driver camera's calibration.
  static CapiReply ASI_GetParamInter();
  /// Answers with the last estimate of the driver's head pose, and starts the next.
  CapiReply ASI_GetInfoCom();

  // The parameters in the EEPROM formats of version 1 and version 2.
  static CapiReply ASI_GetAlgoParamV1();
  static CapiReply ASI_GetAlgoParamV2();
  /// No answer without a calibration file.
  static CapiReply ASI_GetAdasCalibData();

  // ---- Blind-spot queries (bsd_queries.cpp). A payload is a `tagAsiCVemla_BSDDEVICEID`.

  static CapiReply ASI_BSDVersionReq();
  static CapiReply ASI_BSDGetParamReq(ByteView payload);
  /// Rear, left rear, right rear, front.
  static CapiReply ASI_BSDGet4ChParamsReq();
  /// An unknown camera gets -3 and a record of zeros.
  static CapiReply ASI_Get_BSDCamera_CalibParamReq(ByteView payload);
  /// -3, and zeros, for an unknown position.
  static int BSDGetParams(tagAsiCVemla_BSDPARAM& param, int position);

  // ---- Parameter synchronisation (param_sync.cpp).

  void SendSyncEepromV1(E_ASI_COMMON_API_ID id) override;
  void SendSyncEepromV2(E_ASI_COMMON_API_ID id, uint8_t type, bool valid) override;
  int ASI_SendMsg(E_ASI_COMMON_API_ID id, const void* data, size_t size) override;
  /// Asks for the version-1 record and both version-2 packages, on the first call only.
  int RequestVaSyncEepromData();
  /// Tell the host which application changed which kind of parameter; V2 also names the other one.
  static void SendCapiSyncParmMsg(E_ASI_APP_ID application, uint8_t type);
  static void SendCapiSyncParmMsgV2(E_ASI_APP_ID application, uint8_t type);
  /// The host's answers go to the configuration manager, so this member never holds them.
  static bool IsEepDataV1Prepare() { return false; }
  static bool IsEepDataV2Prepare() { return false; }

 private:
  void TellAlgoManager(e_ZQ_SVC_MSG message, void* param = nullptr);

  uint64_t m_HeartbeatCnt = 0;
  std::atomic<uint32_t> m_SyncRequestCnt{0};
  std::atomic<uint8_t> m_EepromV2MaxType{0};
};

/// Logs the record as both its SET and its GET do.
void LogCtrlParam(const CVemla_CtrlParam& control);

}  // namespace zq::rpc
