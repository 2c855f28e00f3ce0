#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/geometry.h"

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
