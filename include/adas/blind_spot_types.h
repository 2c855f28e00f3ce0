// What goes into and comes out of the single-camera blind-spot tracker. Image positions are in
// working pixels (640 x 360) unless stated. C++ only.

#pragma once

#include <cstdint>

#include "adas/geometry.h"
#include "adas/ocam_params.h"

namespace qm::trackers {

/// The cameras that the tracker tells apart.
enum BsdCameraId : int32_t {
  kLeftRearCamera = 0,
  kFrontFisheyeCamera = 1,
  kRightFisheyeCamera = 2,
  kLeftFrontCamera = 3,
  kLeftFisheyeCamera = 6,
};

/// How the segmentation maps lie over the camera frame: cell = (frame pixel - offset) * scale / 4.
struct _BSDConfig {
  int32_t nSegWidth;
  int32_t nSegHeight;
  int32_t nOffsetX;  ///< camera-frame pixels
  int32_t nOffsetY;
  float fScaleX;
  float fScaleY;
  int32_t nReserved = 0;
};
static_assert(sizeof(_BSDConfig) == 7 * sizeof(int32_t));

/// A 160 x 80 map of the whole frame.
inline constexpr _BSDConfig kWholeFrameBsdConfig = {160, 80, 0, 0, 0.5f, 4.0f / 9.0f};

inline constexpr int kWarningZones = 3;

/// Convex warning quadrilaterals, the most urgent first.
struct _QmBsdRegion {
  _QM_FLOAT_POINT tZone[kWarningZones][4];
};

/// A camera's lens and its place in the vehicle's ground frame, whose z axis points up. Metres.
struct _QmCamExtIntrinPara {
  _OcamParams stOcam;
  float R[3 * 3];     ///< camera to world, row-major
  float T[3];         ///< position of the camera
  float Rinv[3 * 3];  ///< world to camera; derived by the tracker, like Tinv
  float Tinv[3];
};
static_assert(sizeof(_QmCamExtIntrinPara) == 288);

inline constexpr int kMaxOutputObjects = 32;

struct _QmMulCamObjInfo {
  int32_t nId;
  int32_t nClass;
  int32_t bMainObj;    ///< the object that a warning would be about
  int32_t bFreeSpace;  ///< no curb or obstacle parts it from the vehicle
  int32_t reserved[9];
  int32_t x, y;  ///< top left of the box
  int32_t nFootX, nFootY;
  int16_t nWidth, nHeight;
};
static_assert(sizeof(_QmMulCamObjInfo) == 18 * sizeof(int32_t));

/// Curbs as chains of points from the bottom of the image up, the longest chain first.
struct __QM_NPU_CURB_POINT_INFO {
  static constexpr int kChains = 4;
  static constexpr int kPoints = 600;

  uint16_t x[kChains][kPoints];
  uint16_t y[kChains][kPoints];
  uint16_t num[8];  ///< points in each chain; 0 beyond kChains
};
static_assert(sizeof(__QM_NPU_CURB_POINT_INFO) == 9616);

}  // namespace qm::trackers
