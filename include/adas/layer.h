/* The algorithm layer: camera frames in, objects and warning events out.
 *
 * Start the channels, register their callbacks (a start clears them), feed frames, stop each
 * channel, then stop the layer. A data channel is a number from 0 to 20 that stands for one camera
 * function. Each has a worker thread, on which its callbacks run; the records they get are valid
 * during the call only, and a callback must not start or stop channels.
 *
 * Entries may be called from any thread, and return 0, or -1 on failure, unless stated. They
 * refuse with -1 a null record, buffer or callback, unless it is said to be optional, and a data
 * channel outside 0 to 20; a callback's `user` pointer is only handed back. A record is read or
 * written whole, at the size that its type asserts. The `Zq...` wrappers at the end are the forms
 * that the service calls; they refuse what their `Qm` entries refuse. */
#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/functions.h"
#include "adas/layer_calibration.h"
#include "adas/layer_types.h"

ADAS_BEGIN_C

/* ---- Start, frames, stop ---- */

/** Starts the channels whose bits (1 << channel) are set; those that run already are left alone.
 * Bit 9 sets up the surround view; bits 21 and above are ignored. Every channel that can start
 * starts, whichever other fails (a forward settings file that no camera has stops the forward
 * channel only); -1 when one or more could not, and QmGetRunningChannels says which run. A later
 * call with the same bits tries again those that failed. */
ADAS_API int QmObjectEventDetectInit(const _ObjectEventDetectConfig* config, int flags);

/** The channels that run, bit (1 << channel) each. Never waits, so also from a callback. */
ADAS_API int QmGetRunningChannels(void);

/** Queues a copy of the frame and returns at once. Also 0 when the frame is thinned out or the
 * worker is two frames behind. The speed is taken as `_CarInfoInput` in adas/layer_types.h
 * says, whatever its value. -1 while the channel is not started or under calibration.
 *
 * Every channel takes the same frames: 1280 x 720 NV12, packed (each row `width` bytes, the
 * chroma plane right after the luma plane), inside one block of the frame pool. Its `pxlfmt`,
 * `loff[0]`, `loff[1]` and `phy_addr[1]` are HD_VIDEO_PXLFMT_YUV420, the width and
 * `phy_addr[0]` + width x height, or 0 for not given. Any other frame is refused with -1, before
 * the thinning, so it takes no thinned-out frame's place either.
 *
 * A frame is the one offered just before, handed over again, only when its time stamp is the very
 * same: a frame whose stamp moved, by any step, is a new capture whatever its count, so a count
 * that moves only every second or fifth frame, or comes from a coarser tick, costs nothing. Under
 * the stamp of the frame before, a frame with the same count (0 included) is taken for that frame
 * offered again, for up to four frames in a row, and one with another count for one frame: such
 * frames are answered 0 and neither analysed nor timed again. More frames than that under one
 * stamp are a host clock that stands still, and new frames. With stamps of 0, or such a clock, the
 * count decides in the same way: a non-zero count that stands still is the frame offered again for
 * its next four frames, and every frame from the sixth on is analysed; a count of 0 tells nothing.
 * No other frame is dropped unannounced, but those that a channel thins out (below) and those that
 * find its worker two frames behind. The count serves for nothing else: each channel numbers the
 * frames that it analyses itself, from 1 at its start, and its stages age what they track in those
 * numbers, so a count that is 0, stands still, begins again lower or passes 2^32 costs no warning.
 * Results carry the frame's own count.
 *
 * The time stamp is in microseconds. Each channel measures its windows (how long a cause must
 * last, the fisheye hold, the learning of the driver's usual eyes) in milliseconds of a time of
 * its own, restarted with the channel, that follows the stamps while they advance by 1 ms or more
 * from one frame offered to the next, also across the frames that the channel thins out or drops.
 * A step longer than 1 s (a pause of the host, a speed gate, a stalled capture, a clock set ahead)
 * counts as 1 s, so a pause costs the windows at most its own length and frames in bursts keep
 * real time. A stamp that stands still, moves by less than 1 ms or goes back is a clock fault, and
 * that frame counts as one step of the host's pace instead, the middle one of the last three steps
 * between sound stamps (at least 10 ms), or one frame period of the camera (40 ms) while no stamps
 * have shown a pace: a stamp that stands still counts frames at that pace, one that is 0
 * throughout at the period; one that goes back costs one step, and the time goes on from there.
 * Stamps that then go on from the last one followed (a host clock that stopped a while, one frame
 * stamped back) count their step from it less the steps counted meanwhile, so a stall or a stray
 * stamp gains the windows nothing, down to a step of nothing. So the time never goes back, no
 * step counts for more than 1 s, and a steady host from 1 to 100 frames a second keeps real time
 * on every channel.
 * Stamps in milliseconds instead of microseconds step by less than 1 ms, so every frame counts one
 * period: at 25 frames a second that is real time by chance and goes unnoticed, at 100 frames a
 * second the windows run 4 times fast and the warnings come 4 times early. The IMU's samples carry
 * stamps of their own, in milliseconds; adas/imu.h says how it times samples that come in bursts
 * under one stamp, which make a frame's turn come out wrong.
 * Results carry the frame's own stamp.
 *
 * The forward channel analyses at most one frame per 0.12 s of its time (at 25 frames a second
 * every third, at 12 two in three; a frame up to 10 ms early counts as on time), every frame of a
 * slower host, and times each step at its own length in that time: a slow camera, a lost frame
 * or a gap costs only its own length. Measured against the drive with every frame: at a steady 5
 * to 100 frames a second, at a changing pace or losing one frame in 2 to 20, each warning within
 * 0.12 s, at most a frame later; a gap of 0.1 to 3 s costs a warning at most the gap (or 0.3 s),
 * but for gaps of 1.5 s just before the collision warning (up to 1.68 s late), gaps of 2 to 3 s
 * 1.2 s before the headway warning (0.36 s early), and gaps of 2 to 3 s just before a lane
 * warning (the lines are not found again in time, and it does not come). After a step of 1 s or
 * more a vehicle that the next frame shows where its own motion took it keeps its track (the
 * collision warning after a gap of 1 s at most 0.60 s late: until 1 s of frames confirm its speed,
 * its time to collision is judged by the slowest closing that its box since the gap allows, and
 * every list of objects gives that time for it); every other object starts afresh. At 2 frames a
 * second a standing car is warned of 0.78 s late; frames delivered in bursts every 1 or 2 s warn of
 * it not at all. Frames it does not analyse are answered 0 and get no result. Stamps that have
 * never shown a pace (0, standing still from the start, steps below 1 ms) have every frame
 * analysed, each counted as one camera period (40 ms). Every channel that votes in windows of time
 * (the driver's, the belts', the cargo box's) analyses at most 100 frames a second, thinned by
 * time.
 *
 * Some functions count frames rather than time, and so depend on the host's pace;
 * docs/host-integration.md lists them all. Besides the forward tracking above, the one that
 * matters most:
 * - the passenger count follows each head from one frame to the next, and needs at least 8 frames
 *   a second: below that a head that crosses its own height in 0.3 s is lost between two frames,
 *   and is miscounted or not counted at all. */
ADAS_API int QmObjectEventDetect(unsigned channel, const _HD_VIDEO_FRAME* frame,
                                 const _CarInfoInput* car_info);

/** Waits for the frame in hand and releases the channel. Any stop also ends the surround view. */
ADAS_API int QmObjectEventDetectChannelUnInit(int channel);

/** Releases the AI and 2-D engines, provided that no channel runs. */
ADAS_API int QmObjectEventDetectUnInit(void);

/** A channel that is under calibration refuses frames. The getter gives 1 or 0, or -1. */
ADAS_API int QmSetCalibrationStatus(int on, int channel);
ADAS_API int QmGetCalibrationStatus(int channel);

/* ---- Results ---- */

/* The result callback runs once per event of a frame, or once with `nEventType` 0 without one. The
 * fisheye channels use their own callback, which also gets the picture that the boxes belong to:
 * with `undistort` non-zero the part of the frame corrected for the lens, a picture of the size
 * that its record gives with the boxes moved into it (while `QmFishUndistortEnable`'s gate lets
 * it), and with 0 the camera's frame as it came.
 *
 * A channel's warnings start afresh with it: what its frames showed before a stop (a lane
 * departure held for its 6 s, a place taken for a fixture) counts for nothing after the next start.
 * The passenger totals and the forward camera's learnt mounting are kept. The driver channel takes
 * a phone or a cigarette that stays in view at one place, moving by less than a tenth of its size,
 * for over 20 s for something fixed in the cab: while anything stays in view at that place, neither
 * `EVENT_CALL` nor `EVENT_SMOKE` is raised for it. Only the time in view counts: one unseen for
 * over a second (beyond the detector's misses) is watched afresh when it comes back, so the gap
 * between two calls never adds to it. Once nothing has been seen at a fixed place for over 20 s,
 * of the channel's time (see `QmObjectEventDetect`) or of the platform's clock, whichever has run
 * longer, the place is watched afresh, so a later call there is warned of as the first one was;
 * the clock counts also while no frames come (a pause, a speed gate, a feed window). */
ADAS_API int QmSetAlgResultFuncCallback(int channel, QmAlgResultFunc callback, void* user);
ADAS_API int QmSetFishUndistortOutFuncCallback(int channel, int undistort,
                                               QmFishUndistortOutFunc callback, void* user);
ADAS_API int QmSetAlgLaneLineFuncCallback(QmAlgLaneLineFunc callback, void* user);
ADAS_API int QmSetFaceFeatureFuncCallback(QmFaceFeatureFunc callback, void* user);

/* ---- Faces (the driver channel must run) ---- */

/** Switches the face-feature callback after every driver frame on or off. */
ADAS_API int QmGetYuvFaceFeature(int on);
/** The feature of the face in the `length` bytes of a JPEG picture (PNG and BMP are taken too).
 * Driver frames are held back meanwhile. -1 for a length below 1, and, leaving `out` as it was,
 * for a picture of another kind or of more than 67,108,864 pixels (8192 x 8192), which is not
 * decoded. */
ADAS_API int QmGetJpgFaceFeature(const void* jpeg, int length, _FACE_FEATURE_INFO* out);
/** Similarity of two 512-float features (2048 bytes each): 1 alike, 0.5 unrelated, 0 opposite or
 * empty. */
ADAS_API int QmGetFaceVerify(const float* feature1, const float* feature2, float* similarity);

/* ---- Forward camera ---- */

/* The three calibrations refuse with -1, before anything changes, an installation outside the
 * limits of adas/layer_calibration.h, and the two without marks also a point from
 * `QmSetVanishPoint` with x below 322 or above 959 or y below 12 or above 699, which no calibration
 * takes: channel 0 goes on with the settings it had. A `fCameraDx` of 0 or below stands for the
 * lens of the calibration file, and `fCameraFocus` is then not read; one of NaN or infinity is
 * refused. A calibration that fails otherwise (marks whose lines give no vanishing point in that
 * window, a settings file that cannot be written) leaves channel 0 paused until one succeeds or
 * the status is cleared. One that saves its settings file answers a second after the save, once
 * the flash has settled; it installs the new settings and lets channel 0 go on before that second,
 * in which it holds no lock. */
ADAS_API int QmCameraCalibration(const _CameraCalibration* camera);
ADAS_API int QmAutoCameraCalibration(const _CameraCalibration* camera);
/** `points` holds five points, 40 bytes: four marks on the lane lines are read, and the vanishing
 * point is written into the fifth. */
ADAS_API int QmManualCameraCalibration(const _CameraCalibration* camera, _CalibrationPoint* points);
/** Fills `out` from the forward camera's settings in force, all but three fields: `fPitch` and
 * `fYaw` are left as they were, and so is `fCameraDx` while the settings hold no pixel value. */
ADAS_API int QmGetCameraCalibrationInfo(_CameraCalibration* out);
/** 1 when the self-calibration has finished, else 0. */
ADAS_API int QmGetSelfCalibrationStatus(void);
ADAS_API int QmGetVanishPoint(_CalibrationPoint* out);
/** The vanishing point that the next `QmCameraCalibration` uses. */
ADAS_API int QmSetVanishPoint(const _CalibrationPoint* point);
/** The image of a line across the road, `distance` mm ahead of the camera and `width` mm wide,
 * centred on the camera, in pixels of the 1280 x 720 frame. -1 for a null `out`, for a distance or
 * a width under 2 mm, and for either of them infinite or NaN. A line nearer than focal length x
 * camera height / (720 - the horizon's row) lies below the picture, and its rows come as they are,
 * beyond 719: nearer than 7.1 m for a camera 1.42 m high with a focal length of 1,800 px and its
 * horizon in row 360. */
ADAS_API int QmGetDistanceLine(_LinePoint* out, float distance, float width);
/** How the collision warning takes the time to collision; only the low byte of `sensitivity`
 * counts. 0: no warning while the closing speed falls off, nor before four closing speeds have
 * been taken; 1: none for a slow approach from afar, and a target closing in at short range counts
 * as 1 s away; 2: the short-range rule of 1, and a time that is marked unusable (a target of
 * doubtful course) counts too. Any other value takes the time as measured. A start of the forward
 * channel sets it to the warning file's "FcwWarnSensitivity", 0 without one. Always 0. */
ADAS_API int QmSetFcwWarnSensitivity(int sensitivity);

/* ---- Blind spots and load ---- */

/** Coordinates are camera pixels. An all-zero region clears the channel's areas and returns -1.
 * These return -1 and leave the channel's areas as they were: a region with any negative
 * coordinate, and one in which no object can stand, because no whole pixel of the image (at half
 * resolution) lies in any of its areas, or for the passenger doors in the bounds of the first
 * area's four corners. */
ADAS_API int QmSetBsdWarnRegion(const _BsdWarnRegion* region, int channel);
/** How a channel reads the areas of its region: the normal-lens blind spots test each area as the
 * quadrilateral of its first four corners, the fisheye ones as the polygon of its six (a
 * quadrilateral when its last three coincide), the passenger doors take the bounds of the first
 * area's first four. */
typedef enum QmAreaShape {
  QM_AREAS_QUADRILATERALS = 0,
  QM_AREAS_POLYGONS = 1,
  QM_AREAS_DOOR = 2
} QmAreaShape;
/** 1 when `QmSetBsdWarnRegion` takes the region for a channel that reads it in this shape, else 0
 * (also for null, an unknown shape and an all-zero region). Changes nothing. */
ADAS_API int QmIsWarnRegion(const _BsdWarnRegion* region, int shape);
/** Projects three bands for camera 0 (right rear) or 1 (right front), and installs them. Any
 * other camera only stores its vanishing point as the right front's, and returns 0. Refused with
 * -1 before anything changes (the record's `fPitch` and `fYaw`, the vanishing points, `out` and
 * the bands in force): a pixel size or focus that is not above 0 or is infinite or NaN, a camera
 * height below 1, a vanishing point left of or above the image's first pixel or on or below its
 * bottom row; and, for cameras 0 and 1, distances that do not grow from above 0 band by band or
 * are no finite numbers, or bands of which one would hold no whole pixel of the image (a height or
 * a region length that puts the band beyond the image or gives it no length there). */
ADAS_API int QmBsdCalibration(int camera, _CameraCalibration* installation,
                              const _CalibrationPoint* vanishing, const _BsdWarnDistance* distances,
                              _BsdWarnRegion* out);
/** For a camera other than 0 and 1, `out` is left as it was and 0 returned. */
ADAS_API int QmGetBsdVanishPoint(int camera, _CalibrationPoint* out);
ADAS_API int QmSetBsdFreeSpaceLimit(int on);
ADAS_API int QmSetBsdCarDetect(int on);
/** 0.25 to 1; anything else means 0.6. */
ADAS_API int QmSetFishBsdDetectConfValue(float confidence);
/** With the gate on, fisheye pictures are undistorted only for `hold_ms` after a warning on any
 * fisheye channel, measured in each channel's own time (see `QmObjectEventDetect`): from the
 * warning's frame on its own channel, from their next frame on the others. So a channel shows
 * none undistorted before a warning since its start, nor any at a negative `hold_ms`. Returns 0. */
ADAS_API int QmFishUndistortEnable(uint8_t gate, int32_t hold_ms);
/** The region in which the load counts as over the side, camera pixels. It is kept for the life
 * of the library: a stop and start of the overboard channel or of the layer uses it again. A
 * region that holds no whole pixel of the image (at half resolution) is refused with -1 and the
 * one in force stays. */
ADAS_API int QmSetOverBoardWarnRegion(const _OverBoardWarnRegion* region);
/** 1 when `QmSetOverBoardWarnRegion` would take the region, else 0 (also for null). Changes
 * nothing. */
ADAS_API int QmIsOverBoardWarnRegion(const _OverBoardWarnRegion* region);

/* ---- Driver camera ---- */

/** The head pose, in degrees, that counts as looking ahead. The getter has it taken from the next
 * driver frame with a face, and waits up to 2 s for one. The setter refuses with -1, keeping the
 * pose in force, an angle beyond 80 degrees either way (the head pose gives none) or one that is
 * no finite number; the biases of dsm.ini are taken at a start only when they are such angles. */
ADAS_API int QmGetDsmCalibration(float* yaw, float* pitch);
ADAS_API int QmSetDsmCalibration(float yaw, float pitch);
/** Mode 1 keeps that pose; any other mode learns it while driving, at `min_speed` km/h and faster,
 * averaged over `average_time` s. `third` is not read, nor are the two numbers in mode 1, which
 * is always taken and keeps them as they were. Another mode is refused with -1, changing nothing
 * (the mode included), for a `min_speed` or an `average_time` that is no finite number, and an
 * `average_time` below 10 s, which would let the pose follow a turn of the head before the turn is
 * warned. A `min_speed` above any road speed switches the learning off; one of 0 or below learns
 * standing. */
ADAS_API int QmSetDsmCalibrationMode(int mode, float min_speed, float average_time, float third);
/** 0: a window of the frame; 1, 2: the whole frame. Set it before the channel starts. Another
 * type is kept, counts as a whole frame, and is returned. */
ADAS_API int QmSetDsmInstallType(int type);
/** 5 to 35; anything else means 15. */
ADAS_API int QmSetDsmBlurValue(int value);
ADAS_API int QmSetUsdBeltVaildDetect(int on);

/* Optionally supplied by the loading process; without them their wrappers return -1. The layer
 * does not read `region`: the wrapper hands it to the loading process's function as it is, so its
 * layout and size are that function's own. */
int QmGetDsmCropRegion(void* region);
int QmSetDsmCropPosition(int x, int y);

/* ---- Surround view ---- */

/** 0 to 4; anything else means 0. */
ADAS_API int QmSetImageFusionResolutionType(int type);
/** Composes the bird view of four 1280 x 720 NV12 frames (front, right, rear, left; 1,382,400
 * bytes each) and scales it into the whole of `out`: an NV12 frame in the frame pool, 2 x 2 or
 * larger, whose record gives its width and height. The first `out` composed into fixes the size
 * that `QmGetDynamicAuxiliaryLine` draws for, for the life of the process: a stop and start of the
 * surround channel or a new calibration keeps it. -1 for frames of any other size, a missing frame,
 * an `out` the scaler cannot take, or without a usable calibration. */
ADAS_API int QmImageFusion(_HD_VIDEO_FRAME* const frames[4], _HD_VIDEO_FRAME* out,
                           const _CarInfoInput* car_info);
/** `block_path` ends in a terminator. Mode 1 searches `rects` for the targets in the luma planes of
 * the four 1280 x 720 frames (921,600 bytes each) and fills `corners`; other modes read `corners`,
 * and only look that the frames are there. Optional: `corners` in mode 1, `rects` in the others,
 * `max_deviation`, `errors`, and the 640 x 720 NV12 `debug` frame (691,200 bytes; another size is
 * not drawn into). Mode 1 answers -1 to one frame's pixels given for two cameras, and to a camera
 * whose pose it solves more than 1 m off the vehicle's outline (its frame upside down; its
 * deviation in `errors` is then no number). Returns the calibration's code; after -1 the block
 * in force stays.
 * `max_deviation` is the largest of the cameras' deviations in `errors`, which say how well each
 * camera's eight corners fit one pose. Mode 1 judges the targets by what the two cameras that see
 * each make of it, against what clean corners give from that mounting: beyond the tolerance that
 * docs/host-integration.md states (a target partly hidden by an object that moves its corners,
 * laid 50 mm or more off its place, or turned by a degree) it answers -1 and reports that target
 * as not found by both its cameras in `errors`, though the search found it. The other modes take
 * the host's corners at any deviation; above 1.0 they do not fit one pose: pick them again. */
ADAS_API int QmImageFusionCalibration(const char* block_path, _HD_VIDEO_FRAME* const frames[4],
                                      const _QmFisheyeCameraCalibration* site,
                                      _QmCalibrationCorners* corners, int mode,
                                      float* max_deviation, const _QmCalibrationSearchRects* rects,
                                      _QmCalibrationErrorInfo* errors, _HD_VIDEO_FRAME* debug);
/** Always -1; the lines are the result, all 0 for a mode outside 0 to 3. */
ADAS_API int QmGetDynamicAuxiliaryLine(int mode, _QmAuxiliaryLines* out, float steering_deg);

/* ---- Whole layer ---- */

/** Starting a channel resets its warnings' parameters, so set them after the start. The record is
 * taken whole, answered 0, and read back as it was set; but values that fit their fields and would
 * switch a warning off, or make it fire without cause, are worked with at these limits (at 25
 * frames a second):
 * - a switch that is not 0 is on;
 * - evidence and absence counts from 1 to 6,375 frames (255 s), for the absent driver to 1,638,375
 *   (65,535 s); intervals between two warnings from 1 to 1,638,375 frames;
 * - `nHmwTime`, `nUFcwTime`, `nFcwHighTime` and `nPcwTime` from 500 to 9,900 ms: the forward
 *   warnings give a target that is no danger 10,000 ms, so a longer time could not tell the two
 *   apart and would warn later than a shorter one;
 * - speeds from 0 to 255 km/h, and `nLdwDistance` from -20 to 20; a minimum speed above the
 *   vehicle's top speed switches its warning off; a pedestrian window (`fPcwLowVel` to
 *   `fPcwHighVel`) that ends at 0 or below its start, which no speed falls in, keeps the window
 *   in force;
 * - a float that is no finite number, a score threshold among them, keeps the value it had.
 * A finite score threshold is taken as it is: one above every score the event's network gives
 * silences that event, and one below every score makes it fire on every frame. */
ADAS_API int QmSetEventWarnParamConfig(const _EventWarnParamConfig* params);
ADAS_API int QmGetEventWarnParamConfig(_EventWarnParamConfig* out);
/** `out` needs room for 16 bytes. */
ADAS_API int QmGetAlglibVersion(char* out);
/** Per-frame diagnostics on standard output. */
ADAS_API int QmSetPrintf(int on);

/* Accepted, without effect. */
ADAS_API int QmSetFameRate(int rate);
ADAS_API int QmImageUndistortRectify(void);

/* ---- Wrappers with behaviour of their own ---- */

/** The algorithm provider that this layer is. Wrappers refuse ids meant for another. */
enum { QM_ALGORITHM_ID = 1 };

/** Starts the channels that the host's switches ask for. `init_params` may be null. */
ADAS_API int ZqObjectEventDetectInitFunc(const _ObjectEventDetectConfig* config,
                                         const _AlgoSwitchParms* switches,
                                         const CVemla_tagAlgoInitParam* init_params);
ADAS_API int ZqObjectEventDetectFunc(unsigned channel, const _HD_VIDEO_FRAME* frame,
                                     const _CarInfoInput* car_info, unsigned algorithm_id);
ADAS_API int ZqObjectEventDetectChannelUnInitFunc(int channel, unsigned algorithm_id);
ADAS_API int ZqObjectEventDetectUnInitFunc(void);
ADAS_API int ZqSetAlgResultFuncCallbackFunc(int channel, QmAlgResultFunc callback, void* user,
                                            unsigned algorithm_id);
/** The two water-mark values are only logged. */
ADAS_API int ZqSetFishUndistortOutFuncCallbackFunc(int channel, int undistort, int box_water_mark,
                                                   unsigned water_mark_color,
                                                   QmFishUndistortOutFunc callback, void* user);
/** Providers 11 and 13 compare faces themselves: 0, and nothing is read or written. */
ADAS_API int ZqGetFaceVerifyFunc(const float* feature1, const float* feature2, float* similarity,
                                 unsigned algorithm_id);
ADAS_API int ZqBsdCalibrationFunc(int camera, _CameraCalibration* installation,
                                  const _CalibrationPoint* vanishing,
                                  const _BsdWarnDistance* distances, _BsdWarnRegion* out,
                                  unsigned algorithm_id);
/** Sets `*done` to 1 unless `done` is null, also when the region is refused: the answer is that
 * of QmSetBsdWarnRegion. */
ADAS_API int ZqSetBsdWarnRegionFunc(const _BsdWarnRegion* region, int channel, int* done);
/** Not supported: sets `*done` to 0, unless it is null, and returns -1. */
ADAS_API int ZqSetBsdConfFunc(const void* bsd_conf, int channel, int* done);
/** `out` holds `length` + 1 bytes and starts zero-filled: later calls append to its text. -1 for
 * a negative length. */
ADAS_API int ZqGetAlglibVersionFunc(char* out, int length);
ADAS_API int ZqSetUsdBeltVaildDetect(int on);
ADAS_API int ZqSetBsdCarDetect(int on);
/* Not supported: these two only log. */
ADAS_API int ZqSetAdasCrossWalkType(int type);
ADAS_API int ZqSetRemoteDebugFunc(int enable);

/* ---- Wrappers that forward to the `Qm` entry of the same name ---- */

ADAS_API int ZqSetPrintfFunc(int on);
ADAS_API int ZqSetEventWarnParamConfigFunc(const _EventWarnParamConfig* params);
ADAS_API int ZqGetEventWarnParamConfigFunc(_EventWarnParamConfig* out);
ADAS_API int ZqSetAlgLaneLineFuncCallbackFunc(QmAlgLaneLineFunc callback, void* user);
ADAS_API int ZqSetFaceFeatureFuncCallbackFunc(QmFaceFeatureFunc callback, void* user);
ADAS_API int ZqGetYuvFaceFeatureFunc(int on);
ADAS_API int ZqGetJpgFaceFeatureFunc(const void* jpeg, int length, _FACE_FEATURE_INFO* out);
ADAS_API int ZqCameraCalibrationFunc(const _CameraCalibration* camera);
ADAS_API int ZqAutoCameraCalibrationFunc(const _CameraCalibration* camera);
ADAS_API int ZqManualCameraCalibrationFunc(const _CameraCalibration* camera,
                                           _CalibrationPoint* points);
ADAS_API int ZqGetCameraCalibrationInfoFunc(_CameraCalibration* out);
ADAS_API int ZqGetSelfCalibrationStatusFunc(void);
ADAS_API int ZqGetVanishPointFunc(_CalibrationPoint* out);
ADAS_API int ZqSetVanishPointFunc(const _CalibrationPoint* point);
ADAS_API int ZqGetDistanceLineFunc(_LinePoint* out, float distance, float width);
ADAS_API int ZqSetFcwWarnSensitivityFunc(int sensitivity);
ADAS_API int ZqGetBsdVanishPointFunc(int camera, _CalibrationPoint* out);
ADAS_API int ZqSetBsdFreeSpaceLimitFunc(int on);
ADAS_API int ZqSetOverBoardWarnRegionFunc(const _OverBoardWarnRegion* region);
ADAS_API int ZqGetDsmCalibrationFunc(float* yaw, float* pitch);
ADAS_API int ZqSetDsmCalibrationFunc(float yaw, float pitch);
ADAS_API int ZqSetDsmCalibrationModeFunc(int mode, float min_speed, float average_time,
                                         float third);
ADAS_API int ZqSetDsmBlurValueFunc(int value);
ADAS_API int ZqGetDsmCropRegionFunc(void* region);
ADAS_API int ZqSetDsmCropPositionFunc(int x, int y);
ADAS_API int ZqSetFameRateFunc(int rate);
ADAS_API int ZqImageUndistortRectifyFunc(void);
ADAS_API int ZqSetImageFusionResolutionTypeFunc(int type);
ADAS_API int ZqImageFusionFunc(_HD_VIDEO_FRAME* const frames[4], _HD_VIDEO_FRAME* out,
                               const _CarInfoInput* car_info);
ADAS_API int ZqImageFusionCalibrationFunc(const char* block_path, _HD_VIDEO_FRAME* const frames[4],
                                          const _QmFisheyeCameraCalibration* site,
                                          _QmCalibrationCorners* corners, int mode,
                                          float* max_deviation,
                                          const _QmCalibrationSearchRects* rects,
                                          _QmCalibrationErrorInfo* errors, _HD_VIDEO_FRAME* debug);
ADAS_API int ZqGetDynamicAuxiliaryLineFunc(int mode, _QmAuxiliaryLines* out, float steering_deg);

ADAS_END_C
