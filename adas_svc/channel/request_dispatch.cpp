// Checks each message of the host and serves it by its API id.

#include <algorithm>
#include <cstdint>

#include "adas/layer.h"
#include "adas_svc/channel/capi_routes.h"
#include "adas_svc/channel/capi_thread.h"
#include "adas_svc/channel/framing.h"
#include "adas_svc/channel/wire_bytes.h"
#include "adas_svc/params/config_manager.h"
#include "platform/log.h"
#include "rpc_lib/adas_srv.pb.h"

namespace zq::rpc {

namespace api = adas::service;

struct zq_svc_capi_thread::Request {
  Header header;
  int header_size = 0;  ///< With its framing item; the result of a request without a body.
  ByteView body;

  [[nodiscard]] bool Unpack(google::protobuf::MessageLite& message) const {
    FramingItem item;
    return zqe_IpcUnpack(body, item, message);
  }
};

namespace {

// All that the two device-parameter queries report.
constexpr uint32_t kForwardCapMode = 5;
constexpr uint32_t kDriverCapMode = 16;

api::CVemla_DEVICEINFO DeviceInfo() {
  constexpr int kVersionLength = 64;
  char layer_version[kVersionLength + 1] = {};
  ZqGetAlglibVersionFunc(layer_version, kVersionLength);

  api::CVemla_DEVICEINFO info;
  info.set_ucompanyname("hexor");
  info.set_uproductmodel("VS10000_KT4");
  info.set_uhardver("1.0");
  info.set_usoftver("v4.1.5_KTA53_" + std::string(layer_version) + "_241217");
  info.set_udeviceid("12345");
  info.set_uusercode("userid");
  ZQ_LOG_DETAIL("soft_time:%s,%s", __DATE__, __TIME__);
  ZQ_LOG_DETAIL("soft_version:%s", info.usoftver().c_str());
  return info;
}

/// The host's first initialisation creates the manager; it then lives as long as the process. A
/// host that connects while the load is unfinished may never have seen its requests, so the load
/// begins again for it.
bool StartConfigManager() {
  if (g_pParamInit) {
    g_pParamInit->OnHostConnected();
    return true;
  }
  g_pParamInit.reset(new (std::nothrow) CParamCfgMng());
  if (!g_pParamInit) {
    ZQ_LOG_ERROR("Param init bad instantiate");
    return false;
  }
  g_pParamInit->Start();
  return true;
}

/// A short time changes only its leading bytes.
tagAsiRealTimeInfo Updated(tagAsiRealTimeInfo info, const api::RealTimeInfo& report) {
  const ByteView time = ViewOf(report.bcdtime()).Sub(0, sizeof info.bcdTime);
  std::copy(time.begin(), time.end(), info.bcdTime);
  // A speed beyond the record's byte is kept as 255, the bus's "no value": cutting it to its low
  // bits would make 300 km/h read as 44.
  info.uSpeed = static_cast<uint8_t>(std::min<uint32_t>(report.uspeed(), UINT8_MAX));
  info.uMile = report.umile();
  info.uLati = report.ulati();
  info.uLongi = report.ulongi();
  info.uAlti = static_cast<uint16_t>(report.ualti());
  info.uVchStatus = static_cast<uint16_t>(report.uvchstatus());
  return info;
}

void LogReceipt(const Header& header, const api::CAPI_Request& package) {
  // These two arrive continually and would flood the log.
  if (package.capiid() == ASI_CAPI_CAN_DATA || package.capiid() == ASI_CAPI_SET_COMMON_DATA) return;
  const bool from_main_application = header.requestseq() >> kAppIdShift == APP_ID_MA;
  ZQ_LOG_DETAIL("ASI_CAPI_Request_Svc recv %s: capiId %d, pkgData.length %d ",
                from_main_application ? "APP_ID_MA" : "APP_ID_VA", package.capiid(),
                static_cast<int>(package.data().size()));
}

}  // namespace

int zq_svc_capi_thread::ProcRpcData(ByteView message) {
  try {
    return CheckAndDispatch(message);
  } catch (const std::exception& error) {
    ZQ_LOG_ERROR("zq_svc_capi_thread ProcRpcData except: %s", error.what());
    return kResultFailed;
  }
}

void zq_svc_capi_thread::OnPeerGone() { m_Assembler.Reset(); }

int zq_svc_capi_thread::CheckAndDispatch(ByteView message) {
  Request request;
  Header& header = request.header;
  FramingItem item;
  if (!zqe_IpcUnpack(message, item, header)) {
    ZQ_LOG_ERROR("zq_svc_capi_thread ProcRpcData svc capi: Header unpack error");
    return kResultFailed;
  }
  request.header_size = static_cast<int>(kFramingItemSize + item.length);
  request.body = message.Sub(kFramingItemSize + item.length);

  if (item.kind != base::service::DATA_TYPE_HEADER) {
    ZQ_LOG_ERROR("zq_svc_capi_thread ProcRpcData DATA_TYPE_HEADER expected <> %d", item.kind);
  } else if (header.servicetype() != base::service::TYPE_ADAS_SERVICE) {
    ZQ_LOG_DETAIL("zq_svc_capi_thread ProcRpcData Invalid servtype: MsgType=%d SerType=%d",
                  header.msgtype(), header.servicetype());
  } else if (header.msgtype() == base::service::MSG_TYPE_REQUEST) {
    return Dispatch(request);
  } else if (header.msgtype() == base::service::MSG_TYPE_RESPONSE) {
    return SendRsp(header, kResultOk);
  } else {
    ZQ_LOG_ERROR("zq_svc_capi_thread ProcRpcData Invalid msg: MsgType=%d SerType=%d",
                 header.msgtype(), header.servicetype());
  }
  return request.header_size;
}

int zq_svc_capi_thread::Dispatch(Request& request) {
  using Self = zq_svc_capi_thread;
  struct Route {
    uint32_t id;
    const char* log_text;  // Null for the requests that arrive continually.
    int (Self::*serve)(Request&);
  };
  // clang-format off
  static constexpr Route kRoutes[] = {
      {api::AID_AIS_INIT,                "Go to AID_AIS_INIT",                &Self::OnInit},
      {api::AID_AIS_UNINIT,              "Go to AID_AIS_UNINIT",              &Self::OnUninit},
      {api::AID_AIS_CONFIG1,             "Go to AID_AIS_CONFIG1",             &Self::Echo<api::CVemla_PARAMDEV1>},
      {api::AID_AIS_CONFIG2,             "Go to AID_AIS_CONFIG2",             &Self::Echo<api::CVemla_PARAMDEV2>},
      {api::AID_AIS_QUERY1,              "Go to AID_AIS_QUERY1",              &Self::AnswerQuery<api::CVemla_PARAMDEV1, kForwardCapMode>},
      {api::AID_AIS_QUERY2,              "Go to AID_AIS_QUERY2",              &Self::AnswerQuery<api::CVemla_PARAMDEV2, kDriverCapMode>},
      {api::AID_AIS_REALTIMEINFO,        nullptr,                             &Self::OnRealTimeInfo},
      {api::AID_AIS_CFGLOG,              "Go to AID_AIS_CFGLOG",              &Self::Acknowledge},
      {api::AID_AIS_UPGRATE1,            "Go to AID_AIS_UPGRATE1",            &Self::Acknowledge},
      {api::AID_AIS_UPGRATE2,            "Go to AID_AIS_UPGRATE2",            &Self::Acknowledge},
      {api::AID_AIS_SENDUPGATEDATA,      "Go to AID_AIS_SENDUPGATEDATA",      &Self::Acknowledge},
      {api::AID_AIS_FORWARDDOWNTRANSFER, "Go to AID_AIS_FORWARDDOWNTRANSFER", &Self::Acknowledge},
      {api::AID_AIS_REQUESTMEDIACMD,     "Go to AID_AIS_REQUESTMEDIACMD",     &Self::Echo<api::MediaList_S>},
      {api::AID_AIS_CMDREQUEST,          "Go to AID_AIS_CMDREQUEST",          &Self::Echo<api::CVemla_CommonCmd>},
      {api::AID_AIS_WRITEIMAGEFRAME,     "Go to AID_AIS_WRITEIMAGEFRAME",     &Self::Acknowledge},
      {api::AID_AIS_CAPI_REQUEST,        nullptr,                             &Self::OnCapiRequest},
  };
  // clang-format on

  const Header& header = request.header;
  for (const Route& route : kRoutes) {
    if (route.id != header.apiid()) continue;
    if (route.log_text != nullptr) ZQ_LOG_DETAIL("%s", route.log_text);
    return (this->*route.serve)(request);
  }
  ZQ_LOG_DETAIL("%p %d", static_cast<const void*>(request.body.data),
                static_cast<int>(request.body.size));
  ZQ_LOG_ERROR("API ID not mapped MsgType=%d SerType=%d ApiId %d", header.msgtype(),
               header.servicetype(), header.apiid());
  return request.header_size;
}

int zq_svc_capi_thread::AlgoManagerStatus() const {
  if (m_spCore && m_spCore->GetAlgoManager()) return kResultOk;
  ZQ_LOG_ERROR("t7_svc: invaild zq_svc_adasdms_frame");
  return kResultNoRecord;
}

int zq_svc_capi_thread::OnInit(Request& request) {
  ZQ_LOG_DETAIL("-----Go to ASI_Init V3");
  const int result = StartConfigManager() ? AlgoManagerStatus() : kResultDataLost;
  SendRsp(request.header, result, DeviceInfo());
  ZQ_LOG_DETAIL("-----Leave to ASI_Init");
  return request.header_size;
}

int zq_svc_capi_thread::OnUninit(Request& request) {
  SendRsp(request.header, AlgoManagerStatus());
  return request.header_size;
}

int zq_svc_capi_thread::Acknowledge(Request& request) {
  SendRsp(request.header, kResultOk);
  return request.header_size;
}

template <typename Body>
int zq_svc_capi_thread::Echo(Request& request) {
  Body body;
  if (!request.Unpack(body)) return kResultFailed;
  SendRsp(request.header, kResultOk, body);
  return kResultOk;
}

template <typename Body, uint32_t kCapMode>
int zq_svc_capi_thread::AnswerQuery(Request& request) {
  Body body;
  body.set_ucapmode(kCapMode);
  SendRsp(request.header, kResultOk, body);
  return request.header_size;
}

int zq_svc_capi_thread::OnRealTimeInfo(Request& request) {
  api::RealTimeInfo report;
  if (!request.Unpack(report)) return kResultFailed;
  m_RealTimeInfo.Set(Updated(m_RealTimeInfo.Get(), report));
  SendRsp(request.header, kResultOk, report);
  if (g_pParamInit) g_pParamInit->Scan();
  return kResultOk;
}

int zq_svc_capi_thread::OnCapiRequest(Request& request) {
  api::CAPI_Request package;
  return request.Unpack(package) ? ASI_CAPI_Request_Svc(request.header, package) : kResultFailed;
}

int zq_svc_capi_thread::ASI_CAPI_Request_Svc(Header& header, const api::CAPI_Request& package) {
  const auto id = static_cast<E_ASI_COMMON_API_ID>(package.capiid());
  LogReceipt(header, package);
  switch (m_Assembler.Add(ViewOf(package.data()))) {
    case PackageAssembler::Status::kIncomplete:
      return kResultOk;
    case PackageAssembler::Status::kStray:
      ZQ_LOG_ERROR("something is error,m_RecBuff is nullptr ");
      return kResultDataLost;
    case PackageAssembler::Status::kLost:
      ZQ_LOG_ERROR("loss data ,drop the data , release data and return  ");
      SendCapiAckResult(header, id, kResultDataLost);
      return kResultDataLost;
    case PackageAssembler::Status::kComplete:
      break;
  }

  const std::vector<uint8_t> payload = m_Assembler.TakePayload();
  const CapiReply reply = ServeCapiRequest(
      id, {ViewOf(payload), *m_spCapiParam, *m_spCapiFaceid, g_pParamInit.get(), m_spCore.get()});
  if (reply.kind == CapiReply::Kind::kAck) SendCapiAckResult(header, id, reply.result);
  if (reply.kind == CapiReply::Kind::kData) {
    SendCapiAckData(header, id, reply.result, ViewOf(reply.data));
  }
  return reply.result;
}

}  // namespace zq::rpc
