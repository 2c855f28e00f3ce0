#include "adas_svc/params/record_rules.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"

namespace zq::rpc {

size_t ExtLength(uint16_t version) {
  if (version >= ASI_EXT_VERSION_SIMILARITY) return sizeof(CVemla_tagAlgoParamExt);
  if (version >= ASI_EXT_VERSION_EVENTS) return offsetof(CVemla_tagAlgoParamExt, u8FaceSimUp);
  return offsetof(CVemla_tagAlgoParamExt, u8ObEnable);
}

size_t Ext2Length(uint8_t version) {
  if (version >= ASI_EXT2_VERSION_BELT_MODE) return offsetof(CVemla_tagAlgoParamExt2, u8Reserved);
  if (version >= ASI_EXT2_VERSION_LEVELS) return offsetof(CVemla_tagAlgoParamExt2, u8BeltMode);
  return offsetof(CVemla_tagAlgoParamExt2, u8DmsLevel);
}

size_t InitParamLength(uint8_t version) {
  if (version >= ASI_INIT_VERSION_WATER_CONF) return sizeof(capi_SendInitParamToSvc);
  if (version >= ASI_INIT_VERSION_DUA_HIGH) return offsetof(capi_SendInitParamToSvc, WaterConf);
  if (version >= ASI_INIT_VERSION_SPEED2) return offsetof(capi_SendInitParamToSvc, DuaHigh);
  if (version >= ASI_INIT_VERSION_EXT2) return offsetof(capi_SendInitParamToSvc, Speed2);
  return offsetof(capi_SendInitParamToSvc, Ext2);
}

void TakeExt(const CVemla_tagAlgoParamExt& incoming, CVemla_tagAlgoParamExt& working) {
  const CVemla_tagAlgoParamExt before = working;
  std::memcpy(&working, &incoming, ExtLength(incoming.uVersion));
  if (incoming.uVersion < before.uVersion) {
    working.uValid = before.uValid;
    working.uSize = before.uSize;
    working.uVersion = before.uVersion;
  }
}

void TakeExt2(const CVemla_tagAlgoParamExt2& incoming, CVemla_tagAlgoParamExt2& working) {
  const CVemla_tagAlgoParamExt2 before = working;
  std::memcpy(&working, &incoming, Ext2Length(incoming.uVersion));
  if (incoming.uVersion < before.uVersion) {
    working.uVersion = before.uVersion;
    working.uValid = before.uValid;
  }
  if (incoming.uVersion < ASI_EXT2_VERSION_LANES && before.uVersion >= ASI_EXT2_VERSION_LANES) {
    working.ContinualLdw = before.ContinualLdw;
    working.Occupy = before.Occupy;
  }
}

void ClampLaneDistance(tagAsiCVemla_WARNPARAM& warn) {
  if (warn.u8LdwMinCorssTime <= kMaxLaneDistanceCode) return;
  ZQ_LOG_ERROR("ldwMinCorssTime > 40");
  warn.u8LdwMinCorssTime = kFallbackLaneDistanceCode;
}

void ClampWarnParam(tagAsiCVemla_WARNPARAM& warn) {
  ClampLaneDistance(warn);
  for (uint8_t* time : {&warn.u8FcwWarnThre, &warn.u8HmwNoticeThre}) {
    if (*time < kShortestWarnThre) {
      ZQ_LOG_ERROR("warning time %u raised to %u", static_cast<unsigned>(*time),
                   static_cast<unsigned>(kShortestWarnThre));
    }
    *time = std::max(*time, kShortestWarnThre);
  }
  for (uint8_t* time : {&warn.u8DfwDetTime, &warn.u8DyaDetTime, &warn.u8DdwDetTime,
                        &warn.u8DcaDetTime, &warn.u8DsaDetTime, &warn.u8DcwDetTime}) {
    *time = std::max<uint8_t>(*time, 1);
  }
  if (warn.u8DaaDetTime == 0 && warn.u8DaaDetTimeHigh == 0) warn.u8DaaDetTime = 1;
}

void ClampAdasCamera(tagAsiCVemla_ADASCAMPARAM& camera) {
  constexpr uint8_t kMinLengthCm = 5;
  camera.High = std::max(camera.High, kMinLengthCm);
  camera.CarWidth = std::max(camera.CarWidth, kMinLengthCm);
  camera.LeftDistance = std::min(camera.LeftDistance, camera.CarWidth);
  camera.WheelBase =
      std::clamp<uint16_t>(camera.WheelBase, kMinLengthCm, UINT16_MAX - kMinLengthCm);
  camera.BWheelBase = std::max<uint16_t>(camera.BWheelBase, camera.WheelBase + kMinLengthCm);
}

}  // namespace zq::rpc
