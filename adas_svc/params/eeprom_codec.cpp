#include "adas_svc/params/eeprom_codec.h"

#include <algorithm>
#include <iterator>

#include "adas/settings.h"
#include "adas_svc/base/checksum.h"
#include "adas_svc/params/param_store.h"
#include "adas_svc/params/record_rules.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr size_t kPayloadOffset = offsetof(Cvemla_EepromDataV3, payload);

CVemla_EepromHeader HeaderOf(ByteView image) {
  return ReadRecord<CVemla_EepromHeader>(image.Sub(offsetof(Cvemla_EepromDataV3, header)));
}

size_t ClaimedImageSize(const CVemla_EepromHeader& header) {
  return std::min<size_t>(kPayloadOffset + header.payload_size, ASI_EEPROM_SIZE);
}

/// The payload up to the end of the last record that a layout version has.
size_t DefinedPayloadSize(uint16_t version) {
  if (version >= ASI_IMAGE_VERSION_WATER) return sizeof(CVemla_EepromPayload);
  if (version >= ASI_IMAGE_VERSION_SPEED2) return offsetof(CVemla_EepromPayload, water_regions);
  if (version >= ASI_IMAGE_VERSION_8103) return offsetof(CVemla_EepromPayload, speed2);
  if (version >= ASI_IMAGE_VERSION_EXT2) return offsetof(CVemla_EepromPayload, ext8103);
  return offsetof(CVemla_EepromPayload, reserved1);
}

/// The working header as it is written in front of `payload`.
CVemla_EepromHeader SealHeader(CVemla_EepromHeader header, ByteView payload) {
  header.version = ASI_IMAGE_VERSION_CURRENT;
  if (header.sync_seq == kNeverSynced) header.sync_seq = 0;
  header.payload_size = static_cast<uint16_t>(payload.size);
  header.payload_crc = Crc32(payload);
  return header;
}

void RefreshRecordCrcs(CVemla_EepromPayload& params) {
  CVemla_AlgoCrcRecord& crc = params.algo_crc;
  crc.head = Crc32(BytesOf(params).Sub(0, ASI_ALGO_CRC_HEAD_SIZE));
  crc.warn = Crc32(BytesOf(params.warn));
  crc.adas_cam = Crc32(BytesOf(params.adas_cam));
  crc.wid_map = Crc32(BytesOf(params.wid_map));
  crc.bsd = Crc32(BytesOf(params.bsd));
  crc.ext = Crc32(BytesOf(params.ext));
  crc.algo_inter = Crc32(BytesOf(params.algo_inter));
}

void LogHeadAngles(const CVemla_tagAlgoParamExt& ext) {
  ZQ_LOG_DETAIL("Pinit: DDWAngThld(%u,%u,%u,%u)", ext.uDDWAngThldLeft, ext.uDDWAngThldRight,
                ext.uDDWAngThldUp, ext.uDDWAngThldDown);
}

void DecodeExt(const CVemla_tagAlgoParamExt& stored, CVemla_tagAlgoParamExt& working) {
  if (stored.uVersion == 0 || stored.uVersion == UINT8_MAX) {
    ZQ_LOG_ERROR("Pinit:Invalide AlgoParamEx");
    return;
  }
  TakeExt(stored, working);
  // A host that knows only the angles must get its own version back.
  if (stored.uVersion < ASI_EXT_VERSION_EVENTS) {
    working.uVersion = stored.uVersion;
    working.uSize = stored.uSize;
    LogHeadAngles(working);
  }
}

void DecodeLaterRecords(uint16_t version, const CVemla_EepromPayload& stored,
                        CVemla_EepromPayload& params) {
  if (version >= ASI_IMAGE_VERSION_EXT2) {
    TakeExt2(stored.ext2, params.ext2);
  } else {
    ZQ_LOG_DETAIL("Pinit: ParamExt2:%u<0x0303", version);
  }
  if (version >= ASI_IMAGE_VERSION_8103 && stored.ext8103.uMSgType == ASI_8103_WHOLE_BLOCK) {
    params.ext8103 = stored.ext8103;
  }
  if (version >= ASI_IMAGE_VERSION_SPEED2) params.speed2 = stored.speed2;
  if (version >= ASI_IMAGE_VERSION_DUA_HIGH) params.dua_high = stored.dua_high;
  if (version >= ASI_IMAGE_VERSION_WATER) {
    params.water_regions = stored.water_regions;
    params.water_conf = stored.water_conf;
  }
}

/// In the older generations each demarcation names its camera, one that was never drawn has no
/// collision value, and `conf` serves all cameras.
template <size_t kCount>
void DecodeOldBsd(const tagAsiCVemla_BSDPARAM (&stored)[kCount], const tagAsiCVemla_BSDCONF& conf,
                  tagAsiCVemla_BSDPARAM (&working)[ASI_BSD_POSITION_COUNT]) {
  for (tagAsiCVemla_BSDPARAM& camera : working) camera.Conf = conf;
  for (const tagAsiCVemla_BSDPARAM& camera : stored) {
    const tagAsiCVemla_BSDDEMARCATE& demarcation = camera.Demarcate;
    const int position =
        zq_svc_param_mgr::CvtBsdTypeAsiToQmtype(demarcation.Deviceid, demarcation.Dettype);
    if (IsBsdPosition(position) && demarcation.Collision != 0) {
      working[position].Demarcate = demarcation;
    } else {
      ZQ_LOG_INFO("Wrong nQmDev:%d collision:%u", position, demarcation.Collision);
    }
  }
}

ByteView PackageData(ByteView package) {
  const auto head = ReadRecord<CVemla_tagEepromDataPkg>(package);
  return package.Sub(sizeof head, head.uDataSize);
}

}  // namespace

bool IsValidTrack(const TrackBlock& track) {
  const auto s = ReadRecord<_QM_SETTINGS>(BytesOf(track));
  if (QmIsForwardSettings(&s) != 0) return true;
  if (QmHasForwardImageSizes(&s) == 0) {
    ZQ_LOG_ERROR("Bad track:OriginalW,H=(%d,%d) W,H=(%d,%d)", s.nSrcWidth, s.nSrcHeight,
                 s.nImgWidth, s.nImgHeight);
  } else if (QmHasForwardVanishingPoint(&s) == 0) {
    ZQ_LOG_ERROR("Bad track:VanishX,Y=(%d,%d)", s.ptVanishing.x, s.ptVanishing.y);
  } else if (QmHasForwardCameraMatrix(&s) == 0) {
    ZQ_LOG_ERROR("Bad track:Fx,Fy=(%f,%f)", s.pfCameParam[0], s.pfCameParam[4]);
  } else {
    ZQ_LOG_ERROR("Bad track:CarL,W=(%d,%d) CameraH=%f", s.m_nCarLen, s.m_nCarWidth,
                 s.fCameraHeight);
  }
  return false;
}

// ---- Version 3 ----

bool Eep_IsV3(ByteView data) { return ReadRecord<EepromMagic>(data) == kEepromMagic; }

bool Eep_IsEmpty(ByteView data) {
  constexpr size_t kSampleSize = 64;
  const ByteView sample = data.Sub(0, kSampleSize);
  const auto is_all = [sample](uint8_t value) {
    return std::all_of(sample.begin(), sample.end(), [value](uint8_t b) { return b == value; });
  };
  return is_all(0x00) || is_all(0xFF);
}

ByteView EepV3_Extent(ByteView answer) { return answer.Sub(0, ClaimedImageSize(HeaderOf(answer))); }

bool EepV3_IsChkOK(ByteView image) {
  const CVemla_EepromHeader header = HeaderOf(image);
  const size_t size = ClaimedImageSize(header);
  if (image.size < size || header.payload_size < DefinedPayloadSize(header.version)) {
    ZQ_LOG_ERROR("PInit: EepV3: too short (Len=%zu,PayloadLen=%u,ver=0x%x)", image.size,
                 header.payload_size, header.version);
    return false;
  }
  const uint32_t crc = Crc32(image.Sub(kPayloadOffset, size - kPayloadOffset));
  if (crc != header.payload_crc) {
    ZQ_LOG_ERROR("PInit: EepV3: Crc32 err (Calc=%u,Read=%u)", crc, header.payload_crc);
  }
  return crc == header.payload_crc;
}

Cvemla_EepromDataV3 EepV3_Encode(const CVemla_EepromHeader& header, CVemla_EepromPayload& params) {
  RefreshRecordCrcs(params);
  ZQ_LOG_DETAIL("eep data len:%zu", sizeof(Cvemla_EepromDataV3));
  Cvemla_EepromDataV3 image{};
  PutEepromMagic(image.magic);
  image.header = SealHeader(header, BytesOf(params));
  image.payload = params;
  return image;
}

Decoded EepV3_Decode(ByteView image, CVemla_EepromHeader& header, CVemla_EepromPayload& params) {
  if (image.empty()) {
    ZQ_LOG_ERROR("null data");
    return Decoded::kNothing;
  }
  header = HeaderOf(image);
  const auto stored = ReadRecord<CVemla_EepromPayload>(image.Sub(kPayloadOffset));
  params.warn = stored.warn;
  params.adas_cam = stored.adas_cam;
  params.wid_map = stored.wid_map;
  std::copy(std::begin(stored.bsd), std::end(stored.bsd), params.bsd);
  DecodeExt(stored.ext, params.ext);
  params.algo_inter = stored.algo_inter;
  params.overload = stored.overload;
  params.algo_crc = stored.algo_crc;
  std::copy(std::begin(stored.bsd_camera), std::end(stored.bsd_camera), params.bsd_camera);
  DecodeLaterRecords(header.version, stored, params);

  if (!IsValidTrack(stored.track)) return Decoded::kAllButTrack;
  ZQ_LOG_DETAIL("Use user track");
  std::copy(std::begin(stored.track), std::end(stored.track), params.track);
  return Decoded::kAll;
}

capi_tagSvcParamNotify EncodeNotification(ASI_NotifyReason reason,
                                          const CVemla_EepromHeader& header,
                                          const CVemla_EepromPayload& params) {
  constexpr uint8_t kNotificationTag = 0x20;
  const ByteView notified = BytesOf(params).Sub(0, offsetof(CVemla_EepromPayload, water_regions));
  return {kNotificationTag,
          static_cast<uint8_t>(reason),
          {},
          SealHeader(header, notified),
          ReadRecord<CVemla_EepromPayload>(notified)};
}

// ---- Versions 1 and 2 ----

bool EepV1_Decode(ByteView record, CVemla_EepromPayload& params) {
  const auto stored = ReadRecord<CVemla_tagAlgoParamSets>(record);
  if (record.size < sizeof stored || stored.uValid != ASI_RECORD_VALID) return false;
  params.warn = stored.warn;
  params.adas_cam = stored.adas_cam;
  params.wid_map = stored.wid_map;
  DecodeOldBsd(stored.bsd, stored.bsd[2].Conf, params.bsd);
  if (stored.ext.uValid == ASI_RECORD_VALID) {
    params.ext.uValid = ASI_RECORD_VALID;
    params.ext.uDDWAngThldLeft = stored.ext.uDDWAngThldLeft;
    params.ext.uDDWAngThldRight = stored.ext.uDDWAngThldRight;
    params.ext.uDDWAngThldUp = stored.ext.uDDWAngThldUp;
    params.ext.uDDWAngThldDown = stored.ext.uDDWAngThldDown;
    LogHeadAngles(params.ext);
  } else {
    ZQ_LOG_INFO("Pinit: m_sAlgoParamEx not valid");
  }
  params.algo_inter = stored.algo_inter;
  params.algo_crc = stored.algo_crc;
  return true;
}

uint32_t EepV2_PkgChecksum(ByteView package) { return Crc32(PackageData(package)); }

std::optional<ByteView> EepV2_CheckedData(ByteView package) {
  const auto head = ReadRecord<CVemla_tagEepromDataPkg>(package);
  const ByteView data = PackageData(package);
  const bool whole = package.size >= sizeof head && data.size == head.uDataSize;
  if (!whole || EepV2_PkgChecksum(package) != head.uCrc32) return std::nullopt;
  return data;
}

void EepV2_DecodeAlgo(ByteView data, CVemla_EepromPayload& params) {
  const auto stored = ReadRecord<CVemla_tagAlgoParamSetsV2>(data);
  if (stored.uValid != ASI_RECORD_VALID) {
    ZQ_LOG_ERROR("PInit: EepV2: Algo: Get: finish, uValid no 0x55");
  } else if (stored.version == 0) {
    ZQ_LOG_DETAIL("PInit: EepV2: Algo: Get: finish, version is 0, ignore it");
  } else if (data.size < sizeof stored) {
    ZQ_LOG_ERROR("PInit: EepV2: Algo: Get: finish, too short (Len=%zu)", data.size);
  } else {
    ZQ_LOG_DETAIL("PInit: EepV2: Algo: Get: OK");
    DecodeOldBsd(stored.bsd, stored.bsd[1].Conf, params.bsd);
    params.overload = stored.overload;
    ZQ_LOG_DETAIL("Ob region from eepv2");
  }
}

bool EepV2_DecodeTrack(ByteView data, CVemla_EepromPayload& params) {
  const auto settings = ReadRecord<_QM_SETTINGS>(data);
  const bool reaches_image_size =
      data.size >= offsetof(_QM_SETTINGS, nImgHeight) + sizeof(uint16_t);
  if (!reaches_image_size || static_cast<uint16_t>(settings.nImgWidth | settings.nImgHeight) == 0) {
    ZQ_LOG_ERROR("Empty track");
    return false;
  }
  const ByteView given = data.Sub(0, sizeof params.track);
  TrackBlock track{};
  std::copy(given.begin(), given.end(), track);
  // A track that the forward channel would not start with leaves the one in force.
  if (!IsValidTrack(track)) return false;
  std::copy(std::begin(track), std::end(track), params.track);
  return true;
}

}  // namespace zq::rpc
