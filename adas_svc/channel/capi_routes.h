#pragma once

#include "adas_svc/base/byte_view.h"
#include "adas_svc/base/common_api_id.h"
#include "adas_svc/channel/capi_reply.h"

namespace zq::rpc {

class CParamCfgMng;
class CoreLink;
class zq_capi_faceid;
class zq_capi_param;

/// A reassembled common-API request and everybody who may have to serve it.
struct CapiCall {
  ByteView payload;
  zq_capi_param& params;
  zq_capi_faceid& faces;
  CParamCfgMng* config;  ///< Null before the host's initialisation request.
  CoreLink* core;        ///< May be null.
};

/// Serves the request on the host-API thread and returns what to answer. A payload that is shorter
/// than its record is refused with -6, and an unknown id gets no answer.
CapiReply ServeCapiRequest(E_ASI_COMMON_API_ID id, const CapiCall& call);

}  // namespace zq::rpc
