// The host's SET requests. Each checks its record, takes it into the working copies and marks what
// is to be applied. Some records also go into the store at once.

#include "adas_svc/base/checksum.h"
#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/config_log.h"
#include "adas_svc/params/config_manager.h"
#include "adas_svc/params/param_store.h"
#include "adas_svc/params/record_rules.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// The record, when the payload holds all of it; else `complaint` is logged.
template <typename Record>
std::optional<Record> WholeRecord(ByteView payload, const char* complaint = "Pinit: nullptr") {
  // A longer payload is accepted and its surplus ignored. ASI_Set_AdasCamParam depends on this:
  // its 12-byte request also passes as the 8-byte camera record.
  if (payload.size >= sizeof(Record)) return ReadRecord<Record>(payload);
  ZQ_LOG_ERROR("%s", complaint);
  return std::nullopt;
}

/// Why a versioned record is refused; null when it is not.
const char* Objection(ByteView payload, size_t defined_length, uint8_t validity) {
  // `defined_length` comes from the version inside the record, so a short record of an old version
  // is accepted, while one shorter than its own version promises is refused. Callers must ask
  // before they use any other field of it.
  if (payload.empty()) return "nullptr";
  return payload.size < defined_length || validity != ASI_RECORD_VALID ? "invalid data" : nullptr;
}

/// One camera's demarcation as the host's platform sends it.
struct BsdCalibItem {
  uint8_t camera_index;
  uint8_t bsd_type;
  uint8_t camera_type;
  uint8_t edges[4][4][2];  ///< From the vehicle outwards: x1, y1, x2, y2, each big-endian
};
// Three single bytes and 4 x 4 x 2 edge bytes make 35. The size is also the step from one item to
// the next in ApplyBsdItems, so padding would misplace each item after the first.
static_assert(sizeof(BsdCalibItem) == 35);

/// The host's name for the platform's camera type; device 0 when there is none.
tagAsiCVemla_BSDDEVICEID GetBsdId(uint8_t bsd_type) {
  // Each entry is the device and the side, indexed by the platform's type. Type 2 gives {2, 1},
  // which CvtBsdTypeAsiToQmtype turns into left rear. Type 5 and those from 7 on give device 0,
  // for which that function returns -1.
  constexpr tagAsiCVemla_BSDDEVICEID kIds[] = {{3, 1}, {3, 2}, {2, 1}, {2, 2},
                                               {1, 0}, {0, 0}, {4, 0}};
  return bsd_type < std::size(kIds) ? kIds[bsd_type] : tagAsiCVemla_BSDDEVICEID{};
}

tagAsiCVemla_BSDDEMARCATE ToDemarcation(const BsdCalibItem& item) {
  const auto edge = [&item](int index) {
    // The flag selects big-endian order: the bytes 0x01 0x40 are 320.
    const auto word = [&](int i) { return ZqTool::GetWord(item.edges[index][i], true); };
    return CVemla_BsdLine{word(0), word(1), word(2), word(3)};
  };
  const tagAsiCVemla_BSDDEVICEID id = GetBsdId(item.bsd_type);
  // The version stays 0, which marks the form with edges rather than polylines.
  tagAsiCVemla_BSDDEMARCATE demarcation{};
  demarcation.Deviceid = id.Deviceid;
  demarcation.Dettype = id.Dettype;
  // The coordinates are taken as given in the reference size, so that DemarcationRegion scales
  // them by 1.
  demarcation.Width = ASI_REFERENCE_WIDTH;
  demarcation.Height = ASI_REFERENCE_HEIGHT;
  demarcation.Bands.B = edge(0);
  demarcation.Bands.O1 = edge(1);
  demarcation.Bands.O2 = edge(2);
  demarcation.Bands.O3 = edge(3);
  // The same rule as in CvtQmRegionToAsiBsdParam for the form with edges.
  demarcation.Collision = demarcation.Bands.B.Y1;
  return demarcation;
}

/// The longer form of the forward camera's request.
struct AdasCamRequest {
  tagAsiCVemla_ADASCAMPARAM camera;
  uint8_t calibration_kind;
  uint8_t reserved[3];
};
// The 8 bytes of the camera record, one for the kind and three reserved. ASI_Set_AdasCamParam
// tells the two forms of the request apart by this size.
static_assert(sizeof(AdasCamRequest) == 12);

constexpr uint8_t kAutomaticCalibration = 1;

}  // namespace

void CParamCfgMng::KeepSource(uint16_t source) {
  // The header has one byte for the source, so only the low byte is kept: 0x0102 becomes 0x02.
  m_Header.last_sync_source = static_cast<uint8_t>(source);
}

// The common end of a successful SET. Callers update the working copy and set their mark in
// `m_Changes` first, because the change is announced from here. The source is stored before the
// notification, which names it.
int CParamCfgMng::CommitChange(uint16_t source) {
  KeepSource(source);
  ParamChgNotify(ASI_NOTIFY_PARAM_SET);
  SetState(State::kChanged);
  return kSetDone;
}

int CParamCfgMng::ASI_On_DsmCalib(uint16_t source) {
  ZQ_LOG_DETAIL("Pinit: start dsm calib");
  KeepSource(source);
  // A calibration request changes no parameter, so it sets its mark and the state but sends no
  // notification of a change.
  m_Changes.dms_calibration = true;
  SetState(State::kChanged);
  return kSetDone;
}

// ---- Warnings ----

int CParamCfgMng::ASI_Set_AlgoWarnParam(ByteView record, uint16_t source, bool check_vanish) {
  // Before the parameters are ready the record is only put aside, and `check_vanish` has no effect
  // on it.
  if (!IsReady()) return KeepPendingWarnParam(record, source);
  const auto warn = WholeRecord<tagAsiCVemla_WARNPARAM>(record, "Pinit: IsReady nullptr");
  if (!warn) return kSetInvalid;
  LogWarnParam("Pinit IsReady:", "Pinit: IsReady:", *warn);
  m_Params.warn = *warn;
  // The vanishing point is checked on the values as sent, before clamping can alter them.
  if (check_vanish) CheckVanishPoint();
  ClampWarnParam(m_Params.warn);
  // The checksum has to follow the last change to the record, or it would not match the bytes that
  // are kept.
  m_Params.algo_crc.warn = Crc32(BytesOf(m_Params.warn));
  m_Changes.warn = true;
  LockedParams()->SetAdapterAsiWarnParam(&m_Params.warn);
  return CommitChange(source);
}

int CParamCfgMng::KeepPendingWarnParam(ByteView record, uint16_t source) {
  const auto warn = WholeRecord<tagAsiCVemla_WARNPARAM>(record, "Pinit: notReady nullptr");
  if (!warn) return kSetInvalid;
  // Only an old host sets parameters this early.
  if (gEEPROM_VERSION_ID == EEP_VERSION_NONE) {
    gEEPROM_VERSION_ID = EEP_VERSION_1;
    ZQ_LOG_DETAIL("gEEPROM_VERSION_ID: EEP_VERSION_1");
  }
  KeepSource(source);
  // One record is held, so a later early SET replaces it. It is kept unclamped until
  // TakePendingWarnParam applies it.
  m_PendingWarn = warn;
  LogWarnParam("Pinit notReady:", "Pinit: notReady:", *warn);
  return kSetDone;
}

void CParamCfgMng::CheckVanishPoint() {
  const _CalibrationPoint current = *LockedParams()->GetAdasCalibVanish();
  // These are references into the working record, so the assignments below correct the parameters
  // themselves.
  uint16_t& x = m_Params.warn.u16AdasX;
  uint16_t& y = m_Params.warn.u16AdasY;
  // Both verdicts are taken before anything is replaced. Otherwise a coordinate filled in from the
  // current point would count as one the host had sent.
  const bool x_usable = IsForwardVanishingX(x);
  const bool y_usable = IsForwardVanishingY(y);
  if (!x_usable) {
    ZQ_LOG_ERROR("Bad adasX=%u", x);
    x = static_cast<uint16_t>(current.x);
  }
  if (!y_usable) {
    ZQ_LOG_ERROR("Bad adasY=%u", y);
    y = static_cast<uint16_t>(current.y);
  }
  // A manual calibration is marked only if both coordinates were usable and at least one is new.
  // With (640,360) in force, a usable (650,360) marks it and a repeated (640,360) does not. If one
  // of them was bad, it gets the current value and nothing is marked.
  if (x_usable && y_usable && (x != current.x || y != current.y)) {
    ZQ_LOG_DETAIL("Pinit: pVanish(%d,%d)->(%u,%u)", current.x, current.y, x, y);
    m_Changes.adas_manual_calibration = true;
  }
}

int CParamCfgMng::ASI_Set_AlgoExtParam(ByteView record, uint16_t source) {
  auto ext = ReadRecord<CVemla_tagAlgoParamExt>(record);
  if (const char* objection = Objection(record, ExtLength(ext.uVersion), ext.uValid)) {
    ZQ_LOG_ERROR("Pinit:%s", objection);
    return kSetInvalid;
  }
  DropForcedRegionsMark(ext);
  LogExt(ext);
  // The record is merged into a copy, so a refusal further down leaves the parameters in force
  // untouched.
  CVemla_tagAlgoParamExt taken = m_Params.ext;
  TakeExt(ext, taken);
  // The checks run on the merged record and not on the request, because an older request leaves
  // newer fields in force and it is the combination that has to work.
  if (!HasOpenSpeedWindows(taken)) {
    ZQ_LOG_ERROR("Pinit: the blind-spot warning has no speed to warn at");
    return kSetInvalid;
  }
  if (!HasWorkableFaceSimilarities(taken)) {
    ZQ_LOG_ERROR("Pinit: a face similarity of %u/%u %% no face reaches", taken.u8FaceSimUp,
                 taken.u8FaceSimDown);
    return kSetInvalid;
  }
  m_Params.ext = taken;
  m_Params.algo_crc.ext = Crc32(BytesOf(m_Params.ext));
  m_Changes.ext = true;
  LockedParams()->SetAdapterAsiAlgoParamExt(&m_Params.ext);
  return CommitChange(source);
}

int CParamCfgMng::ASI_Set_AlgoExtParam2(ByteView record, uint16_t source) {
  const auto ext2 = ReadRecord<CVemla_tagAlgoParamExt2>(record);
  if (const char* objection = Objection(record, Ext2Length(ext2.uVersion), ext2.uValid)) {
    ZQ_LOG_ERROR("Pinit: %s", objection);
    return kSetInvalid;
  }
  CVemla_tagAlgoParamExt2 taken = m_Params.ext2;
  TakeExt2(ext2, taken);
  if (!HasOpenSpeedWindows(taken)) {
    ZQ_LOG_ERROR("Pinit: a switched-on event has no speed to warn at");
    return kSetInvalid;
  }
  // Clamping follows the check on the speed windows, so a request without a usable window is
  // refused on the host's own values.
  ClampExt2(taken);
  m_Params.ext2 = taken;
  LogExt2(m_Params.ext2);
  m_Changes.ext2 = true;
  LockedParams()->SetAdapterAsiAlgoParamExt2(&m_Params.ext2);
  return CommitChange(source);
}

int CParamCfgMng::ASI_Set_AlgoWarnSpeed2(ByteView record, uint16_t source) {
  const auto speeds = WholeRecord<CVemla_tagAlgoWranSpeedUp2>(record);
  if (!speeds) return kSetInvalid;
  ZQ_LOG_DETAIL("Pinit: set Algo warn speed level2: VerSion:0x%x valid:0x%x", speeds->uVersion,
                speeds->uValid);
  // This record has no length by version: it must be complete and must also be marked valid. It
  // then replaces the old one as a whole.
  if (speeds->uValid != ASI_RECORD_VALID) {
    ZQ_LOG_ERROR("Pinit: nullptr");
    return kSetInvalid;
  }
  m_Params.speed2 = *speeds;
  m_Changes.speed2 = true;
  LockedParams()->SetAdapterAsiAlgoWarnSpeed2(&m_Params.speed2);
  return CommitChange(source);
}

int CParamCfgMng::ASI_Set_WIDToWDTMap(ByteView record, uint16_t source) {
  ZQ_LOG_DETAIL("Pinit: pWidWDTMap=%p", static_cast<const void*>(record.data));
  // Nothing of the record is stored. Only the source is remembered, without a notification or a
  // change of state.
  KeepSource(source);
  return kSetUnsupported;
}

// ---- Forward camera ----

int CParamCfgMng::ASI_Set_AdasCamParam(ByteView record, uint16_t source) {
  const auto camera = WholeRecord<tagAsiCVemla_ADASCAMPARAM>(record);
  if (!camera) return kSetInvalid;
  // The limits are applied to a copy, and the plausibility check sees the clamped values. A
  // refused camera therefore leaves the one in force as it was.
  tagAsiCVemla_ADASCAMPARAM clamped = *camera;
  ClampAdasCamera(clamped);
  if (!IsPossibleAdasCamera(clamped)) {
    ZQ_LOG_ERROR("Pinit: no vehicle has a camera %u cm high, %u cm wide and %d mm long",
                 clamped.High, clamped.CarWidth, AdasVehicleLengthMm(clamped));
    return kSetInvalid;
  }
  m_Params.adas_cam = clamped;
  m_Params.algo_crc.adas_cam = Crc32(BytesOf(m_Params.adas_cam));
  LogAdasCamera(m_Params.adas_cam);

  // The length decides which calibration follows. From 12 bytes on, the kind in the request
  // chooses between automatic and manual; exactly 8 bytes mean manual. With 9 to 11 bytes the
  // camera is taken and no calibration is marked.
  if (record.size >= sizeof(AdasCamRequest)) {
    if (ReadRecord<AdasCamRequest>(record).calibration_kind == kAutomaticCalibration) {
      ZQ_LOG_DETAIL("Pinit: need auto calibadas,len >= 12");
      m_Changes.adas_auto_calibration = true;
    } else {
      ZQ_LOG_DETAIL("Pinit: need manual calibadas,len >= 12");
      m_Changes.adas_manual_calibration = true;
    }
  } else if (record.size == sizeof *camera) {
    ZQ_LOG_DETAIL("Pinit: need manual calibadas,len == 8");
    m_Changes.adas_manual_calibration = true;
  }
  LockedParams()->SetAdapterAsiADASCam(&m_Params.adas_cam);
  return CommitChange(source);
}

// ---- Blind spot ----

int CParamCfgMng::ASI_Set_BSDConfig(ByteView record, uint16_t source) {
  const auto conf = WholeRecord<tagAsiCVemla_BSDCONF>(record);
  if (!conf) return kSetInvalid;
  if (!IsFiniteBsdConf(*conf)) {
    ZQ_LOG_ERROR("Pinit: blind-spot threshold is no number");
    return kSetInvalid;
  }
  ZQ_LOG_DETAIL("Pinit:SustainTime=%d,Threash=%f,Suppress=%d ", conf->USustainTime, conf->FThreash,
                conf->USuppress);
  // The host sends one configuration for all positions, so it is copied to each of them; their
  // demarcations stay.
  for (tagAsiCVemla_BSDPARAM& camera : m_Params.bsd) camera.Conf = *conf;
  // One checksum covers the whole array, demarcations included, so a change to either part of any
  // position needs it computed again.
  m_Params.algo_crc.bsd = Crc32(BytesOf(m_Params.bsd));
  m_Changes.bsd_conf = true;
  LockedParams()->SetAdapterAsiBsdConf(&*conf);
  return CommitChange(source);
}

int CParamCfgMng::ASI_Set_BSDDemarcateRegin(ByteView record, uint16_t source, bool indicate) {
  const auto demarcation = WholeRecord<tagAsiCVemla_BSDDEMARCATE>(record);
  if (!demarcation) return kSetInvalid;
  const int position =
      zq_svc_param_mgr::CvtBsdTypeAsiToQmtype(demarcation->Deviceid, demarcation->Dettype);
  // This has to come before the array access below, since the conversion gives -1 for a device
  // name it does not know.
  if (!IsUsableDemarcation(*demarcation, position)) {
    ZQ_LOG_ERROR("Pinit: Wrong Bsd device id ver:%u", demarcation->Version);
    return kSetInvalid;
  }
  LogDemarcation(position, *demarcation);
  m_Params.bsd[position].Demarcate = *demarcation;
  m_Params.algo_crc.bsd = Crc32(BytesOf(m_Params.bsd));
  // Positions are collected, so demarcations set for several cameras before the changes are
  // applied are all listed.
  m_Changes.bsd_positions.push_back(static_cast<uint32_t>(position));
  m_Changes.indicate_bsd = indicate;
  LockedParams()->SetAdapterAsiBsdDemarcate(&*demarcation);
  return CommitChange(source);
}

int CParamCfgMng::ASI_Set_BSDCamCalibParam(ByteView record, uint16_t source) {
  const auto camera = WholeRecord<CVemla_BSDCameraCalibParam>(record);
  if (!camera) return kSetInvalid;
  const int position = zq_svc_param_mgr::CvtBsdTypeAsiToQmtype(camera->Deviceid, camera->Dettype);
  // The position indexes `bsd_camera` further down, and -1 stands for an unknown device name.
  if (!IsBsdPosition(position)) {
    ZQ_LOG_ERROR("Pinit: Invalid nBsdDEvID:%d", position);
    return kSetInvalid;
  }
  // An unmarked record would be stored and never applied.
  if (camera->uValid != ASI_RECORD_VALID) {
    ZQ_LOG_ERROR("Pinit: blind-spot camera %d: the calibration is marked %#x, not valid", position,
                 camera->uValid);
    return kSetInvalid;
  }
  if (!IsPossibleBsdCamera(*camera)) {
    ZQ_LOG_ERROR("Pinit: blind-spot camera %d: no camera has this calibration", position);
    return kSetInvalid;
  }
  LogBsdCamera(*camera);
  m_Params.bsd_camera[position] = *camera;
  m_Changes.bsd_camera = true;
  // This request's notification still names the source of the change before it.
  const int result = CommitChange(m_Header.last_sync_source);
  KeepSource(source);
  return result;
}

int CParamCfgMng::ASI_Set_Algo8103ParamExt(ByteView record, uint16_t source) {
  // The bytes in front of the data. A request with single items needs at least these, whereas a
  // whole block has to fill the entire record.
  constexpr size_t kHeadSize = offsetof(CVemla_8103ParamExt, uData);
  const auto block = ReadRecord<CVemla_8103ParamExt>(record);
  if (record.size < (block.uMSgType == ASI_8103_WHOLE_BLOCK ? sizeof block : kHeadSize)) {
    ZQ_LOG_ERROR("Pinit: nullptr");
    return kSetInvalid;
  }
  ZQ_LOG_DETAIL("Pinit:(%u,%u,%u)", block.uVersion, block.uMSgType, block.uSize);
  if (block.uMSgType == ASI_8103_WHOLE_BLOCK) {
    m_Params.ext8103 = block;
    m_Changes.ext8103 = true;
    return CommitChange(source);
  }
  // The items must fill the data exactly: 70 bytes are two items, 80 bytes are refused. A size of
  // 0 passes and applies nothing.
  if (block.uMSgType != ASI_8103_BSD_ITEMS || block.uSize % sizeof(BsdCalibItem) != 0) {
    ZQ_LOG_ERROR("Pinit: 8103 type %u of %u bytes is not known", block.uMSgType, block.uSize);
    return kSetInvalid;
  }
  Dump8103(block);
  ApplyBsdItems(record.Sub(kHeadSize, block.uSize), source);
  return kSetDone;
}

// Each item goes through the ordinary demarcation SET and so is checked, stored and announced on
// its own. The results are not collected: a refused item is logged, the next ones still apply, and
// the request as a whole reports success.
void CParamCfgMng::ApplyBsdItems(ByteView items, uint16_t source) {
  for (; items.size >= sizeof(BsdCalibItem); items = items.Sub(sizeof(BsdCalibItem))) {
    const auto item = ReadRecord<BsdCalibItem>(items);
    ZQ_LOG_DETAIL("Pinit: J5 Set Bsd Calc Param CamIdx:%u BSDType:%u CamType:%u", item.camera_index,
                  item.bsd_type, item.camera_type);
    // The host has not seen these demarcations in its own form, so they are indicated to it.
    ASI_Set_BSDDemarcateRegin(BytesOf(ToDemarcation(item)), source, true);
  }
}

// ---- Load, water tank and doors ----

int CParamCfgMng::ASI_Set_OverLoadParamp(ByteView record, uint16_t source) {
  const auto overload = WholeRecord<CVemla_tagOverloadParm>(record, "nullptr");
  if (!overload) return kSetInvalid;
  ZQ_LOG_DETAIL("Wid=%d,Hight=%d", overload->Width, overload->Hight);
  // Checked before the assignment, so a region without pixels never replaces the one in force.
  if (!HasLoadArea(*overload)) {
    ZQ_LOG_ERROR("Pinit: the load region holds no pixel of the picture");
    return kSetInvalid;
  }
  m_Params.overload = *overload;
  m_Changes.overload = true;
  return CommitChange(source);
}

int CParamCfgMng::ASI_Set_WaterConf(ByteView record, uint16_t source) {
  const auto conf = WholeRecord<tagAsiCVemla_WATERINJECTIONCONF>(record);
  if (!conf) return kSetInvalid;
  LogWaterConf(*conf);
  m_Params.water_conf = *conf;
  m_Changes.water_conf = true;
  return CommitChange(source);
}

int CParamCfgMng::ASI_Set_WaterParam(ByteView record, uint16_t source) {
  const auto regions = WholeRecord<CVemla_tagWATERINJECEYIONParam>(record);
  if (!regions) return kSetInvalid;
  LogWaterRegions(*regions);
  // There is a single record for both kinds, so passenger regions replace water tank regions and
  // the other way round. This is why CvtAsiPassengerParamToQmRegion checks the kind before it uses
  // the rectangles.
  m_Params.water_regions = *regions;
  if (regions->uKind == ASI_REGION_KIND_PASSENGER) {
    m_Changes.passenger_regions = true;
  } else {
    m_Changes.water_regions = true;
  }
  return CommitChange(source);
}

}  // namespace zq::rpc
