#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/geometry.h"
#include "adas/layer_calibration.h"

/* The geometry of the vehicle and its forward camera. The settings file and the EEPROM's
 * calibration block are these 208 bytes. Lengths are in millimetres. "Source" pixels are those
 * of the 1280 x 720 frame, "working" pixels those of its 640 x 360 half. */
typedef struct _QM_SETTINGS {
  int32_t nSrcWidth, nSrcHeight;
  int32_t nImgWidth, nImgHeight;
  int32_t nDownScaleX, nDownScaleY;
  int32_t nCheckType;   /* last calibration: 0 none, 1 from installation values, 2 automatic */
  int32_t nDisLen2Tyre; /* camera to the front tyres */
  int32_t nCalibTag;
  uint8_t reserved36[16];
  _QM_POINT ptVanishing; /* working pixels */
  int32_t m_nCarLen;
  int32_t m_nCarWidth;
  int32_t m_nFront;     /* camera to the vehicle's front */
  int32_t m_nCarLeft;   /* camera to its left side */
  int32_t m_nCarRight;  /* camera to its right side */
  int32_t nCarLeftCol;  /* working column of the left side at the reference row */
  int32_t nCarRightCol; /* the same on the right */
  float fFront;
  float fCameraHeight;
  float fPitchDeg, fYawDeg;
  float pfCameParam[9]; /* camera matrix, row-major, source pixels */
  float fHorizonRow;    /* source pixels */
  float fFx, fFy;
  float fGroundPerColumn; /* ground covered by one working column at the reference row */
  float fGroundPerRow;    /* and by one working row below it */
  int32_t nReferencePointFlag;
  float fXOffset; /* metres from the vehicle's centre line to the camera */
  uint8_t reserved168[4];
  int32_t nFocusUm;
  uint8_t reserved176[8];
  uint32_t reserved184; /* stored files hold a stale address here */
  uint8_t reserved188[20];
} _QM_SETTINGS;
ADAS_ASSERT_SIZE(_QM_SETTINGS, 208);

/* The forward functions start only with settings that a camera can have; the same rule judges the
 * settings block of the EEPROM image before it becomes the settings file. */

/* Both frame sizes above 0. */
static inline int QmHasForwardImageSizes(const _QM_SETTINGS* s) {
  return s->nSrcWidth > 0 && s->nSrcHeight > 0 && s->nImgWidth > 0 && s->nImgHeight > 0;
}

/* A vanishing point right of the first column and not above the first row, and not beyond 1280 x
 * 720: further out no road can be seen ahead, and the lane geometry's sums of rows and columns
 * stay far from overflowing. */
static inline int QmHasForwardVanishingPoint(const _QM_SETTINGS* s) {
  return s->ptVanishing.x > 0 && s->ptVanishing.x <= 1280 && s->ptVanishing.y >= 0 &&
         s->ptVanishing.y <= 720;
}

/* A camera matrix whose focal lengths across and down are those of a forward lens. */
static inline int QmHasForwardCameraMatrix(const _QM_SETTINGS* s) {
  return QmIsForwardFocalLength(s->pfCameParam[0]) && QmIsForwardFocalLength(s->pfCameParam[4]);
}

/* Whether the forward functions can start with the settings: 0 for null, or for sizes, a vanishing
 * point, focal lengths or a vehicle (its length, width and camera height, as
 * `QmIsForwardVehicleSize` takes them) that no forward camera has. */
static inline int QmIsForwardSettings(const _QM_SETTINGS* s) {
  return s != 0 && QmHasForwardImageSizes(s) && QmHasForwardVanishingPoint(s) &&
         QmHasForwardCameraMatrix(s) &&
         QmIsForwardVehicleSize(s->m_nCarLen, s->m_nCarWidth, s->fCameraHeight);
}
