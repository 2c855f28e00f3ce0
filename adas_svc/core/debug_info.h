#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "adas_svc/base/byte_view.h"
#include "adas_svc/channel/core_link.h"

namespace zq::rpc {

/// Serves the host's debug request: sends reports on stored records, and changes a few settings
/// that are meant for the workshop. Host-API thread only.
class Zq_SvcDebugInfo {
 public:
  void SetParam(const capi_GetVaritateDbgInfo& request);

 private:
  void TMI_OnDebugDumpInfo(uint32_t nParam1, uint32_t nParam2, uint32_t nParam3) const;
  void TMI_OnDebugStringInfo(uint32_t nParam1, uint32_t nParam2, uint32_t nParam3) const;
  void TMI_OnDebugLogInfo(uint32_t nParam1, uint32_t nParam2, uint32_t nParam3);
  void BatchCalibrate(uint32_t x, uint32_t y);

  void SendStringInfo(const std::string& text) const;
  void SendDumpInfo(ByteView bytes) const;

  capi_GetVaritateDbgInfo m_Request{};
  std::pair<uint32_t, uint32_t> m_LastVanishingPoint{};
};

}  // namespace zq::rpc
