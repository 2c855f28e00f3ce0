#include "adas_svc/channel/capi_routes.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "adas_svc/base/common_data.h"
#include "adas_svc/channel/algo_switches.h"
#include "adas_svc/channel/core_link.h"
#include "adas_svc/channel/face_member.h"
#include "adas_svc/channel/param_member.h"
#include "adas_svc/channel/wire_bytes.h"
#include "adas_svc/params/config_manager.h"
#include "adas_svc/params/record_rules.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

using Config = CParamCfgMng;
using Faces = zq_capi_faceid;
using Params = zq_capi_param;

/// What a request needs of the parameter configuration manager; it is answered -13 without it.
struct Gate {
  bool needs_manager;
  bool needs_ready;
  const char* complaint = nullptr;  ///< Logged when the request does not pass.
};
constexpr Gate kOpen = {false, false};
constexpr Gate kNeedsReady = {true, true};
constexpr Gate NeedsManager(const char* complaint = nullptr) { return {true, false, complaint}; }

/// How a request's entry and exit appear in the log.
struct LogName {
  const char* text = nullptr;  ///< Null keeps the request out of the log.
  int severity = X_LOG_DETAIL;
};

/// Whether the host awaits an answer.
enum Answer { kAnswered, kSilent };

struct Route {
  E_ASI_COMMON_API_ID id;
  LogName log_name;
  Gate gate;
  size_t (*least_size)(ByteView payload);
  CapiReply (*serve)(const CapiCall& call);
  Answer answer = kAnswered;
};

// ---- How long a payload must be.

size_t AnySize(ByteView) { return 0; }

template <typename Record>
size_t Needs(ByteView) {
  return sizeof(Record);
}

/// For the handlers that have an answer of their own to a request without any payload.
template <typename Record>
size_t NoneOr(ByteView payload) {
  return payload.empty() ? 0 : sizeof(Record);
}

size_t AlgoInitSize(ByteView payload) {
  return payload.empty() ? 0
                         : AlgoInitLength(ReadRecord<CVemla_tagAlgoInitParam>(payload).uVersion);
}

size_t ExtSize(ByteView payload) {
  return payload.empty() ? 0 : ExtLength(ReadRecord<CVemla_tagAlgoParamExt>(payload).uVersion);
}

size_t Ext2Size(ByteView payload) {
  return payload.empty() ? 0 : Ext2Length(ReadRecord<CVemla_tagAlgoParamExt2>(payload).uVersion);
}

size_t InitParamSize(ByteView payload) {
  return InitParamLength(ReadRecord<capi_SendInitParamToSvc>(payload).Ver);
}

/// A list of blind-spot items is only as long as its items.
size_t Block8103Size(ByteView payload) {
  const bool is_list = ReadRecord<CVemla_8103ParamExt>(payload).uMSgType == ASI_8103_BSD_ITEMS;
  return is_list ? offsetof(CVemla_8103ParamExt, uData) : NoneOr<CVemla_8103ParamExt>(payload);
}

size_t PackageRequestSize(ByteView) { return offsetof(CVemla_tagEepromDataPkg, uType) + 1; }

// ---- Handlers that stand for many requests.

CapiReply AsReply(int result) { return CapiReply::Ack(result); }
CapiReply AsReply(CapiReply reply) { return reply; }

/// Calls a member's handler with what it takes: nothing, the payload, or the driver id in it.
template <auto kHandler, typename Member>
CapiReply Invoke(Member& member, ByteView payload) {
  using Handler = decltype(kHandler);
  if constexpr (std::is_invocable_v<Handler>) {
    return AsReply(kHandler());
  } else if constexpr (std::is_invocable_v<Handler, ByteView>) {
    return AsReply(kHandler(payload));
  } else if constexpr (std::is_invocable_v<Handler, Member&>) {
    return AsReply((member.*kHandler)());
  } else if constexpr (std::is_invocable_v<Handler, Member&, ByteView>) {
    return AsReply((member.*kHandler)(payload));
  } else {
    return AsReply((member.*kHandler)(ReadRecord<uint32_t>(payload)));
  }
}

template <auto kHandler>
CapiReply ByParams(const CapiCall& call) {
  return Invoke<kHandler>(call.params, call.payload);
}

template <auto kHandler>
CapiReply ByFaces(const CapiCall& call) {
  return Invoke<kHandler>(call.faces, call.payload);
}

template <auto kSet, auto... kFlags>
CapiReply ByConfig(const CapiCall& call) {
  return CapiReply::Ack((call.config->*kSet)(call.payload, kSourceHost, kFlags...));
}

/// For the manager's operations that have no result.
template <void (Config::*kTake)(ByteView)>
CapiReply ToConfig(const CapiCall& call) {
  (call.config->*kTake)(call.payload);
  return CapiReply::Ack(kResultOk);
}

CapiReply Accept(const CapiCall&) { return CapiReply::Ack(kResultOk); }

// ---- Handlers of one request.

CapiReply CalibrateDriverCamera(const CapiCall& call) {
  return CapiReply::Ack(call.config->ASI_On_DsmCalib(kSourceHost));
}

// The manager waits for the answers to its image requests, so it gets them even when they are too
// short: it then falls back to other values instead of waiting for ever.

CapiReply TakeImageV1(const CapiCall& call) {
  call.config->EepData_V1_Rsp(call.payload);
  const bool whole = call.payload.size >= sizeof(CVemla_tagAlgoParamSets);
  return CapiReply::Ack(whole ? kResultOk : kResultDataLost);
}

CapiReply TakePackageV2(const CapiCall& call) {
  const auto head = ReadRecord<CVemla_tagEepromDataPkg>(call.payload);
  const bool has_head = call.payload.size >= sizeof head;
  if (head.uType == ASI_PACKAGE_ALGO) {
    call.config->EepData_V2_Algo_Rsp(call.payload);
  } else if (head.uType == ASI_PACKAGE_TRACK) {
    call.config->EepData_V2_Kt4_Rsp(call.payload);
  } else if (has_head) {
    ZQ_LOG_ERROR("Pinit: EepV2: Rsp: unknown type (Type=%u)", head.uType);
    return CapiReply::Ack(kResultNotReady);
  }
  const bool whole = has_head && call.payload.Sub(sizeof head).size >= head.uDataSize;
  return CapiReply::Ack(whole ? kResultOk : kResultDataLost);
}

CapiReply ConfirmWriteBack(const CapiCall& call) {
  ZQ_LOG_DETAIL("-----Go to ASI_CAPI_SVC_REQUST_WRITE_EEP_V3 %p",
                static_cast<const void*>(call.payload.data));
  const bool ready = call.config != nullptr && call.config->IsReady();
  return CapiReply::Ack(ready ? kResultOk : kResultNotReady);
}

CapiReply GetPackageV2(const CapiCall& call) {
  const auto head = ReadRecord<CVemla_tagEepromDataPkg>(call.payload);
  if (!HasEepromMagic(head.uHead)) {
    const uint8_t* magic = call.payload.data;
    ZQ_LOG_INFO("-----pEepromDataPkg->uHead error 0x%x-0x%x-0x%x-0x%x ", magic[0], magic[1],
                magic[2], magic[3]);
    return CapiReply::None();
  }
  if (head.uType == ASI_PACKAGE_ALGO) return Params::ASI_GetAlgoParamV2();
  if (head.uType == ASI_PACKAGE_TRACK) return Params::ASI_GetAdasCalibData();
  return CapiReply::None();
}

CapiReply TakeCanData(const CapiCall& call) {
  if (call.core == nullptr) return CapiReply::None(kResultFailed);
  const auto head = ReadRecord<CVemla_CanDataHead>(call.payload);
  call.core->OnCanData(call.payload.Sub(sizeof head, head.length));
  return CapiReply::None();
}

CapiReply TakeCommonData(const CapiCall& call) {
  const auto head = ReadRecord<CVemla_CommonDataHead>(call.payload);
  const ByteView items = call.payload.Sub(sizeof head);
  Zq_Svc_OnCommParamSet::GetInstance()->OnCommParamSet(head.item_count, items.data, items.size);
  return CapiReply::None();
}

CapiReply TakeDebugRequest(const CapiCall& call) {
  if (call.core == nullptr) {
    ZQ_LOG_ERROR("NULL == m_pcapi_param");
    return CapiReply::None(kResultFailed);
  }
  call.core->OnDebugRequest(ReadRecord<capi_GetVaritateDbgInfo>(call.payload));
  return CapiReply::None();
}

CapiReply FetchPicture(const CapiCall& call) {
  const auto request = ReadRecord<fid_FETCHREQUEST>(call.payload);
  return call.faces.ASI_FID_Fetch_Pic(request.uDriverId, request.uPicNum);
}

/// Hosts test the channel with a driver record, and know this answer.
CapiReply LoopTest(const CapiCall& call) {
  static constexpr uint8_t kAnswer[] = {0x67, 0x2B, 0x6F, 0x70, 0x46, 0x00,
                                        0x68, 0x2B, 0x46, 0x69, 0x64, 0x00};
  const auto [driver, pictures, sizes] = ReadRecord<fid_IMGSDATA>(call.payload);
  ZQ_LOG_DETAIL("id %u, name %s, info %u: %s, %u pictures: %u %u %u %u %u", driver.uDriverId,
                TextOf(BytesOf(driver.uDriverName)).c_str(), driver.uInfoLen,
                TextOf(BytesOf(driver.uDriverInfo)).c_str(), pictures, sizes[0], sizes[1], sizes[2],
                sizes[3], sizes[4]);
  return CapiReply::Data(BytesOf(kAnswer));
}

// A request that the log knows by the name of its id, as a detail or as information.
// clang-format off
#define NAMED(id) id, {#id}
#define NOTED(id) id, {#id, X_LOG_INFO}
// clang-format on

constexpr Route kRoutes[] = {
    // Stored parameters, set through the configuration manager.
    {NAMED(ASI_CAPI_DSM_CALIB), kNeedsReady, AnySize, CalibrateDriverCamera},
    {NAMED(ASI_CAPI_SET_WARNSPEEDUP2), kNeedsReady, NoneOr<CVemla_tagAlgoWranSpeedUp2>,
     ByConfig<&Config::ASI_Set_AlgoWarnSpeed2>},
    {NAMED(ASI_CAPI_SET_TRANSMSG), kNeedsReady, Block8103Size,
     ByConfig<&Config::ASI_Set_Algo8103ParamExt>},
    {NAMED(ASI_CAPI_SET_PARAM_EXT), kNeedsReady, ExtSize, ByConfig<&Config::ASI_Set_AlgoExtParam>},
    {NAMED(ASI_CAPI_SET_PARAM_EXT2), kNeedsReady, Ext2Size,
     ByConfig<&Config::ASI_Set_AlgoExtParam2>},
    {NAMED(ASI_CAPI_SET_WARN_PARAM), NeedsManager(), NoneOr<tagAsiCVemla_WARNPARAM>,
     ByConfig<&Config::ASI_Set_AlgoWarnParam, /*check_vanish=*/true>},
    {NAMED(ASI_CAPI_ADAS_SET_CAM_PARAM), kNeedsReady, NoneOr<tagAsiCVemla_ADASCAMPARAM>,
     ByConfig<&Config::ASI_Set_AdasCamParam>},
    {NAMED(ASI_CAPI_ADAS_SET_WID_WDT_MAP), kNeedsReady, AnySize,
     ByConfig<&Config::ASI_Set_WIDToWDTMap>},
    {NAMED(ASI_CAPI_BSD_SET_CONFIG), kNeedsReady, NoneOr<tagAsiCVemla_BSDCONF>,
     ByConfig<&Config::ASI_Set_BSDConfig>},
    {NAMED(ASI_CAPI_BSD_SET_DEMARCATE), kNeedsReady, NoneOr<tagAsiCVemla_BSDDEMARCATE>,
     ByConfig<&Config::ASI_Set_BSDDemarcateRegin, /*indicate=*/false>},
    {NAMED(ASI_CAPI_BSD_SET_CAMERA_CALIB), kNeedsReady, NoneOr<CVemla_BSDCameraCalibParam>,
     ByConfig<&Config::ASI_Set_BSDCamCalibParam>},
    {NAMED(ASI_CAPI_SET_OVERLOAD_PARAM), kNeedsReady, NoneOr<CVemla_tagOverloadParm>,
     ByConfig<&Config::ASI_Set_OverLoadParamp>},
    {NAMED(ASI_CAPI_SET_WATER_INJECTION_CALIBINFO), kNeedsReady,
     NoneOr<CVemla_tagWATERINJECEYIONParam>, ByConfig<&Config::ASI_Set_WaterParam>},
    {NAMED(ASI_CAPI_SET_WATER_INJECTION_CONFINFO), kNeedsReady,
     NoneOr<tagAsiCVemla_WATERINJECTIONCONF>, ByConfig<&Config::ASI_Set_WaterConf>},
    {NAMED(ASI_CAPI_RESTORE_ALGO_PARAM), kNeedsReady, Needs<capi_tagRESETSVCPARAM>,
     ToConfig<&Config::MA_RestoreAlgoParam>},

    // The parameter image and the host's initialisation parameters.
    {NAMED(ASI_CAPI_SET_ALGO_PARAM), NeedsManager("ASI_CAPI_SET_ALGO_PARAM param init null"),
     AnySize, TakeImageV1},
    {NAMED(ASI_CAPI_SET_EEPROM_PARAM_V2),
     NeedsManager("ASI_CAPI_SET_EEPROM_PARAM_V2 param init null"), AnySize, TakePackageV2},
    {NAMED(ASI_CAPI_SVC_REQUST_READ_EEP_V3),
     NeedsManager("ASI_CAPI_SVC_REQUST_READ_EEP_V3 param init null"), AnySize,
     ToConfig<&Config::EepData_V3_Rsp>, kSilent},
    {ASI_CAPI_SVC_REQUST_WRITE_EEP_V3, {}, kOpen, AnySize, ConfirmWriteBack},
    {NAMED(ASI_CAPI_SET_INITPARAM), NeedsManager("ASI_CAPI_SET_INITPARAM param init null"),
     InitParamSize, ToConfig<&Config::MA_InitParam_Set>},
    {NAMED(ASI_CAPI_GET_INITPARAM), kOpen, AnySize, ByParams<&Params::ASI_GetInitParamReq>},
    {NOTED(ASI_CAPI_GET_ALGO_PARAM), kOpen, AnySize, ByParams<&Params::ASI_GetAlgoParamV1>},
    {NOTED(ASI_CAPI_GET_EEPROM_PARAM_V2), kOpen, PackageRequestSize, GetPackageV2},

    // Parameters that go straight to the store.
    {ASI_CAPI_SET_INIT_ALGO,
     {"CAPI SET_INIT_ALGO"},
     kOpen,
     AlgoInitSize,
     ByParams<&Params::ASI_SetInitAlgoParam>},
    {ASI_CAPI_SET_DEVICE_PARAM,
     {"CAPI SET_DEVICE_PARAM"},
     kOpen,
     NoneOr<CVemla_tagDeviceParam>,
     ByParams<&Params::ASI_SetDeviceParam>},
    {ASI_CAPI_SET_UPGRADE_INFO,
     {"CAPI SET_DEVICE_PARAM"},
     kOpen,
     NoneOr<CVemla_UpgradeInfoHead>,
     ByParams<&Params::ASI_SetUpgradeInfo>},
    {ASI_CAPI_ALGO_ALARM_START_TIME,
     {"Set algo alarm start time"},
     kOpen,
     NoneOr<CVemla_tagAlgoAlarmStartTime>,
     ByParams<&Params::ASI_SetAlgoAlarmTimeInfo>},
    {ASI_CAPI_SET_ALGO_FEED_INFO,
     {"CAPI SET ALGO FEED INFO"},
     kOpen,
     NoneOr<CVemla_CtrlAlgoFeed>,
     ByParams<&Params::ASI_SetAlgoFeedCtrlParam>},
    {NOTED(ASI_CAPI_SET_CTRL_PARAM), kOpen, NoneOr<CVemla_CtrlParam>,
     ByParams<&Params::ASI_SetCtrlParm>},
    {NOTED(ASI_CAPI_SET_CAMERA_INTER), kOpen, NoneOr<CVemla_CameraInter>,
     ByParams<&Params::ASI_SetCameraInter>},
    {NAMED(ASI_CAPI_REQ_PHOTO), kOpen, NoneOr<CVemla_ReqPhotoParam>,
     ByParams<&Params::ASI_GetPhotoReq>},

    // Queries.
    {ASI_CAPI_HEART_BEAT, {"CAPI HEART_BEAT"}, kOpen, AnySize, ByParams<&Params::ASI_GetHeartBeat>},
    {ASI_CAPI_GET_DEVICE_PARAM,
     {"CAPI GET_DEVICE_PARAM"},
     kOpen,
     AnySize,
     ByParams<&Params::ASI_GetDeviceParam>},
    {ASI_CAPI_GET_INIT_ALGO,
     {"CAPI GET_INIT_ALGO"},
     kOpen,
     AnySize,
     ByParams<&Params::ASI_GetInitAlgoParam>},
    {NAMED(ASI_CAPI_GET_WARNSPEEDUP2), kOpen, AnySize,
     ByParams<&Params::ASI_GetAlgoWarnSpeed2Param>},
    {NAMED(ASI_CAPI_GET_TRANSMSG), kOpen, AnySize, ByParams<&Params::ASI_Get8103ParamExt>},
    {NAMED(ASI_CAPI_GET_PARAM_EXT), kOpen, AnySize, ByParams<&Params::ASI_GetParamExt>},
    {NAMED(ASI_CAPI_GET_PARAM_EXT2), kOpen, AnySize, ByParams<&Params::ASI_GetParamExt2>},
    {NAMED(ASI_CAPI_GET_WARN_PARAM), kOpen, AnySize, ByParams<&Params::ASI_GetWarnParamReq>},
    {NAMED(ASI_CAPI_ADAS_GET_CAM_PARAM), kOpen, AnySize, ByParams<&Params::ASI_ADASGetCamParamReq>},
    {NOTED(ASI_CAPI_GET_PARAM_INTER), kOpen, AnySize, ByParams<&Params::ASI_GetParamInter>},
    {NOTED(ASI_CAPI_GET_INFO_COMM), kOpen, AnySize, ByParams<&Params::ASI_GetInfoCom>},
    {NOTED(ASI_CAPI_GET_OVERLOAD_PARAM), kOpen, AnySize, ByParams<&Params::ASI_GetOverloadParm>},
    {NOTED(ASI_CAPI_GET_CTRL_PARAM), kOpen, AnySize, ByParams<&Params::ASI_GetCtrlParm>},
    {NAMED(ASI_CAPI_GET_WATER_INJECTION_CALIBINFO), kOpen, AnySize,
     ByParams<&Params::ASI_Get_WaterDemarcateRegion>},
    {NAMED(ASI_CAPI_GET_WATER_INJECTION_CONFINFO), kOpen, AnySize,
     ByParams<&Params::ASI_Get_WaterConf>},
    {NAMED(ASI_CAPI_BSD_VERSION), kOpen, AnySize, ByParams<&Params::ASI_BSDVersionReq>},
    {NAMED(ASI_CAPI_BSD_GET_ALL_PARAM), kOpen, AnySize, ByParams<&Params::ASI_BSDGet4ChParamsReq>},
    {NAMED(ASI_CAPI_BSD_GET_PARAM), kOpen, NoneOr<tagAsiCVemla_BSDDEVICEID>,
     ByParams<&Params::ASI_BSDGetParamReq>},
    {NAMED(ASI_CAPI_BSD_GET_CAMERA_CALIB), kOpen, NoneOr<tagAsiCVemla_BSDDEVICEID>,
     ByParams<&Params::ASI_Get_BSDCamera_CalibParamReq>},

    // The face database.
    {NAMED(ASI_CAPI_FID_ADD_RECORD), kOpen, Needs<fid_IMGSDATA>,
     ByFaces<&Faces::ASI_FID_Add_Record>},
    {ASI_CAPI_FID_DELETE_RECORD,
     {"AID_AIS_FID_DELETE_RECORD"},
     kOpen,
     Needs<uint32_t>,
     ByFaces<&Faces::ASI_FID_Delete_Record>},
    {ASI_CAPI_FID_UPDATE_RECORD,
     {"AID_AIS_FID_UPDATE_RECORD"},
     kOpen,
     Needs<fid_IMGSDATA>,
     ByFaces<&Faces::ASI_FID_Update_Record>},
    {ASI_CAPI_FID_LIST_RECORD,
     {"AID_AIS_FID_LIST_RECORD"},
     kOpen,
     AnySize,
     ByFaces<&Faces::ASI_FID_List_Record>},
    {ASI_CAPI_FID_LIST_FEATURE,
     {"AID_AIS_FID_LIST_FEATURE"},
     kOpen,
     Needs<uint32_t>,
     ByFaces<&Faces::ASI_FID_List_Feature>},
    {ASI_CAPI_FID_QUERY_INFO,
     {"AID_AIS_FID_QUERY_INFO"},
     kOpen,
     Needs<uint32_t>,
     ByFaces<&Faces::ASI_FID_Query_Info>},
    {ASI_CAPI_FID_LIST_PIC,
     {"AID_AIS_FID_LIST_PIC"},
     kOpen,
     Needs<uint32_t>,
     ByFaces<&Faces::ASI_FID_List_Pic>},
    {ASI_CAPI_FID_FETCH_PIC,
     {"AID_AIS_FID_FETCH_PIC"},
     kOpen,
     Needs<fid_FETCHREQUEST>,
     FetchPicture},
    {ASI_CAPI_FID_CHANGE_PIC,
     {"AID_AIS_FID_CHANGE_PIC"},
     kOpen,
     Needs<fid_DBPIC>,
     ByFaces<&Faces::ASI_FID_Change_Pic>},
    {ASI_CAPI_FID_SET_MODE,
     {"AID_AIS_FID_SET_MODE"},
     kOpen,
     NoneOr<fid_CVemla_tagRECOGMODE>,
     ByFaces<&Faces::ASI_FID_Set_Mode>},
    {ASI_CAPI_FID_RESET_RECORD,
     {"AID_AIS_FID_RESET_RECORD"},
     kOpen,
     AnySize,
     ByFaces<&Faces::ASI_FID_Reset_Record>},
    {ASI_CAPI_FID_GET_PROTOCOL_VERSION,
     {"AID_AIS_FID_GET_PROTOCOL_VERSION"},
     kOpen,
     AnySize,
     ByFaces<&Faces::ASI_FID_Get_Protocol_Version>},
    {ASI_CAPI_FID_RECOG_IND_ACK,
     {"AID_AIS_FID_RECOG_IND"},
     kOpen,
     AnySize,
     ByFaces<&Faces::ASI_FID_Recog_Ind_Ack>},
    {ASI_CAPI_FID_RECOG_CMD,
     {"ASI_FID_Recog_CMD ACK"},
     kOpen,
     AnySize,
     ByFaces<&Faces::ASI_FID_Recog_CMD>},

    // Data streams and diagnostics.
    {ASI_CAPI_CAN_DATA, {}, kOpen, Needs<CVemla_CanDataHead>, TakeCanData, kSilent},
    {ASI_CAPI_SET_COMMON_DATA, {}, kOpen, Needs<CVemla_CommonDataHead>, TakeCommonData, kSilent},
    {NAMED(ASI_CAPI_GET_DEBUG_INFO), kOpen, Needs<capi_GetVaritateDbgInfo>, TakeDebugRequest,
     kSilent},
    {NAMED(ASI_CAPI_ID_SELF_LOOP), kOpen, AnySize, LoopTest},

    // Requests that hosts send and that have nothing to do here.
    {NAMED(ASI_CAPI_ID_SYNC_PARAM), kOpen, AnySize, Accept},
    {NAMED(ASI_CAPI_SET_AVIN_CHANNEL), kOpen, AnySize, Accept},
    {NOTED(ASI_CAPI_ADAS_GET_WID_WDT_MAP), kOpen, AnySize, Accept},
    {NAMED(ASI_CAPI_REQ_QRSTRING), kOpen, AnySize, Accept, kSilent},
    {NAMED(ASI_CAPI_GET_AVIN_CHANNEL), kOpen, AnySize, Accept, kSilent},
    {NOTED(ASI_CAPI_GET_SVC_VERSION), kOpen, AnySize, Accept, kSilent},
};

#undef NAMED
#undef NOTED

bool Passes(const Gate& gate, const Config* config) {
  if (!gate.needs_manager) return true;
  if (config != nullptr && (!gate.needs_ready || config->IsReady())) return true;
  if (gate.complaint != nullptr) ZQ_LOG_ERROR("%s", gate.complaint);
  return false;
}

CapiReply CheckAndServe(const Route& route, const CapiCall& call) {
  if (!Passes(route.gate, call.config)) return CapiReply::Ack(kResultNotReady);
  const size_t least_size = route.least_size(call.payload);
  if (call.payload.size < least_size) {
    ZQ_LOG_ERROR("capiId %u: payload of %zu bytes, %zu needed", route.id, call.payload.size,
                 least_size);
    return CapiReply::Ack(kResultDataLost);
  }
  return route.serve(call);
}

}  // namespace

CapiReply ServeCapiRequest(E_ASI_COMMON_API_ID id, const CapiCall& call) {
  const Route* route = std::find_if(std::begin(kRoutes), std::end(kRoutes),
                                    [id](const Route& candidate) { return candidate.id == id; });
  if (route == std::end(kRoutes)) {
    ZQ_LOG_ERROR("Nothing todo %d", id);
    return CapiReply::None();
  }

  const auto [name, severity] = route->log_name;
  if (name != nullptr) ZQ_LOG(severity, "-----Go to %s", name);
  CapiReply reply = CheckAndServe(*route, call);
  if (route->answer == kSilent) reply.kind = CapiReply::Kind::kNone;
  if (name != nullptr) {
    ZQ_LOG_DETAIL("vp_capiId:%d datalen:%u ret:%d", id, static_cast<unsigned>(reply.data.size()),
                  reply.result);
    ZQ_LOG(severity, "-----Leave to %s", name);
  }
  return reply;
}

}  // namespace zq::rpc
