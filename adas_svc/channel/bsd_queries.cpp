// The host's queries for the blind-spot cameras' parameters.

#include "adas_svc/channel/eeprom_package.h"
#include "adas_svc/channel/param_member.h"
#include "adas_svc/channel/wire_bytes.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr char kBsdVersion[] = "V1.0.0";

/// The position of the camera that a request names; -1 when it names none.
int RequestedPosition(ByteView payload) {
  if (payload.empty()) return -1;
  const auto camera = ReadRecord<tagAsiCVemla_BSDDEVICEID>(payload);
  ZQ_LOG_DETAIL("pBSDDeviceId->deviceid %d pBSDDeviceId->dettype %d", camera.Deviceid,
                camera.Dettype);
  return zq_svc_param_mgr::CvtBsdTypeAsiToQmtype(camera.Deviceid, camera.Dettype);
}

void LogLine(const char* name, const CVemla_BsdLine& line) {
  ZQ_LOG_DETAIL("pDemarcate->%sx1: %u ,pDemarcate->%sy1: %u", name, line.X1, name, line.Y1);
  ZQ_LOG_DETAIL("pDemarcate->%sx2: %u ,pDemarcate->%sy2: %u", name, line.X2, name, line.Y2);
}

void LogBsdParam(const tagAsiCVemla_BSDPARAM& param) {
  const auto& [conf, zones] = param;
  ZQ_LOG_DETAIL("pConf->uSustainTime %d , pConf->fThreash %f, pConf->uSuppress %d ",
                conf.USustainTime, conf.FThreash, conf.USuppress);
  ZQ_LOG_DETAIL("pDemarcate->width: %d ,pDemarcate->height: %d ", zones.Width, zones.Height);
  ZQ_LOG_DETAIL("pDemarcate->collision: %d ", zones.Collision);
  LogLine("b", zones.Bands.B);
  LogLine("o1", zones.Bands.O1);
  LogLine("o2", zones.Bands.O2);
  LogLine("o3", zones.Bands.O3);
}

}  // namespace

CapiReply zq_capi_param::ASI_BSDVersionReq() {
  const uint32_t length = sizeof kBsdVersion - 1;
  ZQ_LOG_DETAIL("ASI_BSDVersionReq: version is %s , lenth is %d, vp_capiId %d ", kBsdVersion,
                length, ASI_CAPI_BSD_VERSION);
  CapiReply reply = CapiReply::Data(BytesOf(length));
  Append(reply.data, BytesOf(kBsdVersion));
  return reply;
}

int zq_capi_param::BSDGetParams(tagAsiCVemla_BSDPARAM& param, int position) {
  ZQ_LOG_DETAIL("Param=%p,devid=%d ", static_cast<void*>(&param), position);
  const LockedParams store;
  const tagAsiCVemla_BSDPARAM* stored = store->GetAdapterAsiBsdParamExt(position);
  param = stored != nullptr ? *stored : tagAsiCVemla_BSDPARAM{};
  const int result = stored != nullptr ? kResultOk : kResultNoRecord;
  ZQ_LOG_DETAIL("result=%d", result);
  return result;
}

CapiReply zq_capi_param::ASI_BSDGetParamReq(ByteView payload) {
  tagAsiCVemla_BSDPARAM param;
  CapiReply reply = CapiReply::NoData(BSDGetParams(param, RequestedPosition(payload)));
  if (reply.result == kResultOk) {
    LogBsdParam(param);
    ZQ_LOG_DETAIL("vp_capiId %d datalen %d ", ASI_CAPI_BSD_GET_PARAM, int{sizeof param});
    Append(reply.data, BytesOf(param));
  } else {
    ZQ_LOG_ERROR("nullptr");
  }
  ZQ_LOG_DETAIL("capi: %d success, Ret %d", ASI_CAPI_BSD_GET_PARAM, reply.result);
  return reply;
}

CapiReply zq_capi_param::ASI_BSDGet4ChParamsReq() {
  CapiReply reply = CapiReply::NoData(kResultOk);
  const LockedParams store;
  for (const int position : kFourCameraOrder) {
    Append(reply.data, BytesOf(*store->GetAdapterAsiBsdParamExt(position)));
  }
  ZQ_LOG_DETAIL("success vp_capiId: %d ,datalen %d  ,Ret %d", ASI_CAPI_BSD_GET_ALL_PARAM,
                static_cast<int>(reply.data.size()), reply.result);
  return reply;
}

CapiReply zq_capi_param::ASI_Get_BSDCamera_CalibParamReq(ByteView payload) {
  CVemla_BSDCameraCalibParam reply{};
  const int position = RequestedPosition(payload);
  const LockedParams store;
  const _QmBsdCalibParams* calibration = store->GetQmBsdCalibParams(position);
  if (calibration == nullptr) {
    ZQ_LOG_ERROR("nullptr");
    return CapiReply::Data(BytesOf(reply), kResultNoRecord);
  }
  zq_svc_param_mgr::CvtQmCalibToAsiBsdCam(*calibration, reply);
  return CapiReply::Data(BytesOf(reply));
}

}  // namespace zq::rpc
