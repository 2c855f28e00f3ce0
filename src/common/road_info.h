// What the lane detector reads and what it hands out.

#pragma once

#include <cstddef>
#include <cstdint>

#include "adas/detections.h"
#include "adas/geometry.h"

namespace qm {

/// The forward network's segmentation planes: one byte a pixel, row-major.
inline constexpr int kSegPlaneWidth = 256;
inline constexpr int kSegPlaneHeight = 128;
inline constexpr int kSegPlaneBytes = kSegPlaneWidth * kSegPlaneHeight;

enum LaneSlot { kOuterLeft = 0, kMainLeft = 1, kMainRight = 2, kOuterRight = 3, kLaneSlots = 4 };

inline constexpr int kMaxLanePoints = 128;
inline constexpr int32_t kLineAbsent = -1;
inline constexpr int32_t kLineTypeCurb = 25;
inline constexpr float kNoLineDistance = -1.0f;
inline constexpr float kNoLineClearance = -10.0f;

/// One lane line: x(y) = fC0 + fC1 y + fC2 y^2 + fC3 y^3 in metres, x to the right of the
/// vehicle's centre line, y ahead of the camera. Of an absent line only nLineId and fScore hold.
struct RoadLine {
  int32_t nLineId;  // its slot, or kLineAbsent
  float fReserved1;
  float fC0, fC1, fC2, fC3;
  float fScore;  // 0 to 1
  int32_t nCurb;
  _QM_POINT ptFarImg, ptNearImg;  // working pixels
  int32_t nReserved12[5];
  int32_t nLineType;
  float fLineWidth;  // m
  float fFarDist;    // m, at most 255
  float fAge;        // updates, at most 16
  int32_t nMinX;     // ground extent, mm
  int32_t nFirstPointDist;
  int32_t nMaxX;
  int32_t nMaxY;
  int32_t nReserved25[7];
};
static_assert(sizeof(RoadLine) == 128);

/// The camera's pose as the arc fit found it.
struct RoadRotation {
  float fRotation[9];
  float fTranslation[3];
  float fSecondRotation[9];
  float fCameraHeight;  // m
  float fMethod;
};

/// The road of one forward frame. Distances are in metres, taken at the front tyres.
struct __QM_ROAD_INFO {
  RoadLine line[kLaneSlots];
  int32_t nReserved512;
  float fLaneWidth;  // 0 without both main lines
  float fLeftPerpDist;
  float fLeftDist;  // from the vehicle's centre line, or kNoLineDistance
  float fRightPerpDist;
  float fRightDist;
  int32_t nReserved536;
  float fLaneVelo;       // sideways, m/s
  float fLeftClearance;  // from the vehicle's side, or kNoLineClearance
  float fRightClearance;
  RoadRotation rotation;
  uint8_t reserved644[380];
  int16_t nPointX[kLaneSlots][kMaxLanePoints];  // working pixels
  int16_t nPointY[kLaneSlots][kMaxLanePoints];
  uint16_t nPointCount[kLaneSlots];
  uint8_t reserved3080[1016];
};
static_assert(sizeof(__QM_ROAD_INFO) == 4096);
static_assert(offsetof(__QM_ROAD_INFO, fLeftClearance) == 544);
static_assert(offsetof(__QM_ROAD_INFO, nPointX) == 1024);

}  // namespace qm
