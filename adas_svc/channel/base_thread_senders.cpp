// Builds and frames the packets that the service sends: replies and indications.

#include <algorithm>

#include "adas_svc/base/face_records.h"
#include "adas_svc/channel/base_thread.h"
#include "adas_svc/channel/capi_package.h"
#include "adas_svc/channel/capi_reply.h"
#include "adas_svc/channel/framing.h"
#include "adas_svc/channel/wire_bytes.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "rpc_lib/adas_srv.pb.h"

namespace zq::rpc {
namespace {

namespace api = adas::service;
using base::service::DATA_TYPE_BODY;
using base::service::DATA_TYPE_HEADER;

constexpr uint32_t kLargestSequence = 0xFFFFFF;

void MakeResponse(Header& header, int result) {
  header.set_msgtype(base::service::MSG_TYPE_RESPONSE);
  header.set_result(static_cast<base::service::Result>(result));
}

api::CAPI_Request Envelope(E_ASI_COMMON_API_ID id) {
  api::CAPI_Request envelope;
  envelope.set_capiid(id);
  return envelope;
}

void AddLane(const LdwInfo::Lane& lane, api::LaneTraceInfo& trace) {
  const int segments = std::clamp(lane.segment_count, 0, LdwInfo::kMaxSegments);
  api::LaneInfo* info = trace.add_lanedata();
  info->set_startnum(static_cast<uint32_t>(lane.value));
  info->set_endnum(static_cast<uint32_t>(segments));
  for (int i = 0; i < segments; ++i) {
    api::LanePoint* segment = trace.add_posdata();
    segment->set_lanestx(lane.start_x[i]);
    segment->set_lanesty(lane.start_y[i]);
    segment->set_laneedx(lane.end_x[i]);
    segment->set_laneedy(lane.end_y[i]);
  }
}

void LogRecogResult(const FidRecogResult& head, ByteView result) {
  const ByteView image = result.Sub(sizeof head);
  if (image.size >= 4) {
    ZQ_LOG_DETAIL("precog:%p %p(%x %x %x %x)", static_cast<const void*>(result.data),
                  static_cast<const void*>(image.data), image.data[0], image.data[1], image.data[2],
                  image.data[3]);
  }
  ZQ_LOG_DETAIL("imgDataSize %d,isMatched %d,uMatchedId %d", head.imgDataSize, head.isMatched,
                head.uMatchedId);
}

}  // namespace

uint32_t zq_svc_base_thread::GetSeq(bool flag, uint32_t app_id) {
  m_Seq = m_Seq < kLargestSequence ? m_Seq + 1 : 1;
  // The counter's top bit spills into the application byte; hosts have always seen it there.
  return app_id << kAppIdShift | m_Seq << 1 | (flag ? 1 : 0);
}

void zq_svc_base_thread::SetupHdr(Header& header, uint32_t api_id, bool flag, const void* context,
                                  uint32_t app_id) {
  header.set_apiid(api_id);
  header.set_servicetype(base::service::TYPE_ADAS_SERVICE);
  header.set_msgtype(base::service::MSG_TYPE_REQUEST);
  header.set_tick(osal::get_tickcount32());
  header.set_requestseq(GetSeq(flag, app_id));
  const auto token = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context));
  header.set_userctx(&token, context != nullptr ? sizeof token : 0);
}

int zq_svc_base_thread::Send(const Header& header) {
  const int size = zqe_TlvPack(DATA_TYPE_HEADER, header, m_Staging.data(), m_Staging.size());
  if (size <= 0) return kResultDataLost;
  const int written = Write(m_ChId, {m_Staging.data(), static_cast<size_t>(size)});
  if (written == size) return kResultOk;
  ZQ_LOG_ERROR("TX %d vs %d", written, size);
  return kResultDataLost;
}

int zq_svc_base_thread::SendPacket(const Header& header,
                                   const google::protobuf::MessageLite& body) {
  const int head_size = zqe_TlvPack(DATA_TYPE_HEADER, header, m_Staging.data(), m_Staging.size());
  if (head_size <= 0) return 0;
  const int body_size =
      zqe_TlvPack(DATA_TYPE_BODY, body, m_Staging.data() + head_size, m_Staging.size() - head_size);
  if (body_size <= 0) return 0;
  const int size = head_size + body_size;
  return Send(m_Staging.data(), size) == size ? size : 0;
}

int zq_svc_base_thread::SendRsp(Header& header, int result) {
  MakeResponse(header, result);
  return Send(header);
}

void zq_svc_base_thread::SendRsp(Header& header, int result,
                                 const google::protobuf::MessageLite& body) {
  MakeResponse(header, result);
  SendPacket(header, body);
}

void zq_svc_base_thread::SendCapiAckResult(Header& header, E_ASI_COMMON_API_ID id, int result) {
  MakeResponse(header, result);
  if (const int size = SendPacket(header, Envelope(id))) {
    ZQ_LOG_DETAIL(" send success,result %d, vl_len %d ", result, size);
  }
}

int zq_svc_base_thread::SendCapiAckData(Header& header, E_ASI_COMMON_API_ID id, int result,
                                        ByteView data) {
  MakeResponse(header, result);
  if (!data.empty()) {
    const PackageHead head = MakePackageHead(data.size, 1);
    ZQ_LOG_DETAIL("capiDataPkg info: type:%d, headsize:%d, datalength:%d, TotalFrame:%d, data:%p  ",
                  head.type, int{sizeof head}, head.total_size, head.count,
                  static_cast<const void*>(data.data));
  }
  return SendCapiMultiWithHead(header, id, data);
}

int zq_svc_base_thread::SendCapiMultiWithHead(const Header& header, E_ASI_COMMON_API_ID id,
                                              ByteView payload) {
  api::CAPI_Request envelope = Envelope(id);
  const auto length = static_cast<int>(payload.size);
  const void* const address = payload.data;
  if (payload.empty()) {
    ZQ_LOG_ERROR("capiId %d ,pp_data is %p ,vp_len is %d ", id, address, length);
    SendPacket(header, envelope);
    return 0;
  }

  const uint32_t count = PackageCount(payload.size);
  SendPackages(count, [&](uint32_t number) {
    envelope.set_data(MakePackage(payload, number));
    const int sent = SendPacket(header, envelope);
    if (sent == 0) {
      ZQ_LOG_ERROR("capiDataPkg send info: faile process:%d/%d, tol:%d, cur:%d, data:%p  ",
                   (number - 1) * kPackageChunkSize, length, count, number, address);
    }
    return sent;
  });
  return length;
}

Header zq_svc_base_thread::IndicationHeader(uint32_t api_id) {
  Header header;
  SetupHdr(header, api_id, /*flag=*/true, this, APP_ID_MA);
  header.set_msgtype(base::service::MSG_TYPE_INDICATION);
  return header;
}

int zq_svc_base_thread::SendInd(uint32_t api_id, uint32_t value) {
  Header header;
  SetupHdr(header, api_id, /*flag=*/false, nullptr, APP_ID_MA);
  header.set_msgtype(base::service::MSG_TYPE_INDICATION);
  header.set_p1(value);
  ZQ_LOG_DETAIL("%d => %d", api_id, value);
  return Send(header);
}

void zq_svc_base_thread::SendCapiCommonInd(E_ASI_COMMON_API_ID id, const SharedBytes& payload) {
  const Header header = IndicationHeader(api::AID_AIS_CAPI_IND);
  if (!payload) {
    ZQ_LOG_ERROR("pcapi_data is nullptr,%d", id);
    return;
  }
  SendCapiMultiWithHead(header, id, ViewOf(*payload));
}

void zq_svc_base_thread::SendFidRecogInd(const SharedBytes& result) {
  ZQ_LOG_DETAIL("pRecogResult %p", static_cast<const void*>(result.get()));
  const Header header = IndicationHeader(api::AID_AIS_FID_RECOG_IND);
  if (!result) {
    ZQ_LOG_ERROR("pRecogData is nullptr");
    return;
  }
  const auto head = ReadRecord<FidRecogResult>(ViewOf(*result));
  const size_t image_size = std::min<size_t>(head.imgDataSize, result->size());
  const ByteView payload = ViewOf(*result).Sub(0, sizeof head + image_size);
  LogRecogResult(head, payload);
  SendCapiMultiWithHead(header, ASI_CAPI_FID_RECOG_IND, payload);
}

void zq_svc_base_thread::SendLdwInfoInd(const AsiLdwInfo& lanes, uint64_t timestamp) {
  const int last_lane = std::min(lanes.last_lane, LdwInfo::kMaxLanes - 1);
  api::LaneTraceInfo trace;
  trace.set_timestamp(timestamp);
  trace.set_lanenum(static_cast<uint32_t>(last_lane));
  for (int i = 0; i <= last_lane; ++i) AddLane(lanes.lanes[i], trace);
  SendPacket(IndicationHeader(api::AID_AIS_LANE_TRACE_IND), trace);
}

void zq_svc_base_thread::SendFcwInfoInd(const tagAsiFcwInfo& targets, uint64_t timestamp) {
  api::CarFcwTraceInfo trace;
  trace.set_timestamp(timestamp);
  for (int i = 0; i < std::min(targets.count, tagFcwInfo::kMaxTargets); ++i) {
    api::CarPos* box = trace.add_posdata();
    box->set_carxpos(targets.x[i]);
    box->set_carypos(targets.y[i]);
    box->set_carw(targets.width[i]);
    box->set_carh(targets.height[i]);
  }
  SendPacket(IndicationHeader(api::AID_AIS_FCW_TRACE_IND), trace);
}

void zq_svc_base_thread::SendFaceFeatureInd(const SharedPoints& points, uint32_t point_count) {
  api::FaceTraceInfo trace;
  trace.set_timestamp(osal::get_tick_us64());
  const size_t count = points ? std::min<size_t>(point_count, points->size() / 2) : 0;
  for (size_t i = 0; i < count; ++i) {
    api::PointPos* point = trace.add_posdata();
    point->set_xpos((*points)[2 * i]);
    point->set_ypos((*points)[2 * i + 1]);
  }
  SendPacket(IndicationHeader(api::AID_AIS_FACE_TRACE_IND), trace);
}

}  // namespace zq::rpc
