#include "adas_svc/channel/param_member.h"

#include "adas/layer_calibration.h"
#include "adas_svc/base/feed_switch.h"
#include "adas_svc/base/upgrade_info.h"
#include "adas_svc/channel/algo_switches.h"
#include "adas_svc/channel/wire_bytes.h"
#include "adas_svc/params/param_store.h"
#include "adas_svc/params/record_rules.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

int NoRecord() {
  ZQ_LOG_ERROR("nullptr");
  return kResultNoRecord;
}

// A lens that no forward camera has would make every distance wrong: no collision warning, or a
// false one. Focus in 0.001 mm, pixel pitch in 0.000001 mm; the rule is the calibration's.
bool IsForwardLens(const CVemla_CameraInter& lens) {
  constexpr double kNmPerUm = 1000;
  return QmIsForwardLens(lens.uFocus, lens.uCamDx / kNmPerUm) != 0;
}

}  // namespace

void LogCtrlParam(const CVemla_CtrlParam& control) {
  ZQ_LOG_DETAIL("Target=%d,Src=%d,Adas=%d,Dms=%d,Bsd=%d,Wrd=%d,Ob=%d,Cag=%d", control.uTarget,
                control.uSrc, control.uAdas, control.uDms, control.uBsd, control.uWrd, control.uOb,
                control.uCag);
}

int zq_capi_param::SendMsg(int target, int msgid, void* param) {
  ZQ_LOG_DETAIL("target %d, msgid %d, param %p", target, msgid, param);
  return SendThroughMediator(target, msgid, param);
}

int zq_capi_param::OnMsg(int msgid, void* param) {
  ZQ_LOG_DETAIL("msgid %d, param %p", msgid, param);
  if (msgid == 0) ZQ_LOG_DETAIL("do nothing");
  return 0;
}

void zq_capi_param::TellAlgoManager(e_ZQ_SVC_MSG message, void* param) {
  SendMsg(kAlgoManagerMember, message, param);
}

int zq_capi_param::ASI_SetInitAlgoParam(ByteView payload) {
  if (payload.empty()) return NoRecord();
  auto init = ReadRecord<CVemla_tagAlgoInitParam>(payload);
  LogAlgoInit(init);
  const _AlgoSwitchParms switches = ToAlgoSwitches(init);
  // Whatever the host sends, the record counts and asks for no forward calibration at start.
  init.uValid = ASI_RECORD_VALID;
  init.AdasCalibMode = 0;

  const LockedParams store;
  store->SetAlgoSwitch(&switches);
  store->SetAdapterAsiAlgoInitParam(&init);
  TellAlgoManager(e_ZQ_SVC_MSG_SET_INIT_ALGO_PARAM, &init);
  return kResultOk;
}

int zq_capi_param::ASI_SetDeviceParam(ByteView payload) {
  if (payload.empty()) return NoRecord();
  auto device = ReadRecord<CVemla_tagDeviceParam>(payload);
  ZQ_LOG_DETAIL("Version=%d,TermNo=%s", device.uVersion, TextOf(BytesOf(device.TermNo)).c_str());
  const int result =
      LockedParams()->SetAdapterAsiDeviceParam(&device) != 0 ? kResultOk : kResultFailed;
  if (result == kResultOk) TellAlgoManager(e_ZQ_SVC_MSG_SET_DEVICE_PARAM, &device);
  ZQ_LOG_DETAIL("result=%d", result);
  return result;
}

int zq_capi_param::ASI_SetAlgoAlarmTimeInfo(ByteView payload) {
  if (payload.empty()) return kResultOk;
  const auto times = ReadRecord<CVemla_tagAlgoAlarmStartTime>(payload);
  LockedParams()->AsiSetAlgoAlarmTimeInfo(&times);
  return kResultOk;
}

int zq_capi_param::ASI_SetAlgoFeedCtrlParam(ByteView payload) {
  if (payload.empty()) return kResultOk;
  const auto feed = ReadRecord<CVemla_CtrlAlgoFeed>(payload);
  if (!HasOpenFeedWindows(feed)) {
    ZQ_LOG_ERROR("Asi: a feed window holds no speed");
    return kResultNoRecord;
  }
  {
    // In force at once, before the algorithms start as after. One step under the store's lock,
    // so that the loop, which puts the stored record in force when the algorithms start, can put
    // no older one over it.
    const LockedParams store;
    store->AsiSetAlgoFeedCtrlInfo(&feed);
    zq_Algo_Feed_Switch::GetInstance()->ReplaceWindows(feed);
  }
  ZQ_LOG_DETAIL("Asi: set algo Feed Ctrl Info Valid:0x%x", feed.uValid);
  return kResultOk;
}

int zq_capi_param::ASI_SetUpgradeInfo(ByteView payload) {
  if (payload.empty()) return NoRecord();
  CVemla_tagUpgradeInfo upgrade{ReadRecord<CVemla_UpgradeInfoHead>(payload).uVersion,
                                TextOf(payload.Sub(sizeof(CVemla_UpgradeInfoHead)))};
  ZQ_LOG_DETAIL("pUpgradeInfo->uVersion %d,pUpgradeInfo->uURL %s", upgrade.uVersion,
                upgrade.uURL.c_str());
  TellAlgoManager(e_ZQ_SVC_MSG_UPGRADE_INFO, &upgrade);
  ZQ_LOG_DETAIL("ASI_SetUpgradeInfo result %d", kResultOk);
  return kResultOk;
}

int zq_capi_param::ASI_SetCtrlParm(ByteView payload) {
  if (payload.empty()) return NoRecord();
  const auto control = ReadRecord<CVemla_CtrlParam>(payload);
  LogCtrlParam(control);
  LockedParams()->SetAdapterAsiCtrlParam(&control);
  TellAlgoManager(e_ZQ_SVC_MSG_SET_CTRL_PARAM);
  ZQ_LOG_DETAIL("result:%d", kResultOk);
  return kResultOk;
}

int zq_capi_param::ASI_SetCameraInter(ByteView payload) {
  if (payload.empty()) return NoRecord();
  const auto lens = ReadRecord<CVemla_CameraInter>(payload);
  ZQ_LOG_DETAIL("Target=%d,Src=%d,Valid=%d,CamType=%d,Focus=%dx10^-3mm,CamDx=%dx10^-6mm/pix",
                lens.uTarget, lens.uSrc, lens.uValid, lens.uCamType, lens.uFocus, lens.uCamDx);
  if (lens.uValid != ASI_RECORD_VALID || lens.uCamType != ASI_FORWARD_CAMERA_TYPE) {
    ZQ_LOG_DETAIL("End,result:%d", kResultOk);
    return kResultOk;
  }
  if (!IsForwardLens(lens)) {
    ZQ_LOG_ERROR("no forward camera has this lens; the one in force stays");
    return kResultNoRecord;
  }
  LockedParams()->SetAdapterAdasCamInter(&lens);
  TellAlgoManager(e_ZQ_SVC_MSG_CALIB_ADAS);
  ZQ_LOG_DETAIL("End,result:%d", kResultOk);
  return kResultOk;
}

int zq_capi_param::ASI_GetPhotoReq(ByteView payload) {
  if (payload.empty()) {
    ZQ_LOG_ERROR("null param");
    return kResultFailed;
  }
  const auto request = ReadRecord<CVemla_ReqPhotoParam>(payload);
  LockedParams()->SetFrontalCaptureParam(&request);
  ZQ_LOG_DETAIL("Asi Set get Frontal time:%u", request.uTime);
  TellAlgoManager(e_ZQ_SVC_MSG_FRONTAL_CAPTURE);
  return kResultOk;
}

}  // namespace zq::rpc
