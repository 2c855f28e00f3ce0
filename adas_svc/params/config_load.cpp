// Fills the working copies at start: first with the program's defaults, then with whichever
// generation of the EEPROM image the host has.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "adas_svc/params/config_link.h"
#include "adas_svc/params/config_log.h"
#include "adas_svc/params/config_manager.h"
#include "adas_svc/params/eeprom_codec.h"
#include "adas_svc/params/image_files.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// Reads everything through one LockedParams, so the records belong together. Those not read here,
// such as the track and the water records, keep what `params` already held.
void TakeStoredRecords(CVemla_EepromPayload& params) {
  const LockedParams store;
  params.warn = *store->GetAdapterAsiWarnParam();
  params.adas_cam = *store->GetAdapterAsiADASCam();
  for (int position = 0; position < ASI_BSD_POSITION_COUNT; ++position) {
    params.bsd[position] = *store->GetAdapterAsiBsdParamExt(position);
    store->CvtQmCalibToAsiBsdCam(*store->GetQmBsdCalibParams(position),
                                 params.bsd_camera[position]);
  }
  params.ext = *store->GetAdapterAsiAlgoParamExt();
  params.ext2 = *store->GetAdapterAsiAlgoParamExt2();
  params.ext8103 = *store->GetAdapterAsi8103ParamExt();
  params.speed2 = *store->GetAdapterAsiAlgoWarnSpeed2();
  params.dua_high = *store->GetAdapterAsiAlgoWarnDuaHeightByte();
  params.overload = *store->GetAdapterAsiOverloadParm();

  const Alg_Dms_CalibInfo& dms = *store->GetDmsCalibInfo();
  params.algo_inter.uMarker = ASI_ALGO_INTER_MARKER;
  params.algo_inter.fYaw = dms.fYaw;
  params.algo_inter.fPitch = dms.fPitch;
  params.algo_inter.uCalibStatus = static_cast<uint8_t>(dms.nCalibStatus);
}

// Serves the log lines about a wrong checksum; the decision itself is made by EepV2_CheckedData.
uint32_t StoredCrc(ByteView package) { return ReadRecord<CVemla_tagEepromDataPkg>(package).uCrc32; }

}  // namespace

// ---- Program defaults ----

int CParamCfgMng::ProgramDef_Load() {
  ZQ_LOG_DETAIL("PInit: ProgDef: Load");
  TakeStoredRecords(m_Params);
  // Cleared first, so that a failed load of the default file leaves zeros and not an earlier
  // track.
  std::fill(std::begin(m_Params.track), std::end(m_Params.track), uint8_t{0});
  // With the flag still up, UseDefaultTrack would skip the file and the zeros would stay.
  m_bDefaultTrackLoaded = false;
  UseDefaultTrack();
  // Taken once the default track is in and before any answer of the host is decoded. ForgetImage
  // goes back to this snapshot, and KeepWorkableRecords is given it at the end of a load.
  m_ProgramDefaults = m_Params;
  Param_Mem_Print(m_Params);
  ProgramDef_Load_End();
  return 1;
}

void CParamCfgMng::ProgramDef_Load_End() { AskFor(LoadStep::kWaitImage); }

// ---- The host's answers, asked for again until they come ----

void CParamCfgMng::AskFor(LoadStep step) {
  // The step comes first: AskAgain picks the request by it, and an answer that arrives while the
  // request is still being sent is then already the awaited one.
  m_nStep_Load = step;
  AskAgain();
  m_Timers.UpdateTime(kImageRetryTimer);
}

// Repeats the request of the current step without moving on. Steps that wait for something other
// than the host's data, such as kWaitInitParams, send nothing.
void CParamCfgMng::AskAgain() {
  switch (m_nStep_Load) {
    case LoadStep::kWaitImage:
      EepData_V3_Req();
      break;
    case LoadStep::kWaitOldImage:
      EepData_V1_Req();
      break;
    case LoadStep::kWaitOldAlgo:
      EepData_V2_Algo_Req();
      break;
    case LoadStep::kWaitOldTrack:
      EepData_V2_Kt4_Req();
      break;
    default:
      break;
  }
}

// Since requests are repeated, one may be answered twice. The first version-1 record moves the
// step to kWaitOldAlgo, so a second one is refused here and cannot overwrite what has been decoded
// since.
bool CParamCfgMng::IsAwaited(LoadStep step, const char* kind) const {
  if (m_nStep_Load != step) {
    ZQ_LOG_ERROR("PInit: %s: Rsp: err, not awaited, ignore it (Step=%u)", kind,
                 static_cast<unsigned>(m_nStep_Load));
    return false;
  }
  return true;
}

// Once the default has been loaded this copies nothing, so it relies on `m_Params.track` still
// holding it. After a failed load the flag stays down and the next call tries the file again.
void CParamCfgMng::UseDefaultTrack() {
  if (m_bDefaultTrackLoaded) {
    ZQ_LOG_DETAIL("Use default track");
  } else if (LoadDefTarck()) {
    ZQ_LOG_DETAIL("Load default track OK");
    m_bDefaultTrackLoaded = true;
  } else {
    ZQ_LOG_ERROR("Load default track failed");
  }
}

bool CParamCfgMng::LoadDefTarck() {
  const int size = zq_svc_param_mgr::GetAdasCalibFileSize();
  if (size <= 0) {
    ZQ_LOG_ERROR("Bad size");
    return false;
  }
  return ReadTrackFile(size);
}

// Reads into a local block, so a failed read leaves the present track untouched. A file longer
// than the block is cut to its size, and after a shorter one the rest of the block is zero.
bool CParamCfgMng::ReadTrackFile(int size) {
  TrackBlock track{};
  const int length = std::min(size, static_cast<int>(sizeof track));
  if (zq_svc_param_mgr::LoadAdasCalibFile(track, length) != 1) return false;
  std::copy(std::begin(track), std::end(track), m_Params.track);
  return true;
}

// ---- Version 3 ----

int CParamCfgMng::EepData_V3_Req() {
  ZQ_LOG_DETAIL("PInit: EepV3: Get: Start");
  SendToHost(ASI_CAPI_SVC_REQUST_READ_EEP_V3, {});
  return 1;
}

void CParamCfgMng::EepData_V3_Rsp(ByteView answer) {
  // This must come before the plain check for loading, which would throw away the answer that a
  // start without the host's image is still waiting for.
  if (!IsLoading() && m_bAwaitingLateImage) {
    TakeLateImage(answer);
    return;
  }
  if (!IsLoading()) {
    ZQ_LOG_ERROR("PInit: EepV3: Rsp: err, no loading state, ignore it (State=%u)",
                 static_cast<unsigned>(m_State));
    return;
  }
  if (m_nStep_Load != LoadStep::kWaitImage) {
    ZQ_LOG_ERROR("PInit: EepV3: Rsp: err, no wait eepv3 step, ignore it (Step=%u)",
                 static_cast<unsigned>(m_nStep_Load));
    return;
  }
  // The step stays at kWaitImage, so an empty answer counts as none and the request can be
  // repeated.
  if (answer.empty()) {
    ZQ_LOG_ERROR("PInit: EepV3: Rsp: err, pEepStore is NULL");
    return;
  }
  const ByteView image = EepV3_Extent(answer);
  // Read for the log before the layout is known, so with anything but a version-3 image these
  // numbers mean nothing. No decision rests on them.
  const CVemla_EepromHeader header = ReadRecord<Cvemla_EepromDataV3>(image).header;
  ZQ_LOG_DETAIL("PInit: EepV3: Rsp: Dt=Dump,datalen=%u,ver=0x%x,Crc=%u", header.payload_size,
                header.version, header.payload_crc);
  DumpInDetail(image);

  if (Eep_IsV3(image)) {
    LoadImageOrCopy(image);
  } else if (Eep_IsEmpty(answer)) {
    ZQ_LOG_INFO("PInit: EepV3: Get: finish, recover fectory default");
    LoadFactoryValues();
  } else {
    ZQ_LOG_INFO("PInit: EepV3: Get: finish, no V3, goto get V1");
    AskFor(LoadStep::kWaitOldImage);
  }
}

void CParamCfgMng::LoadImageOrCopy(ByteView image) {
  if (EepV3_IsChkOK(image)) {
    ZQ_LOG_DETAIL("PInit: EepV3: Get: OK");
    // Only an image that passed its check may replace the device's copy, because that copy is the
    // fallback for a damaged image and for a start without the host.
    SaveGoodImage(image);
    LoadImage(image);
    return;
  }
  ZQ_LOG_ERROR("PInit: EepV3: Eep check err");
  SaveBadImage(image);
  // The copy is the second choice and factory values the last, so a damaged image does not by
  // itself cost the user's settings.
  const std::vector<uint8_t> copy = LoadGoodImage();
  if (copy.empty()) {
    LoadFactoryValues();
  } else {
    LoadImage({copy.data(), copy.size()});
  }
}

void CParamCfgMng::LoadImage(ByteView image) {
  DumpImageInDetail(image);
  if (EepV3_Decode(image, m_Header, m_Params) != Decoded::kAll) UseDefaultTrack();
  ParamChgNotify(ASI_NOTIFY_IMAGE_LOADED);
  Eep_Load_End();
}

void CParamCfgMng::LoadFactoryValues() {
  // Raised before Eep_Load_End, which may merge at once. The values themselves need no loading, as
  // `m_Params` has held the program defaults since ProgramDef_Load.
  m_bMergeEverything = true;
  ParamChgNotify(ASI_NOTIFY_FACTORY_VALUES);
  Eep_Load_End();
}

// ---- Versions 1 and 2: the record, then the algorithm package, then the track package ----

int CParamCfgMng::EepData_V1_Req() {
  ZQ_LOG_DETAIL("PInit: EepV1: Get: Start");
  AskHostForV1Record();
  return 1;
}

void CParamCfgMng::EepData_V1_Rsp(ByteView record) {
  if (!IsLoading()) {
    ZQ_LOG_ERROR("Pinit: Not loading eep");
    return;
  }
  if (!IsAwaited(LoadStep::kWaitOldImage, "EepV1")) return;
  DumpInDetail(record.Sub(0, sizeof(CVemla_tagAlgoParamSets)));
  if (EepV1_Decode(record, m_Params)) {
    AskFor(LoadStep::kWaitOldAlgo);
    return;
  }
  // A record that fails its check ends the load here; the version-2 packages are not asked for.
  ZQ_LOG_ERROR("PInit: EepV1: Get: finish, but check err");
  ParamChgNotify(ASI_NOTIFY_FACTORY_VALUES);
  Eep_Load_End();
}

int CParamCfgMng::EepData_V2_Algo_Req() {
  ZQ_LOG_DETAIL("PInit: EepV2: Algo: Get: Start");
  AskHostForV2Package(ASI_PACKAGE_ALGO);
  return 1;
}

void CParamCfgMng::EepData_V2_Algo_Rsp(ByteView package) {
  if (!IsLoading()) {
    ZQ_LOG_ERROR("PInit: EepV2: Algo: Get: ignore rsp, no loading");
    return;
  }
  if (!IsAwaited(LoadStep::kWaitOldAlgo, "EepV2: Algo")) return;
  if (const auto data = EepV2_CheckedData(package)) {
    EepV2_DecodeAlgo(*data, m_Params);
  } else {
    ZQ_LOG_ERROR("PInit: EepV2: Algo: Get: finish, crc32 err (Calc=%u,Read=%u)",
                 EepV2_PkgChecksum(package), StoredCrc(package));
  }
  // Asked for even when the algorithm package was damaged: the two are checked separately, and a
  // good track is still worth having.
  AskFor(LoadStep::kWaitOldTrack);
}

int CParamCfgMng::EepData_V2_Kt4_Req() {
  ZQ_LOG_DETAIL("PInit: EepV2: Kt4: Get: Start");
  AskHostForV2Package(ASI_PACKAGE_TRACK);
  return 1;
}

void CParamCfgMng::EepData_V2_Kt4_Rsp(ByteView package) {
  if (!IsLoading()) {
    ZQ_LOG_ERROR("PInit: EepV2: Kt4: Get: ignore rsp, no loading");
    return;
  }
  if (!IsAwaited(LoadStep::kWaitOldTrack, "EepV2: Kt4")) return;
  const std::string hex = Hex(package.Sub(0, ASI_EEPROM_SIZE));
  if (const auto data = EepV2_CheckedData(package)) {
    ZQ_LOG_DETAIL("PInit: Get OK (Data=%s)", hex.c_str());
    if (!EepV2_DecodeTrack(*data, m_Params)) UseDefaultTrack();
  } else {
    ZQ_LOG_ERROR("PInit: EepV2: Kt4: Get: finish, crc32 err (Calc=%u,Read=%u,Data=%s)",
                 EepV2_PkgChecksum(package), StoredCrc(package), hex.c_str());
  }
  // A track package with a wrong checksum changes nothing in `m_Params`, and the load still ends
  // as one from an image, since the version-1 record was good.
  ParamChgNotify(ASI_NOTIFY_IMAGE_LOADED);
  Eep_Load_End();
}

void CParamCfgMng::Eep_Load_End() {
  // Every way here is an answer of the host's.
  m_bHostImageRead = true;
  // Comes before the merge, so that the host's settings are laid over records that have already
  // been through it.
  KeepWorkableRecords(m_ProgramDefaults);
  Param_Mem_Print(m_Params);
  ZQ_LOG_DETAIL("PInit: Eep: load end");
  if (MA_InitParam_IsSet()) {
    MA_InitParam_Merge();
  } else {
    ZQ_LOG_DETAIL("PInit: Merge: wait MA set param");
    // The load is complete but for the merge, which now waits for the host's parameters. AskAgain
    // sends nothing in this step.
    m_nStep_Load = LoadStep::kWaitInitParams;
  }
}

// ---- Started without the host's image ----

namespace {

/// Lays over `image` each record that differs between `before` and `now`.
template <typename... Record>
void KeepChanged(const CVemla_EepromPayload& before, const CVemla_EepromPayload& now,
                 CVemla_EepromPayload& image, Record CVemla_EepromPayload::*... records) {
  const auto keep = [&](auto member) {
    // Records are compared and copied whole: one changed field carries its entire record over, and
    // the image's other values in that record are dropped.
    if (std::memcmp(&(before.*member), &(now.*member), sizeof(now.*member)) != 0) {
      std::memcpy(&(image.*member), &(now.*member), sizeof(now.*member));
    }
  };
  (keep(records), ...);
}

}  // namespace

// Header and records go back together, so that no part of one image is left under another. Call it
// before decoding a new image, and copy `m_Params` first if its values are still needed.
void CParamCfgMng::ForgetImage() {
  m_Header = {};
  m_Header.sync_seq = kNeverSynced;
  m_Params = m_ProgramDefaults;
}

void CParamCfgMng::StartWithoutHostImage() {
  // Half an older image is no image: what the version-1 record gave goes too.
  ForgetImage();
  // From now on EepData_V3_Rsp hands an answer that comes outside a load to TakeLateImage.
  // `m_bHostImageRead` is not set here, as nothing of the host's has been read.
  m_bAwaitingLateImage = true;
  const std::vector<uint8_t> copy = LoadGoodImage();
  if (!copy.empty() &&
      EepV3_Decode({copy.data(), copy.size()}, m_Header, m_Params) != Decoded::kNothing) {
    ZQ_LOG_ERROR("PInit: start on the device's own copy of the host's last image");
    KeepWorkableRecords(m_ProgramDefaults);
    ParamChgNotify(ASI_NOTIFY_IMAGE_LOADED);
  } else {
    ZQ_LOG_ERROR("PInit: start on the program defaults");
    // Needed again although it ran above, since the decoder was given both header and records to
    // fill.
    ForgetImage();
    m_bMergeEverything = true;
    ParamChgNotify(ASI_NOTIFY_FACTORY_VALUES);
  }
}

void CParamCfgMng::TakeLateImage(ByteView answer) {
  // The flag stays up, so a later answer can still be taken. Each of the other outcomes lowers it,
  // and after that EepData_V3_Rsp ignores further answers.
  if (answer.empty()) return;
  const ByteView image = EepV3_Extent(answer);
  const bool is_image = Eep_IsV3(image);
  if (!is_image && !Eep_IsEmpty(answer)) {
    // An older generation would have to be asked for record by record; it stays unwritten.
    ZQ_LOG_ERROR("PInit: EepV3: late answer holds no image of this layout, kept unwritten");
    m_bAwaitingLateImage = false;
    return;
  }
  m_bAwaitingLateImage = false;
  m_bHostImageRead = true;
  if (!is_image) {
    ZQ_LOG_INFO("PInit: EepV3: late answer: a blank EEPROM, what is in force is stored");
    WriteBackWhenReady();
    return;
  }
  if (!EepV3_IsChkOK(image)) {
    // As during the load: a damaged image gives way to what the service has, which it stores.
    ZQ_LOG_ERROR("PInit: EepV3: late answer: check err, what is in force is stored");
    SaveBadImage(image);
    WriteBackWhenReady();
    return;
  }
  ZQ_LOG_INFO("PInit: EepV3: late answer taken");
  SaveGoodImage(image);
  // Copied before ForgetImage overwrites it. The copy then serves as fallback for unworkable
  // records, as the source of changes made since the start, and for telling whether the camera
  // moved.
  const CVemla_EepromPayload in_force = m_Params;
  ForgetImage();
  if (EepV3_Decode(image, m_Header, m_Params) != Decoded::kAll) UseDefaultTrack();
  // The host's image, not factory values, is in force now: its copy goes over it by its marks.
  m_bMergeEverything = false;
  KeepWorkableRecords(in_force);
  using P = CVemla_EepromPayload;
  // A record that differs from `m_StartedOn` was changed while the service ran and wins over the
  // image; an untouched one gives way to it. If `warn` was set since the start and `ext` was not,
  // `warn` stays and `ext` comes from the image. A record missing from this list would lose its
  // change.
  KeepChanged(m_StartedOn, in_force, m_Params, &P::warn, &P::adas_cam, &P::wid_map, &P::bsd,
              &P::ext, &P::algo_inter, &P::overload, &P::track, &P::bsd_camera, &P::dua_high,
              &P::ext2, &P::ext8103, &P::speed2, &P::water_regions, &P::water_conf);
  MergeHostCopy();
  ParamChgNotify(ASI_NOTIFY_IMAGE_LOADED);

  // Everything is put in force again, as after a restore; a moved camera is calibrated anew.
  m_Changes.restored = true;
  // A restore by itself only refills the store. The messages to the algorithm manager hang on
  // flags of their own, such as those for `ext`, `overload` and the passenger regions.
  m_Changes.ext = m_Changes.ext2 = m_Changes.ext8103 = m_Changes.warn = true;
  m_Changes.overload = m_Changes.bsd_camera = m_Changes.passenger_regions = true;
  for (uint32_t position = 0; position < ASI_BSD_POSITION_COUNT; ++position) {
    m_Changes.bsd_positions.push_back(position);
  }
  // Compared after the merge, so that the values finally in force decide. The camera's place is
  // also given by two fields of the warning record, hence the extra tests.
  if (std::memcmp(&in_force.adas_cam, &m_Params.adas_cam, sizeof m_Params.adas_cam) != 0 ||
      in_force.warn.u16AdasX != m_Params.warn.u16AdasX ||
      in_force.warn.u16AdasY != m_Params.warn.u16AdasY) {
    m_Changes.adas_manual_calibration = true;
  }
  WriteBackWhenReady();
}

void CParamCfgMng::WriteBackWhenReady() {
  // Before readiness it is readiness that writes back, once it has taken what was set meanwhile.
  if (m_State != State::kLoaded) SetState(State::kChanged);
}

}  // namespace zq::rpc
