// Objects and warning areas of the cameras that watch a region. All in working pixels.

#pragma once

#include <cstdint>

#include "adas/geometry.h"

namespace qm {

inline constexpr int kBlindSpotCameraSlots = 8;
inline constexpr int kAlarmAreaCorners = 6;
inline constexpr int kMaxImgCalibPoints = 3 * kAlarmAreaCorners;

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

/// The corners of a channel's regions, innermost first.
struct ImgCalibPt {
  int32_t nPtNum;
  _QM_FLOAT_POINT tPoint[kMaxImgCalibPoints];
};
static_assert(sizeof(ImgCalibPt) == 148);

/// Three nested warning areas. The first is the innermost and the most severe.
struct AlarmCtlArea {
  int32_t bThirdValid, bSecondValid, bFirstValid;
  _QM_FLOAT_POINT tThirdAlarmPoint[kAlarmAreaCorners];
  _QM_FLOAT_POINT tSecondAlarmPoint[kAlarmAreaCorners];
  _QM_FLOAT_POINT tFirstAlarmPoint[kAlarmAreaCorners];
};
static_assert(sizeof(AlarmCtlArea) == 156);

}  // namespace qm
