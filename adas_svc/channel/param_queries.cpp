// The host's queries for stored parameters. Each copies its records out under the lock.

#include <cstddef>

#include "adas_svc/base/checksum.h"
#include "adas_svc/channel/eeprom_package.h"
#include "adas_svc/channel/param_member.h"
#include "adas_svc/channel/wire_bytes.h"
#include "adas_svc/params/param_store.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/numeric_cast.h"

namespace zq::rpc {
namespace {

constexpr uint16_t kHeartBeatVersion = 1;
constexpr uint8_t kCommInfoVersion = 2;
constexpr uint16_t kParamSetsV1Version = 2;
constexpr uint16_t kParamSetsV2Version = 1;

// From this version on a host can force the default blind-spot regions, and is told so by an offset
// on the blind-spot switch.
constexpr uint16_t kVersionBsdCalibMode = 18;
constexpr uint8_t kForcedDefaultOffset = 10;

CVemla_AlgoInterRecord DriverCameraCalibration() {
  const Alg_Dms_CalibInfo calibration = *LockedParams()->GetDmsCalibInfo();
  CVemla_AlgoInterRecord record{};
  record.uMarker = ASI_ALGO_INTER_MARKER;
  record.fYaw = calibration.fYaw;
  record.fPitch = calibration.fPitch;
  record.uCalibStatus = static_cast<uint8_t>(calibration.nCalibStatus);
  return record;
}

CapiReply SendEepromDataPkg(uint8_t type, ByteView data) {
  const CVemla_tagEepromDataPkg head = MakeEepromPackageHead(type, data);
  ZQ_LOG_DETAIL("pEepromDataPkg->uCrc32 %x,pEepromDataPkg->uDataSize %d", head.uCrc32,
                head.uDataSize);
  CapiReply reply = CapiReply::Data(BytesOf(head));
  Append(reply.data, data);
  Append(reply.data, BytesOf(kEepromPackageTail));
  ZQ_LOG_DETAIL("eepromv2 vp_capiId:%d uType %d datalen:%u ret:%d", ASI_CAPI_GET_EEPROM_PARAM_V2,
                type, static_cast<unsigned>(reply.data.size()), reply.result);
  return reply;
}

}  // namespace

uint16_t NormalizeAng(float angle_deg) {
  return static_cast<uint16_t>(qm::SaturateCast<uint32_t>((angle_deg + 90.0) * 10));
}

CapiReply zq_capi_param::ASI_GetHeartBeat() {
  CVemla_HeartBeatInfo reply{};
  reply.uVersion = kHeartBeatVersion;
  reply.uValid = ASI_RECORD_VALID;
  reply.uSize = sizeof reply;
  reply.uTickMs = osal::get_tickcount64();
  reply.uHeartBeatCnt = ++m_HeartbeatCnt;
  ZQ_LOG_DETAIL("ASI_GetHeartBeat result %d ,m_HeartbeatCnt %llu", kResultOk,
                static_cast<unsigned long long>(m_HeartbeatCnt));
  return CapiReply::Data(BytesOf(reply));
}

CapiReply zq_capi_param::ASI_GetDeviceParam() {
  const auto device = *LockedParams()->GetAdapterAsiDeviceParam();
  ZQ_LOG_DETAIL("Version=%d,uTermNo=%s", device.uVersion, TextOf(BytesOf(device.TermNo)).c_str());
  return CapiReply::Data(BytesOf(device));
}

CapiReply zq_capi_param::ASI_GetInitAlgoParam() {
  const auto init = *LockedParams()->GetAdapterAsiAlgoInitParam();
  ZQ_LOG_DETAIL(
      "DeviceType:%u AlgoSupplier:%u FuncId:%u ProductModel:%u DmsCalibMode:%u AdasCalibMode:%u",
      init.DeviceType, init.AlgoSupplier, init.FuncId, init.ProductModel, init.DmsCalibMode,
      init.AdasCalibMode);
  return CapiReply::Data(BytesOf(init));
}

CapiReply zq_capi_param::ASI_GetAlgoWarnSpeed2Param() {
  const auto speeds = *LockedParams()->GetAdapterAsiAlgoWarnSpeed2();
  ZQ_LOG_DETAIL("Version:0x%x Valid:0x%x", speeds.uVersion, speeds.uValid);
  return CapiReply::Data(BytesOf(speeds));
}

CapiReply zq_capi_param::ASI_Get8103ParamExt() {
  const auto block = *LockedParams()->GetAdapterAsi8103ParamExt();
  ZQ_LOG_DETAIL("uVersion:0x%x uMSgType:%u uSize:%u", block.uVersion, block.uMSgType, block.uSize);
  return CapiReply::Data(BytesOf(block));
}

CapiReply zq_capi_param::ASI_GetParamExt() {
  const LockedParams store;
  CVemla_tagAlgoParamExt ext = *store->GetAdapterAsiAlgoParamExt();
  const CVemla_tagAlgoInitParam& init = *store->GetAdapterAsiAlgoInitParam();
  if (init.uValid == ASI_RECORD_VALID && init.uVersion >= kVersionBsdCalibMode &&
      init.BsdCalibMode == 1) {
    ext.u8BsdEnable += kForcedDefaultOffset;
    ZQ_LOG_DETAIL("Forced default bsd calib");
  }
  ZQ_LOG_DETAIL(
      "AlgoParamExt: uValid:0x%x uVersion:0x%x uDDWAngThldLeft:%d uDDWAngThldRight:%d "
      "uDDWAngThldUp:%d uDDWAngThldDown:%d",
      ext.uValid, ext.uVersion, ext.uDDWAngThldLeft, ext.uDDWAngThldRight, ext.uDDWAngThldUp,
      ext.uDDWAngThldDown);
  ZQ_LOG_DETAIL("AlgoParamExt: Enable=%u DuraTime=%u DownSpeed=%u UpSpeed=%u", ext.u8BsdEnable,
                ext.u16BsdDuaTime, ext.u8BsdMinSpeed, ext.u8BsdMaxSpeed);
  return CapiReply::Data(BytesOf(ext));
}

CapiReply zq_capi_param::ASI_GetParamExt2() {
  const auto ext2 = *LockedParams()->GetAdapterAsiAlgoParamExt2();
#define FIELDS(e) (e).u8Enable, (e).u8DetTime, (e).u16DuaTime, (e).u8MaxSpeed, (e).u8MinSpeed
  ZQ_LOG_DETAIL(
      "Pcw_%u,%u,%u,%u,%u Cross_%u,%u,%u,%u,%u Noalign_%u,%u,%u,%u,%u AdCamShi_%u,%u,%u,%u,%u "
      "Occupy_%u,%u,%u,%u,%u",
      FIELDS(ext2.Pcw), FIELDS(ext2.Cross), FIELDS(ext2.Noalign), FIELDS(ext2.AdCamShi),
      FIELDS(ext2.Occupy));
#undef FIELDS
  return CapiReply::Data(BytesOf(ext2));
}

CapiReply zq_capi_param::ASI_GetWarnParamReq() {
  const auto w = *LockedParams()->GetAdapterAsiWarnParam();
#define FIELDS(e) w.u8##e##Enable, w.u8##e##DetTime, w.u16##e##DuaTime, w.u8##e##UpSpeed
  ZQ_LOG_DETAIL(
      "Dfw_%u,%u,%u,%u Dya_%u,%u,%u,%u Ddw_%u,%u,%u,%u Dca_%u,%u,%u,%u Dsa_%u,%u,%u,%u "
      "Dcw_%u,%u,%u,%u Daa_%u,%u,%u,%u Fcw_%u,%u,%u,%u Hwl_%u,%u,%u,%u Ldw_%u,%u,%u,%u,%u "
      "Vanish_%u,%u",
      FIELDS(Dfw), FIELDS(Dya), FIELDS(Ddw), FIELDS(Dca), FIELDS(Dsa), FIELDS(Dcw), FIELDS(Daa),
      w.u8FcwEnable, w.u8FcwWarnThre, w.u16FcwDuaTime, w.u8FcwUpSpeed, w.u8HwlEnable,
      w.u8HmwNoticeThre, w.u16HwlDuaTime, w.u8HwlUpSpeed, w.u8LdwEnable, w.u8LdwMinCorssTime,
      w.u16LdwDuaTime, w.u8LdwUpSpeed, w.u8Reserved, w.u16AdasX, w.u16AdasY);
#undef FIELDS
  return CapiReply::Data(BytesOf(w));
}

CapiReply zq_capi_param::ASI_ADASGetCamParamReq() {
  const auto camera = *LockedParams()->GetAdapterAsiADASCam();
  ZQ_LOG_DETAIL("High=%u,FDist=%u,carW=%u,LfetD=%u,WBase=%u,BWBase=%u", camera.High,
                camera.FDistance, camera.CarWidth, camera.LeftDistance, camera.WheelBase,
                camera.BWheelBase);
  return CapiReply::Data(BytesOf(camera));
}

CapiReply zq_capi_param::ASI_GetOverloadParm() {
  const auto region = *LockedParams()->GetAdapterAsiOverloadParm();
  const CVemla_HostPoint* p = region.Point;
  ZQ_LOG_DETAIL("Width=%d,Hight=%d,P0(%d,%d),P1(%d,%d),P2(%d,%d),P3(%d,%d)", region.Width,
                region.Hight, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
  return CapiReply::Data(BytesOf(region));
}

CapiReply zq_capi_param::ASI_GetCtrlParm() {
  const auto control = *LockedParams()->GetAdapterAsiCtrlParam();
  LogCtrlParam(control);
  return CapiReply::Data(BytesOf(control));
}

CapiReply zq_capi_param::ASI_GetInitParamReq() {
  const LockedParams store;
  return CapiReply::Data(BytesOf(*store->GetDefaultParam()));
}

CapiReply zq_capi_param::ASI_Get_WaterDemarcateRegion() {
  const auto regions = *LockedParams()->GetAdapterAsiPassenger();
  ZQ_LOG_DETAIL("Version:0x%x Valid:0x%x", regions.uVersion, regions.uValid);
  return CapiReply::Data(BytesOf(regions));
}

CapiReply zq_capi_param::ASI_GetParamInter() {
  return CapiReply::Data(BytesOf(DriverCameraCalibration()));
}

// Without an estimate the store's record is all zero, so the angles go out as 900 (0 degrees) and
// the centre, size and quality as 0, beside the record's version; the quality of 0 is what tells
// the host that there is none, while raw zero angles would read as -90 degrees.
CapiReply zq_capi_param::ASI_GetInfoCom() {
  TellAlgoManager(e_ZQ_SVC_MSG_FRONTAL_ESTIMATE);
  const auto estimate = *LockedParams()->GetFrontalEstimat();
  ZQ_LOG_DETAIL("FaceAng(%f,%f,%f)", estimate.fRoll, estimate.fPitch, estimate.fYaw);

  CVemla_AlgoCommInfo info{};
  info.uVersion = kCommInfoVersion;
  info.uYaw = NormalizeAng(estimate.fYaw);
  info.uPitch = NormalizeAng(estimate.fPitch);
  info.uRoll = NormalizeAng(estimate.fRoll);
  info.uCenterX = estimate.uCenterX;
  info.uCenterY = estimate.uCenterY;
  info.uWidth = estimate.uWidth;
  info.uHeight = estimate.uHeight;
  info.uQuality = estimate.uQuality;
  ZQ_LOG_DETAIL("AlgoCommInfo->Ang(%d,%d,%d),center(%u,%u),Quality=%u", info.uYaw, info.uPitch,
                info.uRoll, info.uCenterX, info.uCenterY, info.uQuality);
  return CapiReply::Data(BytesOf(info));
}

CapiReply zq_capi_param::ASI_GetAlgoParamV1() {
  CVemla_tagAlgoParamSets sets{};
  sets.version = kParamSetsV1Version;
  sets.uValid = ASI_RECORD_VALID;
  sets.uSize = sizeof sets;

  const LockedParams store;
  sets.warn = *store->GetAdapterAsiWarnParam();
  sets.adas_cam = *store->GetAdapterAsiADASCam();
  for (size_t i = 0; i < std::size(kFourCameraOrder); ++i) {
    sets.bsd[i] = *store->GetAdapterAsiBsdParamExt(kFourCameraOrder[i]);
  }
  sets.ext = *store->GetAdapterAsiAlgoParamExt();
  sets.algo_inter = DriverCameraCalibration();
  ZQ_LOG_DETAIL("Get param V1 done");
  return CapiReply::Data(BytesOf(sets));
}

CapiReply zq_capi_param::ASI_GetAlgoParamV2() {
  CVemla_tagAlgoParamSetsV2 sets{};
  sets.version = kParamSetsV2Version;
  sets.uValid = ASI_RECORD_VALID;
  sets.uSize = sizeof sets;
  {
    const LockedParams store;
    sets.bsd[0] = *store->GetAdapterAsiBsdParamExt(ASI_BSD_LEFT_FRONT);
    sets.bsd[1] = *store->GetAdapterAsiBsdParamExt(ASI_BSD_RIGHT_FRONT);
    sets.overload = *store->GetAdapterAsiOverloadParm();
  }
  ZQ_LOG_DETAIL("Get param V2 done");
  sets.uCrc32 = Crc32(BytesOf(sets).Sub(offsetof(CVemla_tagAlgoParamSetsV2, bsd)));
  ZQ_LOG_DETAIL(
      "pAlgoParamSetsV2->uValid 0x%x, pAlgoParamSetsV2->version %d, pAlgoParamSetsV2->uSize %d, "
      "pAlgoParamSetsV2->uCrc32 0x%x",
      sets.uValid, sets.version, sets.uSize, sets.uCrc32);
  return SendEepromDataPkg(ASI_PACKAGE_ALGO, BytesOf(sets));
}

CapiReply zq_capi_param::ASI_GetAdasCalibData() {
  const int size = zq_svc_param_mgr::GetAdasCalibFileSize();
  ZQ_LOG_DETAIL("vp_capiId:%d ret:%d dataSize=%d", ASI_CAPI_GET_EEPROM_PARAM_V2, kResultOk, size);
  if (size <= 0) return CapiReply::None();
  std::vector<uint8_t> track(static_cast<size_t>(size));
  if (zq_svc_param_mgr::LoadAdasCalibFile(track.data(), size) != 1) {
    ZQ_LOG_ERROR("nullptr");
    return CapiReply::NoData(kResultNoRecord);
  }
  return SendEepromDataPkg(ASI_PACKAGE_TRACK, ViewOf(track));
}

}  // namespace zq::rpc
