/* Inertial data for the lane detector. All of it is optional.
 *
 * The host switches IMU mode on with QmSetImuFlag(1) before the forward channel starts (and again
 * after each recalibration), streams about 100 samples a second, and calls QmProcessImuData once
 * per forward frame. Until the vehicle has stood still for three seconds no lanes are detected:
 * a start of the forward channel reports no line of the drive before it. That standstill is
 * needed once per process, and again after QmInitialImuData or QmUnInitialImuData; the start-up
 * estimate otherwise outlives a stop and start of the channel, which then finds lanes at once.
 *
 * Any thread may call these functions. What a returned pointer addresses changes during
 * QmSetImuDataInfo (the samples) or QmProcessImuData (all else), so read it on that thread.
 * Times are held to +-2^61 ms (some 73 million years), a time beyond that counting as that bound.
 *
 * Time. A sample's stamp is on the host's sensor clock, the frames' clock plus 30 ms, and is
 * stored as it comes, less those 30 ms. What the library measures between samples (the filter's
 * steps, the rotation, the second between two gyroscope-only estimates) is in ms of the samples'
 * stream, which follows the stamps while they advance normally: an interval between two consecutive
 * samples' stamps counts as it is while it is above 0 and at most 50 ms (five nominal periods
 * of 10 ms). One that stands still, goes back or leaps further is a fault of the host's clock and
 * counts as one period, 10 ms; the stream then follows the stamps again from the faulty one. So
 * a single odd stamp, a clock set back or ahead, or stamps that are all 0 make no step longer
 * than 50 ms, and the filter moves on by sample, never held back by a stamp. Samples that come in
 * bursts, all of a burst under one stamp, are timed so too, and the turn over a frame comes out
 * wrong: a tenth short at 10 samples a burst every 100 ms, half as large again at 4 a burst every
 * 40 ms. Stamp each sample when it was taken. The frames' own stamps are in microseconds
 * (adas/layer.h); frames stamped in milliseconds instead go unnoticed at 25 frames a second but
 * make the warnings come 4 times early at 100.
 * A frame takes the sample within 10 ms of its time, or the newest without one. While samples
 * arrive and a frame lies more than 1 s from the newest sample whose stamp advanced normally,
 * the host's two clocks no longer agree; from that frame on, frames count as shifted by the
 * difference, that frame being at that sample. The part of a frame interval between the frame's
 * time and a sample's counts 0 to 50 ms.
 */
#pragma once

#include <stdint.h>

#include "adas/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One sample. The library's ring holds the same record in the units given in brackets. */
typedef struct _Qm_Imu_data_ {
  int64_t nTimeStamp; /* ms [the same less 30 ms, which is the frames' clock] */
  float fAcc[3];      /* mm/s^2 [m/s^2] */
  float fGyro[3];     /* degrees/s [rad/s] */
  uint8_t reserved0[24];
  float fSpeed; /* km/h [m/s] */
  uint8_t reserved1[4];
} _Qm_Imu_data_;

/* The two modes; 1 is on. The setters return their argument. */
ADAS_API int QmSetImuFlag(int flag);
ADAS_API int QmGetImuFlag(void);
ADAS_API int QmSetLKASYSFlag(int flag);
ADAS_API int QmGetLKASYSFlag(void);

/* Sets the rotation from IMU axes to camera axes: 3 x 3, row-major, 36 bytes. Nothing for null or
 * for a matrix with an entry that is no finite number. */
ADAS_API void QmSetRciParas(const float* rotation);

/* Both drop the samples and the start-up estimate; the first also clears the filter. */
ADAS_API void QmInitialImuData(void);
ADAS_API void QmUnInitialImuData(void);

/* Stores one sample (64 bytes); the newest 600 are kept. The first argument is not read. Refuses,
 * storing and counting nothing, so that QmGetImuBufferCounters does not move: a null sample, and
 * one with any value that is no finite number or beyond what a vehicle's sensor reads, that is an
 * acceleration above 1,000,000 mm/s^2 (some 100 g), a rate above 10,000 degrees/s or a speed
 * above 500 km/h in magnitude. */
ADAS_API void QmSetImuDataInfo(int unused, const _Qm_Imu_data_* sample);

/* Advances to the time of the current forward frame. Returns 1 when the filter ran.
 *
 * Samples that are stored but are no motion of a vehicle are faults of the sensor, and leave no
 * trace. A rate faster than a whole turn a second (360 degrees/s) counts, in the rotation and in
 * the filter, as a sample in which the vehicle did not turn. The filter passes over a sample that
 * lies far beyond what it expects, its residual more than 10 of its standard deviations away
 * (beyond 100 in squared size against the innovation's covariance), as if the vehicle had not
 * turned in it. Should such samples come 50 times in a row (a stop harder than it follows, or a
 * sensor that goes on failing), it starts again from its start-up estimate at the 50th sample's
 * wheel speed and judges the samples after it afresh. The
 * estimates at standstill leave out a sample whose rate lies more than 0.5 rad/s from the median
 * rate of their window, or whose acceleration lies further from the median acceleration than
 * half its size, and do not run on a window of which these are half or more. */
ADAS_API int QmProcessImuData(void);

/* 1 once the biases and gravity have been measured at standstill. */
ADAS_API int QmGetInitalSuccessFlag(void);

/* 1 while the vehicle is turning. */
ADAS_API int QmGetImuChangeFlag(void);

/* The rotation of the IMU axes over the last frame interval, and the camera's tilt against
 * gravity: 3 x 3, row-major, 36 bytes each. */
ADAS_API const float* QmGetRotationData(void);
ADAS_API const float* QmGetRotationR0Ptr(void);

/* The filter's eleven states (44 bytes): speed, acceleration, then three each of accelerometer
 * bias, gyroscope bias and gravity in IMU axes. Should a step leave a state or the covariance no
 * finite number, the filter restarts from its start-up estimate. */
ADAS_API const float* QmGetGlobalState(void);

/* Two rings of 600 entries and how many each has ever received; entry k is in slot k % 600. The
 * first is 38,400 bytes of samples; the second, 7,200 bytes, holds the bias-corrected angular
 * rate (three floats) of every integration step, 0 for a sample faster than a whole turn a second.
 * The counters, like the sample numbers below, are the low 32 bits of 64-bit counts, so from the
 * 2^31st entry on they read negative. Take one as an unsigned 32-bit number u: for the first 2^32
 * entries (some 497 days of samples at 100 a second) u is the entry's number k and its slot is
 * u % 600; once u has wrapped round w times, the slot is (u % 600 + 496 * (w % 75)) % 600, 496
 * being 2^32 % 600. */
ADAS_API const _Qm_Imu_data_* QmGetImuBufferPtr(void);
ADAS_API int QmGetImuBufferCounters(void);
ADAS_API const float* QmGetGyroDataBufferPtr(void);
ADAS_API int QmGetGyroDataCounters(void);

/* The steps of QmProcessImuData, for a host that drives them itself. Times are in ms. */

/* The start-up estimate. Returns 1 when it had succeeded before this call, else 0. */
ADAS_API int TryInitalStatusBiasSingleDataTracking(void);
/* Measures only the gyroscope bias, after five seconds at standstill. Returns 0. */
ADAS_API int TryInitalStatusBiasSingleData(void);
/* Integrates the rotation from t0 to the current frame; t1 names the last sample to use. */
ADAS_API void QmGetRotationIntegrationSingleData(int64_t t0, int64_t t1);
/* Runs the filter up to t1 and returns 1, or 0 when t1 is not later than the last sample used.
 * Across a fault of the stamps since that sample (see Time above) it goes by sample instead,
 * giving 0 only when no sample has arrived since. t0 is not read. */
ADAS_API int QmGetRotationIntegrationSingleDataTracking(int64_t t0, int64_t t1);
/* Recomputes the tilt from the filtered gravity. */
ADAS_API void QmGetRotationR0(void);
/* The number of the newest sample within 10 ms of `time`; of the newest of all without one; -1
 * before the first sample. The low 32 bits, as the counters: from 2^32 samples on, the number
 * 2^32 - 1 reads -1 too, which only a host that has sent no sample takes for "none". */
ADAS_API int QmGetIndexFromImuDataBufferSingleData(int64_t time);

#ifdef __cplusplus
}
#endif
