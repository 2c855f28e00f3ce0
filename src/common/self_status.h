// What forward tracking knows of the own vehicle. The lane code reads it too, on the same thread.
#pragma once

#include <cstdint>

#include "src/common/forward_state.h"
#include "src/common/road_info.h"
#include "src/numeric/kalman.h"

namespace qm {

/// Image positions are in pixels of the 640 x 360 working image.
struct SelfStatus {
  static constexpr int kHistoryLength = 15;
  static constexpr int kVpRingSize = 256;

  char szExtMsg[2048];  ///< The frame's diagnostic text.
  int32_t nWorkMode;
  int32_t bImuEffective;  ///< 1 once a yaw rate has been seen.
  int32_t nVpSampleNum;   ///< Samples in the learned vanishing point.
  int32_t bMainTargetExist;

  // The last frames in which the yaw rate exceeded 0.05, exceeded 2 and reached 5 degrees a second.
  uint32_t nYawFrame005;
  uint32_t nYawFrame2;
  uint32_t nYawFrame5;
  float
      fSinceYaw2S;  ///< The channel's time since the yaw rate last exceeded 2 degrees a second, s.
  float fSinceYaw5S;  ///< The same for 5 degrees a second.
  uint32_t nLastFrameIndex;
  uint32_t nLaneFrame;   ///< The last frame with a line of the own lane.
  int32_t nStandFrames;  ///< Consecutive frames at a standstill.

  float fYawRateFilt;
  float fYawBias;   ///< The yaw rate averaged while standing.
  float fNearDist;  ///< From the vehicle's front to the ground at the image's bottom row, m.
  float fTimeComp;  ///< Latency that output distances are advanced by, s.

  float fVpX;  ///< The learned vanishing point.
  float fVpY;
  float fVpRow;  ///< The vanishing row used in this frame; -1 for none.
  float fVpRowHist[kHistoryLength];

  float fLeftLineDist;  ///< To the own lane's lines, m; -10 when the line is missing.
  float fLeftLineHist[kHistoryLength];
  float fRightLineDist;
  float fRightLineHist[kHistoryLength];

  int32_t nVpRingNum;  ///< Vanishing points collected while standing.
  float fVpRingY[kVpRingSize];
  float fVpRingX[kVpRingSize];
  int32_t nVpSumNum;  ///< Vanishing points summed while moving.
  double dVpSumY;
  double dVpSumX;

  __QM_ROAD_INFO stRoad;      ///< This frame's lanes.
  QmKalman2DState stSpeedKf;  ///< m/s
  QmKalman2DState stVpKfX;
  QmKalman2DState stVpKfY;
  float fVpAvgX;  ///< A slowly averaged vanishing point.
  float fVpAvgY;
  float fVpUsedX;  ///< The vanishing point that tracking uses in this frame.
  float fVpUsedY;
};

/// Under the forward state's lock only (src/common/forward_state.h).
[[nodiscard]] SelfStatus* get_self_status() ADAS_REQUIRES(g_forward_state_mutex);

}  // namespace qm
