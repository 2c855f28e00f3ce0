// The record in which a channel's stages hand one frame on: detection, then tracking, then the
// event decision, all on the channel's worker thread.

#pragma once

#include <cstdint>

#include "adas/layer_types.h"
#include "src/common/blind_spot_records.h"
#include "src/common/forward_records.h"
#include "src/common/road_info.h"
#include "src/common/vehicle_signals.h"
#include "src/common/warn_config.h"

namespace qm {

inline constexpr int kMaxDetections = 80;
inline constexpr int kMaxListObjects = 255;
inline constexpr int kSegDataBytes = 6 * kSegPlaneBytes;

/// One detection, its box in working pixels. The driver and cabin channels use fixed slots whose
/// fWeight is a measurement.
struct _QM_ALGINPUTOBJECT {
  int16_t nReserved;  // the blind-spot tracker's track type
  int16_t nClass;
  float fTop, fLeft, fRight, fBottom;
  float fWeight;
  int32_t nSkip;  // 1: takes no part in forward tracking; the blind-spot tracker's match word
  int32_t reserved28[2];
  uint8_t nCameraPos;
  uint8_t reserved37[3];
  uint32_t nLastWord;
};
static_assert(sizeof(_QM_ALGINPUTOBJECT) == 44);

/// A frame's detections, as the detector writes them and the trackers read them.
struct _QM_PARAS {
  uint32_t nFrameIndex;  // low half of the host's frame count
  int64_t llTimeStamp;   // ms
  int32_t nObjectNum;
  _QM_ALGINPUTOBJECT mDetectArrObj[kMaxDetections];
  const uint8_t* pGrayImage;  // the working image, or null
};

struct TsrEntry {
  int16_t nClass;
  int16_t nScore;  // hundredths
  int32_t reserved[6];
};

struct TsrBlock {
  uint32_t nFrameIndex;
  int32_t nCount;
  TsrEntry tEntry[kMaxDetections];
};

/// Everything that is known of one frame. The worker clears it before each.
struct out_info {
  // Tracking
  int32_t nObjectNum;
  _AD_OBJECT_DETECT tObject[kMaxListObjects];
  int32_t nBlindObjNum;
  _QmBlindRegionObj tBlindObj[kMaxListObjects];
  __QM_ROAD_INFO tRoadInfo;
  int32_t nLanePosition;  // 1 in the leftmost lane, 2 in the rightmost, else 0
  int32_t nLaneCount;
  int32_t nPassOnNum, nPassOffNum;

  // The worker
  int32_t bValid;  // 1 when the stages run on this frame
  float fSpeed;    // km/h

  // Detection
  _QM_PARAS tOutInfo;
  TsrBlock tTsr;
  int32_t nFaceLandMarkNum;
  _QM_POINT stFaceLandMarks[QM_FACE_LANDMARKS];  // camera pixels
  int32_t nCameraShield;
  float fMaxEyeOpen;
  uint32_t nDsmFlags;
  float fHeadPitch, fHeadYaw;

  // The event decision
  _QM_CAN_INFO_512 tCanInfo;
  AlarmCtlArea tAlarmArea;
  _QM_WARN_PARA_INI tWarnConf;
  _WARN_EVENT_INFO_ tWarnEvent;
  _QmWarnInfo_ tWarnOutput;
  uint32_t nCargoStatus;
};

/// A channel's detect-data area. Too large for a stack.
struct DetectData : out_info {
  /// Segmentation planes, one after another. They outlast the frame: nothing clears them.
  uint8_t SegData[kSegDataBytes];
};

/// The header with which a frame enters the event stage or the debug stream.
struct _DataFrameInfo {
  int32_t nChannelKind;  // 0 forward, 1 blind spot, 2 driver, others
  uint32_t nFrameIndex;
  uint64_t llTimeStamp;
  uint64_t llUserValue;
  uint32_t nUserValue;
  int32_t nWidth, nHeight;
  DetectData* pDetectData;
  uint32_t nEventType;
};

}  // namespace qm
