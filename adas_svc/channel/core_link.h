#pragma once

#include <cstdint>
#include <memory>

#include "adas_svc/base/byte_view.h"
#include "adas_svc/base/host_records.h"
#include "adas_svc/base/mediator.h"

namespace zq::rpc {

/// What the host channel needs of the service core. Called on the host-API thread, and once by
/// whoever calls `SetSvcThread`.
class CoreLink {
 public:
  virtual ~CoreLink() = default;

  /// Null once the host has ended the algorithms.
  virtual std::shared_ptr<zq_svc_member_base> GetAlgoManager() = 0;

  /// Reports go back as common indications; the request itself gets no answer.
  virtual void OnDebugRequest(const capi_GetVaritateDbgInfo& request) = 0;

  /// The radar's CAN records. There may be none, and the last may be incomplete.
  virtual void OnCanData(ByteView records) = 0;
};

}  // namespace zq::rpc
