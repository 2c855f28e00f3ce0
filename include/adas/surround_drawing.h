/* Guide lines for the surround cameras' pictures, and drawing into YUV images.
 *
 * All run on the caller's thread. Only QmDrawCarLine uses the library's state, the surround
 * calibration in force: do not call it during a start, a calibration, or the first bird view
 * after a change of type. */
#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/geometry.h"

ADAS_BEGIN_C

typedef int32_t enYuvType;
enum {
  YUV_TYPE_UYVY = 0, /* packed 4:2:2 */
  YUV_TYPE_YUYV = 1,
  YUV_TYPE_NV12 = 2,       /* the second plane holds U, V pairs */
  YUV_TYPE_NV21 = 3,       /* the second plane holds V, U pairs */
  YUV_TYPE_PLANAR_420 = 4, /* the second plane holds all U, then all V */
  YUV_TYPE_PACKED_444 = 5,
  YUV_TYPE_PLANAR_444 = 6 /* the second plane holds all U, then all V */
};

/* 0 to 7: bits 2, 1 and 0 make Y, U and V 255 instead of 0. */
typedef int32_t enYuvColorIdx;
enum { YUV_COLOR_BLACK = 8, YUV_COLOR_GREY = 9, YUV_COLOR_WHITE = 10 };

/* A pixel's column and row. They are 16-bit, so that no pixel beyond column or row 32,767 can be
 * named, though an image may be up to 65,535 wide and high. */
typedef struct stPoint {
  int16_t x, y;
} stPoint;

/* An image of width w and height h. Its planes hold, in bytes:
 *   UYVY, YUYV:          plane0 2wh
 *   NV12, NV21:          plane0 wh, plane1 wh/2
 *   PLANAR_420:          plane0 wh, plane1 wh/2 (U, w/2 x h/2, then V)
 *   PACKED_444:          plane0 3wh
 *   PLANAR_444:          plane0 wh, plane1 2wh
 * The width is even in the 4:2:2 and 4:2:0 layouts, and the height in the 4:2:0 ones: an image of
 * another size is not drawn into, nor is one of another layout, a missing plane or a size of 0. */
typedef struct stYuvBuffInfo {
  enYuvType type;
  uint8_t* plane0;
  uint8_t* plane1; /* not null, even for a packed layout */
  uint16_t width;
  uint16_t height;
} stYuvBuffInfo;

typedef struct stDrawLineInfo {
  stPoint start;
  stPoint end;
  uint16_t thickness;
  uint16_t reserved;
  enYuvColorIdx color;
} stDrawLineInfo;
ADAS_ASSERT_SIZE(stDrawLineInfo, 16);

/** Sets one pixel. Nothing is written for an image that cannot be drawn into, an unknown colour,
 * or a point outside the image. Here `plane1` may be null for a packed layout. */
ADAS_API void yuv_setdata(uint8_t* plane0, uint8_t* plane1, enYuvType type, uint16_t width,
                          uint16_t height, stPoint point, enYuvColorIdx color);

/** The ends are first clamped into the image, and so is each pixel of a line's thickness. A
 * thickness of 0 is changed to 1. Nothing for a null argument. */
ADAS_API void yuv_drawline(const stYuvBuffInfo* image, stDrawLineInfo* line);

/** The vehicle, in mm. */
typedef struct _Config_Param {
  float fCarLen;
  float reserved0;
  float fWheelBase;
  float reserved1;
  float fLineLen;       /* driven by the middle of the rear axle */
  float fFrontOverhang; /* from the front axle to the vehicle's front */
} _Config_Param;
ADAS_ASSERT_SIZE(_Config_Param, 24);

enum { QM_GEAR_REVERSE = 2, QM_GEAR_DRIVE = 4, QM_ARC_POINTS = 72 };

/** Writes QM_ARC_POINTS (x, y) pairs, 576 bytes: `start`, turned counter-clockwise about `centre`
 * in equal steps up to one short of `angle_deg`. Nothing for a null `out`. */
ADAS_API void QmGetTexPosFromDrawOneLineTrig(_QM_FLOAT_POINT centre, _QM_FLOAT_POINT start,
                                             float angle_deg, float* out);

/** The path that the vehicle's point `start` (mm right of and ahead of its centre) will take, as
 * `count` (u, v) pairs, 8 x count bytes, in the picture of camera 0 (left), 1 (front), 2 (right)
 * or 3 (rear). Positive steering is to the left. Any other gear or camera, a count below 1 or a
 * null `out` writes nothing. */
ADAS_API void QmDrawCarLine(_Config_Param vehicle, float steering_deg, int gear, int camera,
                            _QM_FLOAT_POINT start, const void* unused_poses, int count, float* out,
                            float* unused_out);

/** Writes `length` bytes to a file: 0, or -1 for a null argument, a negative length or a file that
 * cannot be written. `path` ends in a terminator; the file is replaced whole, as by
 * QmSaveFile, with the limits on paths that "adas/layer_device.h" gives. */
ADAS_API int SaveImageData1(const char* path, const uint8_t* data, int length);

ADAS_END_C
