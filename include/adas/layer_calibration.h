/* Records of the algorithm layer's calibration and region entries. Image positions are pixels of
 * the 1280 x 720 camera image. */
#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/geometry.h"

typedef _QM_POINT _CalibrationPoint;

/** How a camera is installed. Lengths in mm. */
typedef struct _CameraCalibration {
  int32_t fCarLen;
  int32_t fCarWidth;
  int32_t fRefCenter;   /**< From the camera to the centre line; positive: camera on the left. */
  int32_t fRefTop;      /**< From the camera to the vehicle's front. */
  int32_t fDisLen2Tyre; /**< From the camera to the front tyres. */
  int32_t fCameraHeight;
  float fCameraFocus;
  float fCameraDx; /**< Pixel size. */
  float fPitch;    /**< This and the next: not read; blind-spot calibration clears them. */
  float fYaw;
} _CameraCalibration;
ADAS_ASSERT_SIZE(_CameraCalibration, 40);

/* The installations that the forward functions work with: the forward camera's calibrations
 * refuse any other, and the service refuses them at every door (the installation request, the
 * EEPROM image, the host's copy and a restore). A vehicle 1 to 3 m wide and 1 to 60 m long (road
 * trains run to some 54 m; a length without bound would bend the predicted path out of sight); its
 * camera 0.5 to 3 m above the road, within its width (`fRefCenter` at most half the width either
 * way), at most its length behind its front, and the front tyres at most its length from the
 * camera. A lens of 0.1 to 100 mm whose focal length is 370 to 4,900 pixels of the 1280 x 720 image
 * (a view 15 to 120 degrees wide). Lengths in mm. */
enum {
  QM_CAR_WIDTH_MIN_MM = 1000,
  QM_CAR_WIDTH_MAX_MM = 3000,
  QM_CAR_LENGTH_MIN_MM = 1000,
  QM_CAR_LENGTH_MAX_MM = 60000,
  QM_CAMERA_HEIGHT_MIN_MM = 500,
  QM_CAMERA_HEIGHT_MAX_MM = 3000,
  QM_LENS_FOCUS_MIN_UM = 100,
  QM_LENS_FOCUS_MAX_UM = 100000,
  QM_FOCAL_LENGTH_MIN_PX = 370,
  QM_FOCAL_LENGTH_MAX_PX = 4900
};

/* Whether the forward calibrations take a lens of this focus and pixel pitch, both in micrometres;
 * their ratio is the focal length in pixels. 0 for NaN. */
static inline int QmIsForwardLens(double focus_um, double pixel_um) {
  const double focal_px = focus_um / pixel_um;
  return focus_um >= QM_LENS_FOCUS_MIN_UM && focus_um <= QM_LENS_FOCUS_MAX_UM && pixel_um > 0 &&
         focal_px >= QM_FOCAL_LENGTH_MIN_PX && focal_px <= QM_FOCAL_LENGTH_MAX_PX;
}

/* Whether a focal length, pixels of the 1280 x 720 image, is one of a forward lens. 0 for NaN. */
static inline int QmIsForwardFocalLength(double focal_px) {
  return focal_px >= QM_FOCAL_LENGTH_MIN_PX && focal_px <= QM_FOCAL_LENGTH_MAX_PX;
}

/* Where the forward camera's calibration takes the vanishing point: in the half-size image it
 * works in, 161 to 479 across and 6 to 349 down; nearer the border the road ahead is out of the
 * picture. */
enum {
  QM_VANISHING_COLUMN_MIN = 161,
  QM_VANISHING_COLUMN_MAX = 479,
  QM_VANISHING_ROW_MIN = 6,
  QM_VANISHING_ROW_MAX = 349
};

/* Whether a calibration takes a vanishing point at this column or row, pixels of the 1280 x 720
 * image, which it halves to its own: 322 to 959 across, 12 to 699 down. */
static inline int QmIsForwardVanishingColumn(int x) {
  return x / 2 >= QM_VANISHING_COLUMN_MIN && x / 2 <= QM_VANISHING_COLUMN_MAX;
}
static inline int QmIsForwardVanishingRow(int y) {
  return y / 2 >= QM_VANISHING_ROW_MIN && y / 2 <= QM_VANISHING_ROW_MAX;
}

/* Whether the forward functions work with a vehicle of this length and width, mm, whose camera
 * stands this high above the road, mm. 0 when any is NaN. */
static inline int QmIsForwardVehicleSize(double length_mm, double width_mm, double height_mm) {
  return width_mm >= QM_CAR_WIDTH_MIN_MM && width_mm <= QM_CAR_WIDTH_MAX_MM &&
         length_mm >= QM_CAR_LENGTH_MIN_MM && length_mm <= QM_CAR_LENGTH_MAX_MM &&
         height_mm >= QM_CAMERA_HEIGHT_MIN_MM && height_mm <= QM_CAMERA_HEIGHT_MAX_MM;
}

/* The same, with the camera this far from the vehicle's left and right sides, behind its front,
 * and from the front tyres (negative: the tyres lie behind the camera); mm. 0 when any is NaN. */
static inline int QmIsForwardVehicle(double length_mm, double width_mm, double left_mm,
                                     double right_mm, double front_mm, double tyre_mm,
                                     double height_mm) {
  return QmIsForwardVehicleSize(length_mm, width_mm, height_mm) && left_mm >= 0 &&
         left_mm <= width_mm && right_mm >= 0 && right_mm <= width_mm && front_mm >= 0 &&
         front_mm <= length_mm && tyre_mm >= -length_mm && tyre_mm <= length_mm;
}

/* The same for an installation record, whose camera lies half the width (whole millimetres) less
 * and plus `fRefCenter` from the left and the right side, as the calibrations take it. The lens is
 * not judged here. */
static inline int QmIsForwardInstallation(const _CameraCalibration* installation) {
  double half_width_mm;
  if (installation == 0) return 0;
  half_width_mm = (double)(installation->fCarWidth / 2);
  return QmIsForwardVehicle(installation->fCarLen, installation->fCarWidth,
                            half_width_mm - installation->fRefCenter,
                            half_width_mm + installation->fRefCenter, installation->fRefTop,
                            installation->fDisLen2Tyre, installation->fCameraHeight);
}

/** Three warning areas of six points each, the most severe first. A quadrilateral repeats its
 * fourth point. A passenger door uses the first four points of the first area. */
typedef struct _BsdWarnRegion {
  _CalibrationPoint tFirstRegionPoint[6];
  _CalibrationPoint tSecondRegionPoint[6];
  _CalibrationPoint tThirdRegionPoint[6];
} _BsdWarnRegion;
ADAS_ASSERT_SIZE(_BsdWarnRegion, 144);

/** The outer edges of three bands beside the vehicle, and their length. Unit of the camera height.
 */
typedef struct _BsdWarnDistance {
  float fFirstRegionDistance;
  float fSecondRegionDistance;
  float fThirdRegionDistance;
  float fRegionLength;
} _BsdWarnDistance;
ADAS_ASSERT_SIZE(_BsdWarnDistance, 16);

typedef struct _OverBoardWarnRegion {
  _CalibrationPoint tPoint[4];
} _OverBoardWarnRegion;
ADAS_ASSERT_SIZE(_OverBoardWarnRegion, 32);

typedef struct _LinePoint {
  _CalibrationPoint ptBegin;
  _CalibrationPoint ptEnd;
} _LinePoint;
ADAS_ASSERT_SIZE(_LinePoint, 16);

/* ---- Surround view ---- */

/** The vehicle and the targets on the floor around it. Lengths in mm. */
typedef struct _QmFisheyeCameraCalibration {
  float fCarLen;
  float fCarWidth;
  float fFrontDistance; /**< This and the next three: from the vehicle to that side's targets. */
  float fRearDistance;
  float fLeftDistance;
  float fRightDistance;
  float fCornerToCenterDistance; /**< From a corner target to its side's centre pattern. */
  float fVisionField;            /**< Ground width that the bird view shows. */
  float fCornerChessBoardWidth;  /**< Across the vehicle. */
  float fCornerChessBoardLength; /**< Along the vehicle. */
  float fCenterChessBoardWidth;  /**< One square. */
  int32_t centerBlackRows;
  int32_t centerBlackCols;
  float fFusionAngle; /**< Seam angle, degrees. */
} _QmFisheyeCameraCalibration;
ADAS_ASSERT_SIZE(_QmFisheyeCameraCalibration, 56);

/** Eight target corners for each of the four cameras. */
typedef struct _QmCalibrationCorners {
  _QM_FLOAT_POINT tPoint[4][8];
} _QmCalibrationCorners;
ADAS_ASSERT_SIZE(_QmCalibrationCorners, 256);

/** Where to look for the two corner targets of each camera. */
typedef struct _QmCalibrationSearchRects {
  _QM_RECT tRect[4][2];
} _QmCalibrationSearchRects;
ADAS_ASSERT_SIZE(_QmCalibrationSearchRects, 128);

typedef struct _QmCalibrationErrorInfo {
  /** Per camera. In automatic mode not a number for a camera whose solved pose stands off the
   * vehicle, as from a frame turned upside down. */
  float fDeviation[4];
  /** Automatic mode, per camera: left target, right target, centre pattern. 0 means found; -1 not
   * found, found with a corner that shows no checker (as where an object lies over it; then each
   * camera that sees the target and found its centre pattern reports it), or found with corners
   * that do not fit the camera's pose (see `fDeviation`). A camera that did not find its centre
   * pattern searched none of its targets: their results stay 0. */
  int32_t nSearchResult[4][3];
} _QmCalibrationErrorInfo;
ADAS_ASSERT_SIZE(_QmCalibrationErrorInfo, 64);

/** Four predicted wheel paths in the bird view. Unused points are 0. */
typedef struct _QmAuxiliaryLines {
  _CalibrationPoint tPoint[4][180];
} _QmAuxiliaryLines;
ADAS_ASSERT_SIZE(_QmAuxiliaryLines, 5760);
