#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "adas_svc/base/host_records.h"

// The three generations in which the host's EEPROM holds the service's parameters, and the change
// notification that mirrors the newest. Little-endian, no gaps; every checksum is CRC-32.

namespace zq::rpc {

using EepromMagic = std::array<char, 4>;
inline constexpr EepromMagic kEepromMagic = {'Z', 'Q', 'A', 'G'};

using BsdParams = std::array<tagAsiCVemla_BSDPARAM, kBsdPositionCount>;
using BsdCameraCalibs = std::array<CVemla_BSDCameraCalibParam, kBsdPositionCount>;

/// The forward camera's settings file, zero-padded.
using TrackBlock = std::array<uint8_t, 256>;

struct AlgoCrcRecord {
  uint32_t head;  ///< Over the first `kAlgoCrcHeadSize` bytes of the payload
  uint32_t warn;
  uint32_t adas_cam;
  uint32_t wid_map;
  uint32_t bsd;
  uint32_t ext;
  uint32_t algo_inter;
  uint32_t reserved[9];
};
static_assert(sizeof(AlgoCrcRecord) == 64);

inline constexpr size_t kAlgoCrcHeadSize = 284;

// ---- Version 3 ----------------------------------------------------------------------------------

// Each layout version adds the record it is named for.
inline constexpr uint16_t kImageVersionFirst = 0x0302;
inline constexpr uint16_t kImageVersionExt2 = 0x0303;
inline constexpr uint16_t kImageVersion8103 = 0x0304;
inline constexpr uint16_t kImageVersionSpeed2 = 0x0305;
inline constexpr uint16_t kImageVersionDuaHigh = 0x0307;
inline constexpr uint16_t kImageVersionWater = 0x0308;
inline constexpr uint16_t kImageVersionCurrent = kImageVersionWater;

/// The room the host has for the image.
inline constexpr size_t kEepromSize = 2048;

struct EepromHeader {
  uint16_t version;
  uint16_t restore_count;
  uint32_t sync_seq;  ///< Of the host's initialisation parameters last merged
  uint32_t client_seq;
  uint32_t first_sync_date;
  uint32_t last_sync_date;
  uint8_t first_sync_source;
  uint8_t last_sync_source;  ///< Who made the last change
  uint16_t payload_size;
  uint32_t payload_crc;
};
static_assert(sizeof(EepromHeader) == 28);

struct EepromPayload {
  tagAsiCVemla_WARNPARAM warn;
  tagAsiCVemla_ADASCAMPARAM adas_cam;
  tagAsiCVemla_WIDWDTMAP wid_map;
  BsdParams bsd;
  CVemla_tagAlgoParamExt ext;
  AlgoInterRecord algo_inter;
  CVemla_tagOverloadParm overload;
  AlgoCrcRecord algo_crc;
  TrackBlock track;
  BsdCameraCalibs bsd_camera;
  // What follows depends on the layout version.
  uint8_t reserved1[28];
  tagAsiCVemla_DuaHeightByte dua_high;
  uint8_t reserved2[184];
  CVemla_tagAlgoParamExt2 ext2;
  CVemla_8103ParamExt ext8103;
  CVemla_tagAlgoWranSpeedUp2 speed2;
  CVemla_tagWATERINJECEYIONParam water_regions;
  tagAsiCVemla_WATERINJECTIONCONF water_conf;
};
static_assert(sizeof(EepromPayload) == 1912);

struct Cvemla_EepromDataV3 {
  EepromMagic magic;
  EepromHeader header;
  EepromPayload payload;
};
static_assert(sizeof(Cvemla_EepromDataV3) == 1944);

enum class NotifyReason : uint8_t {
  kImageLoaded = 1,
  kInitParamsMerged = 2,
  kParamSet = 3,
  kFactoryValues = 4,
};

/// Tells the host that parameters changed. The water-injection records are left out: they are zero
/// and lie beyond the header's `payload_size` and `payload_crc`.
struct capi_tagSvcParamNotify {
  uint8_t tag;
  NotifyReason reason;
  uint8_t reserved[6];
  EepromHeader header;
  EepromPayload payload;
};
static_assert(sizeof(capi_tagSvcParamNotify) == 1948);

// ---- Version 1 ----------------------------------------------------------------------------------

struct CVemla_tagAlgoParamSets {
  uint16_t version;
  uint8_t uValid;
  uint8_t reserved[11];
  uint16_t uSize;
  tagAsiCVemla_WARNPARAM warn;
  tagAsiCVemla_ADASCAMPARAM adas_cam;
  tagAsiCVemla_WIDWDTMAP wid_map;
  tagAsiCVemla_BSDPARAM bsd[4];  ///< Rear, left rear, right rear, front
  CVemla_tagAlgoParamExt ext;
  AlgoInterRecord algo_inter;
  AlgoCrcRecord algo_crc;
};
static_assert(sizeof(CVemla_tagAlgoParamSets) == 640);

// ---- Version 2: two packages that supplement version 1 ------------------------------------------

inline constexpr uint8_t kPackageAlgo = 1;   ///< The data is a `CVemla_tagAlgoParamSetsV2`.
inline constexpr uint8_t kPackageTrack = 2;  ///< The data is the forward camera's settings file.

/// The head of a package; the data follows it.
struct CVemla_tagEepromDataPkg {
  EepromMagic uHead;
  uint8_t uType;
  uint8_t uValid;
  uint8_t uVersion;
  uint8_t reserved[13];
  uint32_t uCrc32;  ///< Over the data
  uint32_t uDataSize;
};
static_assert(sizeof(CVemla_tagEepromDataPkg) == 28);

struct CVemla_tagAlgoParamSetsV2 {
  uint16_t version;
  uint8_t uValid;
  uint8_t reserved[11];
  uint16_t uSize;
  uint32_t uCrc32;               ///< Over everything behind it
  tagAsiCVemla_BSDPARAM bsd[2];  ///< Left front, right front
  CVemla_tagOverloadParm overload;
};
static_assert(sizeof(CVemla_tagAlgoParamSetsV2) == 240);

}  // namespace zq::rpc
