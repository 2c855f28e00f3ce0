#pragma once

#include "adas_svc/base/byte_view.h"
#include "adas_svc/base/host_link.h"
#include "adas_svc/base/mediator.h"

// What the configuration manager sends. While the service is stopped, nothing is sent.

namespace zq::rpc {

inline void SendToHost(E_ASI_COMMON_API_ID id, ByteView bytes) {
  if (const auto host = GetHostLink()) host->GetParamLink().ASI_SendMsg(id, bytes.data, bytes.size);
}

inline void AskHostForV1Record() {
  if (const auto host = GetHostLink()) {
    host->GetParamLink().SendSyncEepromV1(ASI_CAPI_SYNC_EEPROM_V1_IND);
  }
}

inline void AskHostForV2Package(uint8_t type) {
  if (const auto host = GetHostLink()) {
    host->GetParamLink().SendSyncEepromV2(ASI_CAPI_SYNC_EEPROM_V2_IND, type, true);
  }
}

/// The message has been handled when this returns.
inline void SendToAlgoManager(e_ZQ_SVC_MSG message, void* param = nullptr) {
  if (const auto host = GetHostLink()) {
    host->GetParamLink().SendMsg(kAlgoManagerMember, message, param);
  }
}

}  // namespace zq::rpc
