// What the stages make of one frame: tracked objects, warning areas and the road. Working pixels
// are those of a 640 x 360 image. C++ only.

#pragma once

#include <cstddef>
#include <cstdint>

#include "adas/geometry.h"

namespace qm {

struct DetectData;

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

// ---- Objects ----

/// A tracked object. Channels other than the forward one fill only class, id, box and score.
struct _AD_OBJECT_DETECT {
  int16_t nType;   // 0 person-like, 1 vehicle, 4 crosswalk mark, 7 traffic sign
  int16_t nClass;  // the detector's class; a sign's code; 5 for a crosswalk mark
  int32_t nId;
  int16_t nTop, nLeft, nRight, nBottom;  // working pixels
  float fScore;
  float fDistance;      // ahead, m
  float fRelSpeed;      // m/s, negative when closing
  float fTtc;           // s, at most 20
  int16_t nSide;        // 0 main target, -1 and 1 left and right reference, -255 any other
  int16_t nAngle;       // bearing, degrees
  float fLateral;       // right of the vehicle's centre line, m
  float fLateralSpeed;  // m/s
  int32_t nMotionState;
  float fRelAccel;
  int32_t nState;  // 4 detected in this frame, 3 carried on
  int32_t nLaneInfo;
  int32_t bMainTarget;
  float fWidth, fHeight;  // m
  int32_t nExtState;
  int32_t nHistNum;
  int8_t nTtcStatus;
  int8_t reserved81;
  int16_t nFrontStart;
  int8_t reserved84;
  int8_t bUnstable;
  int8_t reserved86[2];
  float fLength;  // m
};
static_assert(sizeof(_AD_OBJECT_DETECT) == 92);

// ---- Cameras that watch a region, in working pixels ----

inline constexpr int kBlindSpotCameraSlots = 8;
inline constexpr int kAlarmAreaCorners = 6;

/// An object's box in one camera. (nCenterX, nBottomY) is where it touches the ground.
struct _QmBlindRefBlock {
  int32_t x, y;
  int32_t nCenterX, nBottomY;
  int16_t nWidth, nHeight;
};

struct _QmBlindRegionObj {
  int32_t nId;
  int32_t nClass;
  int32_t bSelected;  // the object that the frame's event is about
  int32_t bInFreeSpace;
  float fValues[4];  // door cameras: the counts of people who got on and off
  int32_t nExtra;
  float fRegionLevel;  // 1 (innermost area) to 3; 0 outside
  uint8_t reserved40[12];
  _QmBlindRefBlock tRef[kBlindSpotCameraSlots];
};
static_assert(sizeof(_QmBlindRegionObj) == 212);

/// Three nested warning areas. The first is the innermost and the most severe.
struct AlarmCtlArea {
  int32_t bThirdValid, bSecondValid, bFirstValid;
  _QM_FLOAT_POINT tThirdAlarmPoint[kAlarmAreaCorners];
  _QM_FLOAT_POINT tSecondAlarmPoint[kAlarmAreaCorners];
  _QM_FLOAT_POINT tFirstAlarmPoint[kAlarmAreaCorners];
};
static_assert(sizeof(AlarmCtlArea) == 156);

// ---- The road ----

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
  float fLineAge;    // updates, at most 16
  int32_t nMinX;     // ground extent, mm
  int32_t nNearDist;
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
  float fLaneVelocity;   // m/s to the right; 0 below 0.05 m/s and when not measured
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
