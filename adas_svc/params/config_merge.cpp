// The host keeps its own copy of the main parameters and may have changed it while the service was
// not running. At start the bytes it marks as changed are laid over the image; a restore lays the
// whole copy over the program's defaults.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "adas_svc/params/config_link.h"
#include "adas_svc/params/config_log.h"
#include "adas_svc/params/config_manager.h"
#include "adas_svc/params/eeprom_codec.h"
#include "adas_svc/params/param_store.h"
#include "adas_svc/params/record_rules.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// Walks the host's change mask, which has one bit for each byte that the records' versions define.
class ChangeMask {
 public:
  // The mask is read in place through a pointer into `host`, so the host's record must outlive
  // this object. With `everything` set, Merge copies all bytes and never looks at the bits.
  ChangeMask(const capi_SendInitParamToSvc& host, bool everything)
      : m_Bits(host.Mask), m_Everything(everything) {}

  /// Copies the marked bytes among the record's first `length`.
  template <typename Record>
  void Merge(const Record& host, Record& working, size_t length = sizeof(Record)) {
    const ByteView from = BytesOf(host);
    auto* to = reinterpret_cast<uint8_t*>(&working);
    for (size_t i = 0; i < length; ++i, ++m_Next) {
      // The bit number runs on across records: bit 10 is found in mask byte 1, shifted right by 2.
      // Unmarked bytes keep the image's value, so a multi-byte field may be taken in part if the
      // host marks only some of its bytes.
      if (m_Everything || (m_Bits[m_Next / 8] >> m_Next % 8 & 1) != 0) to[i] = from.data[i];
    }
  }

 private:
  const uint8_t* m_Bits;
  bool m_Everything;
  // Position in the mask, counted in record bytes merged so far and never reset. It advances for
  // unmarked bytes too, so each Merge starts at the bit after the last one of the record before.
  size_t m_Next = 0;
};

void MA_InitParam_Merge_AlgoExt(const CVemla_tagAlgoParamExt& host, ChangeMask& mask,
                                CVemla_tagAlgoParamExt& working) {
  if (host.uVersion < ASI_EXT_VERSION_EVENTS) ZQ_LOG_DETAIL("Old ext");
  // As at a SET: an older copy leaves the newer fields, and the version that defines them, in
  // force.
  const CVemla_tagAlgoParamExt before = working;
  // Only the bytes that the host's version defines have bits in the mask. Merging the full record
  // would run past them and shift the position for the records that follow.
  mask.Merge(host, working, ExtLength(host.uVersion));
  working.uValid = host.uValid;
  // The head is settled after the merge, because a marked byte may just have overwritten it; hence
  // the comparison with `before` rather than with `working`. If the host has version 2 and the
  // image version 3, the image's size and version stay. If the host has 3 and the image 2, the
  // host's are taken.
  working.uSize = host.uVersion < before.uVersion ? before.uSize : host.uSize;
  working.uVersion = std::max(before.uVersion, host.uVersion);
}

void MA_InitParam_Merge_AlgoExt2(const CVemla_tagAlgoParamExt2& host, ChangeMask& mask,
                                 CVemla_tagAlgoParamExt2& working) {
  working.uValid = host.uValid;
  working.uVersion = std::max(working.uVersion, host.uVersion);
  mask.Merge(host, working, Ext2Length(host.uVersion));
}

template <typename Record>
void MergeMarked(const Record& host, ChangeMask& mask, Record& working) {
  mask.Merge(host, working);
}

/// For the records whose first two bytes, version and validity, are taken whatever the mask says.
template <typename Record>
void MergeWithHead(const Record& host, ChangeMask& mask, Record& working) {
  // The merge below covers these two bytes again. That changes nothing in them, but it uses up
  // their two mask bits and so keeps the position right for the rest of the record.
  std::memcpy(&working, &host, 2);
  mask.Merge(host, working);
}

// The warning and camera records go by the mask alone. The three records further down carry a
// version and validity in their first two bytes and use the other template.
constexpr auto MA_InitParam_Merge_WarnParam = MergeMarked<tagAsiCVemla_WARNPARAM>;
constexpr auto MA_InitParam_Merge_AdasParam = MergeMarked<tagAsiCVemla_ADASCAMPARAM>;
constexpr auto MA_InitParam_Merge_AlgoSpeed2 = MergeWithHead<CVemla_tagAlgoWranSpeedUp2>;
constexpr auto MA_InitParam_Merge_AlgoDuaHb = MergeWithHead<tagAsiCVemla_DuaHeightByte>;
constexpr auto MA_InitParam_Merge_AlgoWaterConf = MergeWithHead<tagAsiCVemla_WATERINJECTIONCONF>;

// The mask is passed by value, so each call starts at bit 0, and then by reference to each
// record's merge, so that they share one position. The order of the calls is therefore the order
// of the bits: swapping two records would apply one's marks to the other.
void MergeRecords(const capi_SendInitParamToSvc& host, ChangeMask mask,
                  CVemla_EepromPayload& params) {
  MA_InitParam_Merge_WarnParam(host.Warn, mask, params.warn);
  MA_InitParam_Merge_AdasParam(host.AdasCam, mask, params.adas_cam);
  MA_InitParam_Merge_AlgoExt(host.Ext, mask, params.ext);
  // Each of these tests ends the whole merge, which relies on the version constants rising in the
  // order of the records. A host that knows ext2 but not speed2 leaves speed2, dua_high and
  // water_conf as the image has them.
  if (host.Ver < ASI_INIT_VERSION_EXT2) return;
  MA_InitParam_Merge_AlgoExt2(host.Ext2, mask, params.ext2);
  if (host.Ver < ASI_INIT_VERSION_SPEED2) return;
  MA_InitParam_Merge_AlgoSpeed2(host.Speed2, mask, params.speed2);
  if (host.Ver < ASI_INIT_VERSION_DUA_HIGH) return;
  MA_InitParam_Merge_AlgoDuaHb(host.DuaHigh, mask, params.dua_high);
  if (host.Ver < ASI_INIT_VERSION_WATER_CONF) return;
  MA_InitParam_Merge_AlgoWaterConf(host.WaterConf, mask, params.water_conf);
}

/// Whether the host's copy has changes that the image has not seen.
bool NeedsMerge(const capi_SendInitParamToSvc& host, uint32_t my_sync) {
  const uint32_t host_sync = host.SyncSeq;
  bool needed = false;
  const char* verdict = nullptr;
  if (host_sync != 0) {
    // An image that was never synchronised counts as 0, so that a host with any sequence of its
    // own is ahead of it.
    if (my_sync == kNeverSynced) my_sync = 0;
    // Only a strictly larger host sequence leads to a merge. With 5 here and 7 at the host the
    // copy is merged; with 7 and 7, or 9 and 7, the image stands.
    needed = my_sync < host_sync;
    verdict = needed
                  ? "PInit: Ma: Init: Merge: ver:0x%x Sync large, need merge (MySync=%u,MaSync=%u)"
                  : "PInit: Ma: Init: Merge: ver:0x%x no need merge (MySync=%u,MaSync=%u)";
  } else {
    // A host sequence of 0 cannot be compared by size. The copy is then merged unless the image's
    // sequence is 0 as well.
    needed = my_sync != 0;
    verdict =
        needed
            ? "PInit: Ma: Init: Merge: ver:0x%x Ma Sync is 0, need merge (MySync=%u,MaSync=%u)"
            : "PInit: Ma: Init: Merge: ver:0x%x sync all is 0, no need merge (MySync=%u,MaSync=%u)";
  }
  ZQ_LOG_DETAIL(verdict, host.Ver, my_sync, host_sync);
  return needed;
}

/// What was measured on this vehicle for the track, the blind-spot lenses and the water tank stays.
void RestoreDefaults(const CVemla_EepromPayload& defaults, CVemla_EepromPayload& params) {
  params.warn = defaults.warn;
  params.adas_cam = defaults.adas_cam;
  // The configuration and demarcation of each position are reset, while `bsd_camera`,
  // `water_regions` and `water_conf` are not assigned in this function. Of these, `water_conf` may
  // still be replaced by the host's copy in Ma_Recover_Merge.
  std::copy(std::begin(defaults.bsd), std::end(defaults.bsd), params.bsd);
  params.ext = defaults.ext;
  params.algo_inter = defaults.algo_inter;
  params.overload = defaults.overload;
  params.speed2 = defaults.speed2;
  params.ext2 = defaults.ext2;
  params.ext8103 = defaults.ext8103;
  params.dua_high = defaults.dua_high;
}

}  // namespace

void CParamCfgMng::MA_InitParam_Set(ByteView params) {
  // Without the host's image its copy is kept, to be laid over the image when it comes.
  if (!IsLoading() && !m_bAwaitingLateImage) {
    ZQ_LOG_INFO("PInit: Ma: Init: set param, no loading, ignore it");
    return;
  }
  // An older host sends fewer records, so the length needed follows from its version and not from
  // the size of the whole structure.
  const size_t length = InitParamLength(ReadRecord<capi_SendInitParamToSvc>(params).Ver);
  if (params.size < length) {
    ZQ_LOG_ERROR("PInit: Ma: Init: too short (Len=%zu,NeedLen=%zu)", params.size, length);
    return;
  }
  // The exchange stores version 3 and returns what was there. An earlier value, such as the
  // version 1 that KeepPendingWarnParam sets, is logged and replaced.
  if (gEEPROM_VERSION_ID.exchange(EEP_VERSION_3) != EEP_VERSION_NONE) {
    ZQ_LOG_ERROR("Eep version is not none");
  }
  DumpInDetail(params.Sub(0, length));
  // Bytes beyond the length of the host's version are cut off, so they cannot pass for records
  // which that version does not have.
  m_HostInitParams = ReadRecord<capi_SendInitParamToSvc>(params.Sub(0, length));
  LogInitParams(*m_HostInitParams);
  LockedParams()->SetDefaultParam(&*m_HostInitParams);

  const auto step = static_cast<unsigned>(m_nStep_Load);
  // There are three outcomes. Outside loading the copy is only kept, at the step that waits for it
  // the merge runs at once, and at other steps it stays in `m_HostInitParams` for a later
  // MA_InitParam_Merge.
  if (!IsLoading()) {
    ZQ_LOG_DETAIL("PInit: kept for the host's image");
  } else if (m_nStep_Load == LoadStep::kWaitInitParams) {
    ZQ_LOG_DETAIL("PInit: m_nStep_Load=%u will merge", step);
    MA_InitParam_Merge();
  } else {
    ZQ_LOG_DETAIL("PInit: m_nStep_Load=%u wait merge", step);
  }
}

int CParamCfgMng::MA_InitParam_Merge() {
  // Once the step has moved on, another MA_InitParam_Set during loading stores its copy but does
  // not start a second merge.
  m_nStep_Load = LoadStep::kMerging;
  MergeHostCopy();
  MA_InitParam_Merge_End();
  return 1;
}

void CParamCfgMng::MergeHostCopy() {
  if (!m_HostInitParams) {
    ZQ_LOG_INFO("data is empty");
  } else if (const auto& host = *m_HostInitParams; NeedsMerge(host, m_Header.sync_seq)) {
    // Taking over the host's sequences makes the merge happen once: the next NeedsMerge with the
    // same copy finds them equal, or both 0, and leaves the image alone.
    m_Header.client_seq = host.CliSeq;
    m_Header.sync_seq = host.SyncSeq;
    // A host without a sync sequence does not track its changes.
    const CVemla_EepromPayload before = m_Params;
    MergeRecords(host, ChangeMask(host, m_bMergeEverything || host.SyncSeq == 0), m_Params);
    KeepWorkableRecords(before);
    // The flag is cleared only when a merge took place. If NeedsMerge declines, it stays set for
    // the next copy.
    m_bMergeEverything = false;
  }
  Param_Mem_Print(m_Params);
}

void CParamCfgMng::MA_InitParam_Merge_End() {
  ParamChgNotify(ASI_NOTIFY_INIT_PARAMS_MERGED);
  ZQ_LOG_DETAIL("PInit: is loaded");
  // This must follow the merge. A warning record that was set before the parameters were ready
  // replaces the one merged from the host's copy.
  TakePendingWarnParam();
  OnInitParamReady();
  // The snapshot is taken after the pending warning record is in and before the algorithms are
  // told to start, so it holds the values they start on.
  if (m_bAwaitingLateImage) m_StartedOn = m_Params;
  SendToAlgoManager(e_ZQ_SVC_MSG_INIT_ALGO);
  SetState(State::kLoaded);
}

// Checks the working copy after a merge or a restore and puts back, piece by piece, what cannot be
// used. A SET refuses a bad record; here there is no request to refuse, so `before` supplies the
// replacement and has to hold workable records itself.
void CParamCfgMng::KeepWorkableRecords(const CVemla_EepromPayload& before) {
  CVemla_EepromPayload& params = m_Params;
  DropForcedRegionsMark(params.ext);
  ClampWarnParam(params.warn);
  // The two coordinates are judged apart. A bad X is replaced while a usable Y from the host
  // stays.
  if (!IsForwardVanishingX(params.warn.u16AdasX)) {
    ZQ_LOG_ERROR("Bad adasX=%u, kept as before", params.warn.u16AdasX);
    params.warn.u16AdasX = before.warn.u16AdasX;
  }
  if (!IsForwardVanishingY(params.warn.u16AdasY)) {
    ZQ_LOG_ERROR("Bad adasY=%u, kept as before", params.warn.u16AdasY);
    params.warn.u16AdasY = before.warn.u16AdasY;
  }
  // Clamping comes first, so that the check sees the values that would be used. The record that
  // replaces a refused one is clamped too.
  ClampAdasCamera(params.adas_cam);
  if (!IsPossibleAdasCamera(params.adas_cam)) {
    ZQ_LOG_ERROR("PInit: camera %u cm high on a vehicle %u cm wide and %d mm long, kept as before",
                 params.adas_cam.High, params.adas_cam.CarWidth,
                 AdasVehicleLengthMm(params.adas_cam));
    params.adas_cam = before.adas_cam;
    ClampAdasCamera(params.adas_cam);
  }
  for (int position = 0; position < ASI_BSD_POSITION_COUNT; ++position) {
    tagAsiCVemla_BSDPARAM& camera = params.bsd[position];
    // Configuration, lens calibration and demarcation are replaced independently, so a demarcation
    // without a zone does not cost the position its threshold.
    if (!IsFiniteBsdConf(camera.Conf)) camera.Conf = before.bsd[position].Conf;
    if (!IsPossibleBsdCamera(params.bsd_camera[position])) {
      ZQ_LOG_ERROR("PInit: blind-spot camera %d calibration impossible, kept as before", position);
      params.bsd_camera[position] = before.bsd_camera[position];
    }
    if (!IsUsableDemarcation(camera.Demarcate, position)) {
      ZQ_LOG_ERROR("PInit: blind-spot demarcation %d has no zone, kept as before", position);
      camera.Demarcate = before.bsd[position].Demarcate;
    }
  }
  if (!HasLoadArea(params.overload)) {
    ZQ_LOG_ERROR("PInit: the load region holds no pixel, kept as before");
    params.overload = before.overload;
  }
  // A record that does not say it is valid is one that a SET would refuse, such as an erased one.
  if (params.ext.uValid != ASI_RECORD_VALID) {
    ZQ_LOG_ERROR("PInit: ext is marked %#x, not valid, kept as before", params.ext.uValid);
    params.ext = before.ext;
  }
  if (params.ext2.uValid != ASI_RECORD_VALID) {
    ZQ_LOG_ERROR("PInit: ext2 is marked %#x, not valid, kept as before", params.ext2.uValid);
    params.ext2 = before.ext2;
  }
  // The checks on ext run one after another on whatever is there by now. Once an earlier check has
  // put `before.ext` back, a further failure just assigns the same record again.
  if (!HasOpenSpeedWindows(params.ext)) {
    ZQ_LOG_ERROR("PInit: ext has a blind-spot warning without a speed to warn at, kept as before");
    params.ext = before.ext;
  }
  if (!HasWorkableFaceSimilarities(params.ext)) {
    ZQ_LOG_ERROR("PInit: ext has face similarities no face reaches, kept as before");
    params.ext = before.ext;
  }
  if (!HasOpenSpeedWindows(params.ext2)) {
    ZQ_LOG_ERROR("PInit: ext2 has an event without a speed to warn at, kept as before");
    params.ext2 = before.ext2;
  }
  // Done last, so that it also covers a record put back from `before`.
  ClampExt2(params.ext2);
  CVemla_AlgoInterRecord& inter = params.algo_inter;
  // No calibration measures the roll, but the image carries it back to the host, so it is held to
  // the same quarter turn as the angles that are measured.
  if (!IsPossibleDriverBias(inter.fYaw, inter.fPitch) || !IsPossibleDriverBias(inter.fRoll, 0)) {
    ZQ_LOG_ERROR("PInit: driver camera bias (%f,%f,%f) impossible, kept as before", inter.fYaw,
                 inter.fPitch, inter.fRoll);
    // The angles and the calibration status go back together, because the status describes these
    // angles. The record's other fields are left alone.
    inter.fYaw = before.algo_inter.fYaw;
    inter.fPitch = before.algo_inter.fPitch;
    inter.fRoll = before.algo_inter.fRoll;
    inter.uCalibStatus = before.algo_inter.uCalibStatus;
  }
}

bool CParamCfgMng::TakePendingWarnParam() {
  if (!m_PendingWarn) return false;
  m_Params.warn = *m_PendingWarn;
  // Emptied so that the record is applied only once.
  m_PendingWarn.reset();
  // KeepPendingWarnParam stores the record as it arrived, and KeepWorkableRecords has already run
  // by now, so the limits are applied here.
  ClampWarnParam(m_Params.warn);
  ZQ_LOG_INFO("PIM_S_LOADED: warn param received befor ready");
  return true;
}

// Builds the parameters in layers: program defaults first, then the host's copy where there is
// one, then the checks. With a host copy, `warn` ends up as the host's while `overload` keeps the
// program's default. A request that is too short changes nothing.
void CParamCfgMng::MA_RestoreAlgoParam(ByteView request) {
  if (request.size < sizeof(capi_tagRESETSVCPARAM)) {
    ZQ_LOG_ERROR("null param");
    return;
  }
  ZQ_LOG_DETAIL("PInit: Restore Algo Param");
  m_Changes.restored = true;
  KeepSource(ReadRecord<capi_tagRESETSVCPARAM>(request).uSrc);
  RestoreDefaults(m_ProgramDefaults, m_Params);
  Ma_Recover_Merge();
  // The fallback is the program's defaults and not the values from before the restore, which the
  // request is meant to discard.
  KeepWorkableRecords(m_ProgramDefaults);
  ParamChgNotify(ASI_NOTIFY_FACTORY_VALUES);
  SetState(State::kChanged);
}

void CParamCfgMng::Ma_Recover_Merge() {
  // Counted for each restore, including one without a host copy.
  ++m_Header.restore_count;
  if (!m_HostInitParams) {
    ZQ_LOG_INFO("Old app");
    return;
  }
  const capi_SendInitParamToSvc& host = *m_HostInitParams;
  // With the host's sequences taken over, the next start does not find this same copy newer than
  // the image.
  m_Header.sync_seq = host.SyncSeq;
  m_Header.client_seq = host.CliSeq;
  m_Params.warn = host.Warn;
  m_Params.adas_cam = host.AdasCam;
  // The mask is not consulted here. The versioned records go through the same functions as a SET,
  // so an older copy leaves the fields it does not know at their defaults.
  TakeExt(host.Ext, m_Params.ext);
  if (host.Ver >= ASI_INIT_VERSION_EXT2) TakeExt2(host.Ext2, m_Params.ext2);
  if (host.Ver >= ASI_INIT_VERSION_SPEED2) m_Params.speed2 = host.Speed2;
  if (host.Ver >= ASI_INIT_VERSION_DUA_HIGH) m_Params.dua_high = host.DuaHigh;
  if (host.Ver >= ASI_INIT_VERSION_WATER_CONF) m_Params.water_conf = host.WaterConf;
  ZQ_LOG_DETAIL("merged");
}

}  // namespace zq::rpc
