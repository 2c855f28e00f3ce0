// The records of the debug stream that an external replay tool reads. Little-endian, with the same
// layout on every target. Coordinates are camera pixels unless stated. C++ only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adas/frame_records.h"
#include "adas/layer_types.h"

namespace qm::pipeline {

struct Net_Send_to_QmPlayer_Content_Info_1k_ {
  uint8_t magic[4];
  uint8_t version[8];
  uint32_t nFrameIndex[2];
  uint8_t bHasPicture;
  uint8_t bHasContent;
  uint8_t reserved22[2];
  uint64_t llTimeStamp;
  uint32_t reserved32;
  int32_t nWorkMode;
  uint32_t nUserValue;
  uint8_t nChannelKind;  // 0 forward, 1 blind spot, 2 driver, 3 other.
  uint8_t reserved45[3];
  uint8_t nDataChannels;
  uint8_t reserved49[103];
  uint8_t bForward, bOther, bBlindSpot, bDriver;
  uint8_t reserved156[100];
  uint8_t bPresent[768];  // By the replay tool's number of a record.
};
static_assert(sizeof(Net_Send_to_QmPlayer_Content_Info_1k_) == 1024);
static_assert(offsetof(Net_Send_to_QmPlayer_Content_Info_1k_, bForward) == 152);

struct StreamSize {
  uint16_t width, height;
};

struct Buf_Info_64_ {
  uint8_t reserved0[2];
  uint8_t bValid;
  uint8_t reserved3;
  StreamSize source;
  StreamSize crop;
  uint16_t nCropX, nCropY;
  StreamSize input;  // Of the network.
  StreamSize map;    // Of its segmentation.
  uint16_t nValue[2];
  uint8_t reserved28[36];
};
static_assert(sizeof(Buf_Info_64_) == 64);

/// A count and as many slots as fit into `kBytes`.
template <typename Slot, size_t kBytes>
struct StreamList {
  static constexpr int kCapacity = (kBytes - 8) / sizeof(Slot);
  int32_t reserved0;
  int32_t nCount;
  Slot tSlot[kCapacity];
  uint8_t padding[(kBytes - 8) % sizeof(Slot)];
};

struct StreamBox {
  int16_t nTop, nLeft, nRight, nBottom;
};

struct DetectSlot {
  int16_t nType, nClass;
  uint32_t nLastWord;
  StreamBox box;
  float fScore;
  uint8_t reserved20[148];
  float fTop, fLeft, fRight, fBottom;
  uint8_t reserved184[72];
};
static_assert(sizeof(DetectSlot) == 256 && offsetof(DetectSlot, fTop) == 168);

struct TrackSlot {
  _AD_OBJECT_DETECT object;  // Without the fields behind `reserved84`.
  uint8_t reserved92[164];
};
static_assert(sizeof(TrackSlot) == 256);

using Detect_Info_30k_ = StreamList<DetectSlot, 30 * 1024>;
using Track_Info_20k_ = StreamList<TrackSlot, 20 * 1024>;
using BlindRegionObj_Info_20k_ = StreamList<_QmBlindRegionObj, 20 * 1024>;
static_assert(sizeof(Detect_Info_30k_) == 30 * 1024 && sizeof(Track_Info_20k_) == 20 * 1024 &&
              sizeof(BlindRegionObj_Info_20k_) == 20 * 1024);

struct Tsr_Info_1k {
  static constexpr int kCapacity = 10;
  struct Sign {
    StreamBox box;
    int16_t nCode;
    uint8_t nConfidence;  // Per cent.
    uint8_t reserved11[17];
  };

  int32_t nCount;
  int32_t nCode[kCapacity];
  int32_t nSignCount;
  Sign tSign[kCapacity];
  uint8_t reserved328[172];
  int32_t nEndMark;
  uint8_t reserved504[520];
};
static_assert(sizeof(Tsr_Info_1k) == 1024 && offsetof(Tsr_Info_1k, nEndMark) == 500);

struct _QmArmFaceLandMarksInfo {
  int32_t nCount;
  _QM_POINT tPoint[QM_FACE_LANDMARKS];
};
static_assert(sizeof(_QmArmFaceLandMarksInfo) == 548);

/// Pieces of a `__QM_ROAD_INFO`, as they are.
struct __ARM_SECOND_ROAD_INFO_4k {
  struct Line {
    uint32_t leading_words[21];
    uint32_t reserved[11];
  };

  Line line[kLaneSlots];
  uint32_t distance_words[10];
  uint8_t reserved552[472];
  uint8_t rotation[100];
  uint8_t points[2560];
  uint8_t reserved3684[412];
};
static_assert(sizeof(__ARM_SECOND_ROAD_INFO_4k) == 4096);

/// A stretch of set cells in one row of a segmentation plane.
struct QmArmEncodePoint {
  uint16_t nColumn, nRow, nLength;
};
static_assert(sizeof(QmArmEncodePoint) == 6);

struct Seg_Summary_Info_1k5 {
  static constexpr int kCapacity = 32;
  struct Plane {
    uint16_t nRunCount;
    char szName[32];
    uint8_t nClassCode;
    uint8_t reserved35[5];
  };

  uint8_t reserved0[6];
  StreamSize map;
  uint16_t nPlaneCount;
  Plane tPlane[kCapacity];
  uint32_t nRunBytes;
  uint8_t reserved1296[240];
};
static_assert(sizeof(Seg_Summary_Info_1k5) == 1536);
static_assert(offsetof(Seg_Summary_Info_1k5, nRunBytes) == 1292);

inline constexpr int kMaxFreeSpaceRegions = 64;

struct QmFreeSpaceReg_ {
  struct {
    _QM_RECT rect;
    int32_t nKind;
  } tRegion[kMaxFreeSpaceRegions];
  int32_t nCount;
};
static_assert(offsetof(QmFreeSpaceReg_, nCount) == 1280);

struct FreeSpaceRegionInfo_2k {
  struct {
    _QM_RECT rect;
    uint8_t nKind;
    uint8_t reserved17[7];
  } tRegion[kMaxFreeSpaceRegions];
  int32_t nCount;
  uint8_t reserved1540[508];
};
static_assert(sizeof(FreeSpaceRegionInfo_2k) == 2048);

/// Working pixels.
struct AlarmCtlArea_128 {
  int32_t bSecondValid, bFirstValid, bThirdValid;
  _QM_FLOAT_POINT tSecond[4], tFirst[4], tThird[4];
  uint8_t reserved108[20];
};
static_assert(sizeof(AlarmCtlArea_128) == 128);

}  // namespace qm::pipeline
