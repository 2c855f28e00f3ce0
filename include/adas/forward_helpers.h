/* Helpers of the forward tracking for a host: statistics of short series, a constrained fit, box
 * and region tests, the own vehicle's trajectory and a few settings. The library's own code does
 * not call these.
 *
 * Arrays are the caller's and hold as many elements as the count or the last index says; that
 * cannot be checked. What each entry refuses, a null pointer or a count or index that cannot be
 * one, it says; a refused call writes nothing.
 *
 * Threads (alike in "adas/forward_helpers.h", "adas/lane_geometry.h" and "adas/camera_learning.h").
 * An entry that reads or changes the state of the lane detector, of the forward tracking or of the
 * live camera settings waits for the frame that the forward channel's worker has in hand and runs
 * between two frames, under the lock that the forward stages run under, so any thread may call it.
 * What it sees is the state after the last frame tracked:
 * - from within a callback of the forward channel (on its worker, between two frames) that is the
 *   frame being delivered, and what a returned pointer shows holds still until the callback
 *   returns;
 * - from another thread while the forward channel runs, the next frame may already be under way;
 * - while no forward channel runs, what the last run left, or the values stated below before any.
 * Here these are reverse_vpt_y, which reads the live settings, the trajectory routines, the
 * setters, the lane-departure statuses, the diagnostic text, the next-frame focus and the
 * point-tracking images and pyramids; a callback is the window in which to read the statuses and
 * the images. The series, fit, geometry and union-find routines touch no such state and are
 * re-entrant. Each entry says when its result means something. */
#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/geometry.h"

/* A point with a key to sort it by. */
typedef struct _QM_FLOAT_PT_INDEX {
  float x;
  float y;
  float key;
} _QM_FLOAT_PT_INDEX;
ADAS_ASSERT_SIZE(_QM_FLOAT_PT_INDEX, 12);

ADAS_BEGIN_C

/* The mean of `count` values; 0 for null `values` or a count below 1. */
ADAS_API float MeanFilter(const float* values, int count);
/* The same mean, with the same answer to what it refuses. */
ADAS_API float CumulativeMovingAverage(const float* values, int count);
/* Replaces the newest value by the one before it carried on along the trend of up to twelve
 * values, and returns it; of two values, their mean; of one, that value, left alone. 0 for null
 * `values` or a count below 1. */
ADAS_API float qmAvgMoving(float* values, int count);
/* The mean of the successive differences; 0 for null `values` or fewer than two values. */
ADAS_API float qmAvgDifference(const float* values, int count);
/* Sorts values[first..last] in place: ascending, descending, and points by ascending key. Nothing
 * happens for a null array, a negative `first` or `last` not above `first`. */
ADAS_API void qmQuickSortFloatData(float* values, int first, int last);
ADAS_API void quickDeltDist(float* values, int first, int last);
ADAS_API void qmQuickSortFloatPtIndex(_QM_FLOAT_PT_INDEX* points, int first, int last);

/* Of `count` time-to-collision samples, oldest first: the newest for fewer than ten, else the
 * constant term of the fit below over (sample, age in frames) of all of them, however many;
 * `samples` holds `count` floats. -1 for null `samples` or a count below 1. */
ADAS_API float QmFilterTTCScaleData(const float* samples, int count);
/* Fits y = c[0] + c[1] x + c[2] x^2 to `count` points (y in .x, x in .y), with c[2] held near zero
 * and drawn towards `prior` by `prior_weight`. 1 with c[0..2], or 0, leaving `c` alone, for null
 * `points` or `c`, three points or fewer, or a singular system. */
ADAS_API int QmFitRestrictTTCParameter(const _QM_FLOAT_POINT* points, double prior_weight,
                                       double prior, int count, double* c);

/* The row of the horizon implied by a road point seen at row `point.y` (working pixels) at
 * `distance_m` ahead, through the live camera settings; -1 when that lies above the image. */
ADAS_API float reverse_vpt_y(_QM_FLOAT_POINT point, float distance_m);
/* Intersection over union of two boxes with inclusive pixel edges; 0 when apart. */
ADAS_API float overlap_ratio(_QM_FLOAT_RECT a, _QM_FLOAT_RECT b);
/* Always 0. */
ADAS_API int qmRectInnerDist(_QM_RECT a, _QM_RECT b);
/* 1 when (px, py) lies inside the polygon of `count` corners, else 0; 0 for null `xs` or `ys` or
 * a count below 1. */
ADAS_API int InOrOutPolygon(int count, float* xs, float* ys, float px, float py);
/* The radius of curvature of x(y) = c[0] + c[1] y + c[2] y^2 at row `y`, pixels; infinite for a
 * straight line. -1 for null `c`. */
ADAS_API double QmGetLaneRadius(float* c, int y);

/* The own vehicle's trajectory of its last six poses. From the first forward frame of a run that
 * brings a yaw rate, the tracking adds a pose from speed and yaw rate in every frame; before it
 * there are none. */
/* 1 from that frame on, else 0. */
ADAS_API int DaxGetImuStatus(void);
/* Adds a pose from the turn rate and the pair of speeds of the newest motion samples, which the
 * tracking leaves at 0, and returns the number of poses, at most 6. The first pose is the origin
 * and needs no sample; each later one needs two samples, and until there are two the call adds
 * none and returns the count as it was. During a run it puts a standstill into the tracking's own
 * trajectory. */
ADAS_API int DaxCalcHistoryDistance(void);
/* Works out where the past poses lie seen from the present one, once there are six; the result
 * stays inside the library. */
ADAS_API void DaxGetVehicleTrajectory(void);
/* 0 when the turning radii are worked out, with six poses; else the number of poses. */
ADAS_API int DaxVehicleTrajectoryRadius(void);
/* The number of 0.08 s frames in which the vehicle covers 15 m at the newest sample's speed, when
 * that is 5 or fewer; else 0, as before the first sample. */
ADAS_API int DaxGetHistoryFrameIndex(void);

/* The own vehicle's nominal width, m, with the latency by which distances are advanced, s; a null
 * `compensation_s` leaves the latency as it is. Both hold from the next frame on, but a start or a
 * reset of the forward tracking (a calibration resets it) sets the latency back to 0. Nothing
 * changes for a width that is not above 0 or not finite, or a latency outside 0 to 1 s (NaN
 * among them): a longer one would put every target's time to collision below 0, where no
 * warning comes, and one below 0 would warn late. */
ADAS_API void QmSetVehicleWidth(float width_m, float* compensation_s);
/* 1 is the normal mode; 2 also sets the lane-departure threshold to 0.2; any other mode works as
 * 1. From the next frame on, until a start or a reset of the forward tracking sets the mode back
 * to 1. */
ADAS_API void qm_set_work_mode(int mode);
/* Does nothing. */
ADAS_API void QmSetMainObjSegData(unsigned char* outline);
/* Converts a point-flow pyramid of 8-byte entries into one of 4-byte entries, `dst` from `src`.
 * Both begin with the same 345,108 bytes of image levels, which are skipped, and `dst`'s are left
 * alone; then come four levels of (640 >> i) + 20 by (360 >> i) + 20 entries, and 460,804 bytes
 * that are copied. So `src` holds 3,566,712 bytes, all read, and `dst` 2,186,312 bytes, written
 * from byte 345,108 on. Nothing happens when either is null. */
ADAS_API void adSetOpticalFlowBuffersCompress(const uint8_t* src, uint8_t* dst);

/* Where the own vehicle stands between its lane lines in one frame. A frame whose sideways speed
 * reads 0 keeps the drift of the frames before, while the vehicle stays nearer that line than the
 * lane's middle third, for up to 16 frames after the speed last showed the drift. */
typedef enum QmDriveStatus {
  QM_DRIVING_NORMALLY = 0,
  QM_DRIFTING_LEFT = 1,
  QM_TOUCHING_LEFT = 2,
  QM_OVER_LEFT = 3,
  QM_TOUCHING_RIGHT = 4,
  QM_DRIFTING_RIGHT = 5,
  QM_OVER_RIGHT = 8
} QmDriveStatus;
ADAS_ASSERT_SIZE(QmDriveStatus, 4);

/* Prints the status in words, in the GBK code page, one line; nothing for another value. */
ADAS_API void QmShowVeHilceStatus(QmDriveStatus status);

/* The lane-departure statuses of the frames judged with that warning on, oldest first: their
 * number, 0 to 320, and the 320 entries that hold them, which the pointer always leads to. Beyond
 * 320 frames the oldest go. Every such frame changes the entries: read them in a callback of the
 * forward channel, where they run up to the frame delivered, or while no forward channel runs. */
ADAS_API int QmGetStatusCouners(void);
ADAS_API const QmDriveStatus* QmGetVehicleStatusBuffer(void);

/* Copies the last forward frame's diagnostic text into `text`, which holds `size` bytes: at most
 * size - 1 characters and a terminating zero. Returns the text's whole length, so a result of
 * `size` or more means it was cut; nothing is written for a null `text` or a `size` below 1. The
 * text is never longer than 2047 characters, so 2048 bytes always take it whole. It is empty until
 * the first frame after a start or a reset of the forward tracking. */
ADAS_API int qmGetExtMsg(char* text, int size);

/* Marks the main target for the next frame and gives its box doubled, left, top, right and
 * bottom in camera pixels, in the four fields of `box`; without a main target, or before the
 * forward tracking has tracked a frame, (100, 300, 800, 500). `is_vehicle` is 0 for a person,
 * else 1. In a callback of the forward channel the box is that of the frame delivered. While no
 * forward channel runs there is no target. Nothing happens when either pointer is null. */
ADAS_API void QmGetNextFrameMainObjPosition(_QM_RECT* box, int* is_vehicle);

/* The current and the previous grey working image (640 x 360 bytes) of the point tracking, which
 * only a host fills (QmUpDateImage in "adas/forward_images.h"); all zero until it has. They exist
 * while the forward tracking runs, from the forward channel's start (without a settings file, from
 * its first calibration) to its stop, and are null otherwise, so also while no forward channel
 * runs. A pointer stays good until that stop, or until QmUnInitalTracker ("adas/forward_steps.h")
 * releases the images; what it shows changes only with QmUpDateImage. */
ADAS_API const uint8_t* QmGetKLTCurImagePtr(void);
ADAS_API const uint8_t* QmGetKLTPreImagePtr(void);
/* How many grey images the point tracking has taken since its start; 0 before it. */
ADAS_API int QmGetKltImageFrameNumber(void);
/* Always null: the point tracking keeps no list of good feature points for a host. */
ADAS_API const _QM_FLOAT_POINT* QmGetGoodFeaturePointPtr(void);
/* Remembers a point-flow engine's two pyramids, or null; the library does not read them. `size` is
 * not read either. They are kept across runs. */
ADAS_API void adSetOpticalFlowBuffers(uint8_t* previous, uint8_t* current, int size);
/* The two pyramids last given to adSetOpticalFlowBuffers, or null. */
ADAS_API uint8_t* adGetOpticalFlowPrePtr(void);
ADAS_API uint8_t* adGetOpticalFlowCurPtr(void);

/* The root of `label` in the union-find table `parent`, shortening the path to it. The table is a
 * forest: parent[i] lies in 0..i, and a root is its own parent; it holds at least label + 1
 * entries. -1, with the table left alone, for a null table, a negative label, or a path from
 * `label` that breaks that rule. */
ADAS_API int32_t qmfind(int32_t* parent, int32_t label);

ADAS_END_C
