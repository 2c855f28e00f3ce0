// The record in which a channel's stages hand one frame on: detection, then tracking, then the
// event decision, all on the channel's worker thread.

#pragma once

#include <cstdint>

#include "adas/detections.h"
#include "adas/layer_types.h"
#include "src/common/blind_spot_records.h"
#include "src/common/forward_records.h"
#include "src/common/road_info.h"
#include "src/common/vehicle_signals.h"
#include "src/common/warn_config.h"

namespace qm {

inline constexpr int kMaxListObjects = 255;
inline constexpr int kSegDataBytes = 6 * kSegPlaneBytes;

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

}  // namespace qm
