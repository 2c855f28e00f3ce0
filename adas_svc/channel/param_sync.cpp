// Asks the host for its parameter image and tells it of changes, as common indications.

#include <algorithm>

#include "adas_svc/channel/eeprom_package.h"
#include "adas_svc/channel/param_member.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// A version-2 request is a package without data.
struct PackageRequest {
  CVemla_tagEepromDataPkg head;
  uint32_t tail = kEepromPackageTail;
};
static_assert(sizeof(PackageRequest) == 32);

struct SyncParam {
  uint8_t u8AppID;
  uint8_t u8ParamType;
};

struct SyncParamV2 {
  SyncParam change;  ///< The application id carries `kSyncV2Marker`.
  uint8_t u8Target;
  uint8_t reserved;
};
static_assert(sizeof(SyncParamV2) == 4);

constexpr uint8_t kSyncV2Marker = 0x80;

uint8_t SyncTarget(E_ASI_APP_ID application) {
  if (application == APP_ID_MA) return 2;
  return application == APP_ID_VA ? 1 : 0;
}

void LogSyncParam(const SyncParam& change) {
  ZQ_LOG_DETAIL("pSyncParam->u8AppID %d", change.u8AppID);
  ZQ_LOG_DETAIL("pSyncParam->u8ParamType %d", change.u8ParamType);
}

}  // namespace

void zq_capi_param::SendSyncEepromV1(E_ASI_COMMON_API_ID id) {
  zx_server_send_capi_common_ind(id, ShareRecord(uint16_t{0}));
  ZQ_LOG_DETAIL("indId:%d", id);
}

void zq_capi_param::SendSyncEepromV2(E_ASI_COMMON_API_ID id, uint8_t type, bool valid) {
  PackageRequest request{MakeEepromPackageHead(type, {})};
  if (valid) {
    m_EepromV2MaxType = std::max(m_EepromV2MaxType.load(), type);
    ZQ_LOG_DETAIL("Set m_EepromV2MaxType: %d. indId=%d,uType=%u,isValid=%d",
                  m_EepromV2MaxType.load(), id, type, valid);
  } else {
    request.head.uValid = 0;
    ZQ_LOG_DETAIL("Not valid. indId=%d,uType=%u", id, type);
  }
  zx_server_send_capi_common_ind(id, ShareRecord(request));
}

int zq_capi_param::ASI_SendMsg(E_ASI_COMMON_API_ID id, const void* data, size_t size) {
  const bool has_bytes = data != nullptr && size > 0;
  zx_server_send_capi_common_ind(id, has_bytes ? ShareBytes(data, size) : ShareRecord(uint8_t{0}));
  return kResultOk;
}

int zq_capi_param::RequestVaSyncEepromData() {
  const uint32_t count = ++m_SyncRequestCnt;
  ZQ_LOG_DETAIL("send ready %d...", count);
  if (count == 1) {
    SendSyncEepromV1(ASI_CAPI_SYNC_EEPROM_V1_IND);
    SendSyncEepromV2(ASI_CAPI_SYNC_EEPROM_V2_IND, ASI_PACKAGE_ALGO, true);
    SendSyncEepromV2(ASI_CAPI_SYNC_EEPROM_V2_IND, ASI_PACKAGE_TRACK, true);
  }
  return kResultOk;
}

void zq_capi_param::SendCapiSyncParmMsg(E_ASI_APP_ID application, uint8_t type) {
  const SyncParam change{application, type};
  LogSyncParam(change);
  zx_server_send_capi_common_ind(ASI_CAPI_ID_SYNC_PARAM, ShareRecord(change));
  ZQ_LOG_DETAIL("SendCapiSyncParmMsg result %d", kResultOk);
}

void zq_capi_param::SendCapiSyncParmMsgV2(E_ASI_APP_ID application, uint8_t type) {
  const SyncParamV2 message{
      {static_cast<uint8_t>(application | kSyncV2Marker), type}, SyncTarget(application), 0};
  LogSyncParam(message.change);
  ZQ_LOG_DETAIL("pSyncParam->u8Target %d", message.u8Target);
  zx_server_send_capi_common_ind(ASI_CAPI_ID_SYNC_PARAM, ShareRecord(message));
  ZQ_LOG_DETAIL("SendCapiSyncParmMsgV2 result %d", kResultOk);
}

}  // namespace zq::rpc
