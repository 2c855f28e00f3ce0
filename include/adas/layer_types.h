/* The records that the algorithm layer exchanges with its callers. All are little-endian, with
 * the same layout on every target. */

#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/geometry.h"
#include "adas/video_frame.h"

/* ---- Channels ---------------------------------------------------------------------------- */

/* A data channel is one camera function with its own worker. Bit (1 << channel) of the start
 * flags starts it. */
enum {
  DATA_CHANNEL_ADAS = 0,
  DATA_CHANNEL_BSD_RIGHT_REAR = 1,
  DATA_CHANNEL_DSM = 2,
  DATA_CHANNEL_FISHEYE_FRONT = 3,
  DATA_CHANNEL_BELT = 4,
  DATA_CHANNEL_OVERBOARD = 5,
  DATA_CHANNEL_BSD_RIGHT_FRONT = 6,
  DATA_CHANNEL_CARGO = 7,
  DATA_CHANNEL_WATER = 8,
  DATA_CHANNEL_SURROUND = 9, /* has no worker: its flag sets up the surround view */
  DATA_CHANNEL_FISHEYE_RIGHT = 10,
  DATA_CHANNEL_DSM_BELT = 11,
  DATA_CHANNEL_PASSENGER_FRONT = 12,
  DATA_CHANNEL_PASSENGER_REAR = 13,
  DATA_CHANNEL_HEAD_BLUR = 14,
  DATA_CHANNEL_FISHEYE_LEFT = 15,
  DATA_CHANNEL_BSD_LEFT_FRONT = 16,
  DATA_CHANNEL_FISHEYE_REAR = 17,
  DATA_CHANNEL_BSD_LEFT_REAR = 18,
  DATA_CHANNEL_FACE_COUNT = 19,
  DATA_CHANNEL_FACE_COUNT_EXT = 20,
  DATA_CHANNEL_COUNT = 21
};

/* What a channel's stages do. Numbered differently from the channels. */
typedef enum _DATA_CHANNEL_TYPE_ {
  DATA_CHANNEL_TYPE_ADAS = 0,
  DATA_CHANNEL_TYPE_BSD_RIGHT_REAR = 1,
  DATA_CHANNEL_TYPE_DSM = 2,
  DATA_CHANNEL_TYPE_FISHEYE_FRONT = 3,
  DATA_CHANNEL_TYPE_FISHEYE_RIGHT = 4,
  DATA_CHANNEL_TYPE_BSD_RIGHT_FRONT = 5,
  DATA_CHANNEL_TYPE_BSD_LEFT_FRONT = 6,
  DATA_CHANNEL_TYPE_FISHEYE_LEFT = 7,
  DATA_CHANNEL_TYPE_FISHEYE_REAR = 8,
  DATA_CHANNEL_TYPE_BELT = 9,
  DATA_CHANNEL_TYPE_OVERBOARD = 10,
  DATA_CHANNEL_TYPE_CARGO = 11,
  DATA_CHANNEL_TYPE_FACE_COUNT = 12,
  DATA_CHANNEL_TYPE_WATER = 13,
  DATA_CHANNEL_TYPE_DSM_BELT = 14,
  DATA_CHANNEL_TYPE_PASSENGER_FRONT = 15,
  DATA_CHANNEL_TYPE_PASSENGER_REAR = 16,
  DATA_CHANNEL_TYPE_HEAD_BLUR = 17,
  DATA_CHANNEL_TYPE_BSD_LEFT_REAR = 18,
  DATA_CHANNEL_TYPE_FACE_COUNT_EXT = 19,
  DATA_CHANNEL_TYPE_COUNT = 20
} _DATA_CHANNEL_TYPE_;

/* The slots of _ObjectEventDetectConfig. */
typedef enum QmPathSlot {
  QM_PATH_ADAS_MODEL = 0,
  QM_PATH_ADAS_SETTINGS = 1,
  QM_PATH_BSD_MODEL = 2,
  QM_PATH_BSD_RIGHT_FRONT_MODEL = 3,
  QM_PATH_FISHEYE_FRONT_MODEL = 4,
  QM_PATH_FISHEYE_MODEL = 5,
  QM_PATH_BELT_MODEL = 6,
  QM_PATH_OVERBOARD_MODEL = 7,
  QM_PATH_DSM_FACE_MODEL = 8,
  QM_PATH_FACE_LANDMARKS_MODEL = 9,
  QM_PATH_EYE_LANDMARKS_MODEL = 10,
  QM_PATH_FACE_VERIFICATION_MODEL = 11,
  QM_PATH_UNUSED = 12,
  QM_PATH_FACE_FEATURE = 13,
  QM_PATH_HEAD_POSE_DIR = 14,
  QM_PATH_CARGO_MODEL = 15,
  QM_PATH_WATER_NOZZLE_MODEL = 16,
  QM_PATH_WATER_MODEL = 17,
  QM_PATH_SURROUND_BLOCK = 18,
  QM_PATH_CAR_IMAGE = 19,
  QM_PATH_CAMERA_INTRINSICS = 20,
  QM_PATH_DSM_BELT_CHANNEL_MODEL = 21,
  QM_PATH_DSM_SMOKE_MODEL = 22,
  QM_PATH_DSM_CALL_MODEL = 23,
  QM_PATH_DSM_BELT_MODEL = 24,
  QM_PATH_PHONE_MODEL = 25,
  QM_PATH_WHEEL_MODEL = 26,
  QM_PATH_PASSENGER_MODEL = 27,
  QM_PATH_TSR_MODEL = 28,
  QM_PATH_HEAD_BLUR_MODEL = 29,
  QM_PATH_FACE_COUNT_MODEL = 30,
  QM_PATH_HEAD_MODEL = 31,
  QM_PATH_COUNT = 32
} QmPathSlot;

/* The files that the layer starts from. */
typedef struct _ObjectEventDetectConfig {
  char szPathName[QM_PATH_COUNT][256];
} _ObjectEventDetectConfig;
ADAS_ASSERT_SIZE(_ObjectEventDetectConfig, 8192);

/* The vehicle's state, given with each frame.
 *
 * `fVelocity` is taken from 0 to 254 km/h, the range of the host's own vehicle record; a finite
 * speed below 0 (reversing) counts as 0, standing, and one just under 255 as 254. Each channel
 * reads its own frames' speeds, on its own clock, and judges each frame by that camera's speed
 * alone, never by one given with another camera's frames. A speed that no vehicle can reach from
 * the one before (a sensor dead at 0, a spike) is held for at most 1 s, and a speed back within
 * reach of the one before such a fault ends it at once. 255 (a bus's "no value") and beyond, like
 * a value that is no finite number (NaN, an infinity), carries no speed: the channel keeps the
 * speed that it last took for 1 s of its time, then works with 0 until a speed comes. A channel
 * starts at 0. A lane departure that begins while the speed is below the lane warning's is warned
 * of once the speed is reached, as long as the vehicle is still at the line. */
typedef struct _CarInfoInput {
  float fVelocity; /* km/h */
  uint8_t reserved[28];
} _CarInfoInput;
ADAS_ASSERT_SIZE(_CarInfoInput, 32);

/* ---- A frame's result -------------------------------------------------------------------- */

/* Bits of _ObjectTrackEventResult.nEventType. */
enum {
  EVENT_LDW_LEFT = 0x1,
  EVENT_LDW_RIGHT = 0x2,
  EVENT_FCW = 0x4,
  EVENT_PCW = 0x8,
  EVENT_HMW = 0x10,
  EVENT_CROSSWALK = 0x20,
  EVENT_BSD_WARN = 0x40,
  EVENT_SMOKE = 0x80,
  EVENT_CALL = 0x100,
  EVENT_YAWN = 0x200,
  EVENT_NO_ALIGNMENT = 0x400,
  EVENT_CAMERA_SHIELD = 0x800,
  EVENT_ABNORMAL_IDENTITY = 0x1000, /* never raised */
  EVENT_ABSENT_DRIVER = 0x2000,
  EVENT_EYES_MASKED = 0x4000,
  EVENT_MOUTH_MASKED = 0x8000,
  EVENT_EYE_CLOSING = 0x10000,
  EVENT_SWINGING_LEFT = 0x20000,
  EVENT_SWINGING_RIGHT = 0x40000,
  EVENT_HEAD_UP = 0x80000,
  EVENT_HEAD_DOWN = 0x100000,
  EVENT_UFCW = 0x200000,
  EVENT_SEAT_BELT = 0x800000,
  EVENT_HANDS_OFF_WHEEL = 0x1000000,
  EVENT_PHONE = 0x2000000,
  EVENT_OVERBOARD = 0x4000000,
  EVENT_ABNORMAL_SOLIDLINECHANGE = 0x8000000,
  EVENT_ABNORMAL_INJECTNOWATER = 0x10000000,
  EVENT_CROSSWALK_PERSON = 0x20000000
};

enum { QM_MAX_RESULT_OBJECTS = 255, QM_FACE_LANDMARKS = 68, QM_FACE_FEATURE_LENGTH = 512 };

/* One object, in pixels of the 1280 x 720 camera image. */
typedef struct _ObjectInfo {
  int32_t nId;
  int32_t nDetectType; /* class code; its meaning depends on the channel */
  int32_t nLeft, nTop, nRight, nBottom;
  float fDistance;  /* forward: metres */
  float fTtc;       /* forward: time to collision, seconds */
  int32_t nTargetX; /* blind spot: where it touches the ground; overboard, doors: left + right */
  int32_t nTargetY;
} _ObjectInfo;
ADAS_ASSERT_SIZE(_ObjectInfo, 40);

/* What a channel found in one frame. Fields of other channels are 0. Valid during the callback
 * only, which runs once per event bit, or once with no bit. */
typedef struct _ObjectTrackEventResult {
  uint32_t nFrameId;   /* low half of the frame's count */
  uint32_t nTimeStamp; /* low half of the frame's time stamp, microseconds */
  int32_t nObjectNumber;
  _ObjectInfo objInfo[QM_MAX_RESULT_OBJECTS];
  uint32_t nEventType;
  int32_t nMainObjectId;   /* forward: -1 for none; overboard: an index */
  int32_t nFrameWindow[5]; /* with an event: nFrameId -10, -5, +0, +5, +10 */
  int32_t nDangerLevel;    /* blind spot: 1 (innermost area) to 3, or 0 */
  int32_t nFaceLandMarkNum;
  _QM_POINT stFaceLandMarks[QM_FACE_LANDMARKS];
  float fEyeRatio;
  int32_t leftLineType; /* 1 when this departure crosses a solid line */
  int32_t rightLineType;
  int32_t nCargoStatus;
  int32_t nCargoCloseStatus;
  int32_t nCargoLiftStatus;
  int32_t nCargoType;
  uint32_t nDsmFlags; /* why the driver's picture cannot be trusted; 0 when it can */
  /* Passengers counted on and off through this door since the library was loaded: a stop and
   * start of the channel or of the layer goes on from the totals it had. */
  int32_t nPassOnNum;
  int32_t nPassOffNum;
  float fSpeedLimit;    /* km/h; 0, since the detection does not run the sign classifier */
  float fLeftLineDist;  /* metres from the vehicle's left side to the line */
  float fRightLineDist; /* the same on the right */
  float fDsmValue2;
  float fHeadDeflection; /* degrees */
  float fMouthRatio;
  float fDsmScore[15]; /* one per driver observation */
  float fBeltScore[7]; /* one per cabin observation */
} _ObjectTrackEventResult;
ADAS_ASSERT_SIZE(_ObjectTrackEventResult, 10944);

/* The forward camera's lane lines, from outer left to outer right, in camera pixels. */
typedef struct _DARW_POINT_INFO {
  int32_t nPointX[4][600];
  int32_t nPointY[4][600];
  int32_t nPointCount[4]; /* at most 128 */
  int32_t nLaneId[4];     /* -1 when the line is absent */
  int32_t nLaneFlag[4];   /* -1 for a curb, else 0 */
  int32_t nLanePosition;  /* 1 in the leftmost lane, 2 in the rightmost, else 0 */
  int32_t nLaneCount;
} _DARW_POINT_INFO;
ADAS_ASSERT_SIZE(_DARW_POINT_INFO, 19256);

typedef struct _FACE_FEATURE_INFO {
  float fFaceFeature[QM_FACE_FEATURE_LENGTH];
  int32_t nFaceNum;   /* 0 or 1 */
  int32_t bbox[4];    /* left, top, right, bottom */
  float pitch, yaw;   /* degrees, without sign */
  int32_t nErrorCode; /* 0; 1 network error, 2 no usable face, 6 face too small */
} _FACE_FEATURE_INFO;
ADAS_ASSERT_SIZE(_FACE_FEATURE_INFO, 2080);

/* All run on the channel's worker thread. Their results are ignored. */
typedef int (*QmAlgResultFunc)(int nDataChannel, _ObjectTrackEventResult* pResult, void* pPrivData);
typedef int (*QmFishUndistortOutFunc)(int nDataChannel, _ObjectTrackEventResult* pResult,
                                      _HD_VIDEO_FRAME* pFrame, void* pPrivData);
typedef int (*QmAlgLaneLineFunc)(_DARW_POINT_INFO* pLanes, void* pPrivData);
typedef int (*QmFaceFeatureFunc)(_FACE_FEATURE_INFO* pFace, void* pPrivData);

/* ---- Warning parameters ------------------------------------------------------------------ */

/* Index into the per-event arrays of _EventWarnParamConfig. */
typedef enum QmEventIndex {
  LDW_LEFT_TYPE = 0, /* its switch serves both sides */
  LDW_RIGHT_TYPE = 1,
  FCW_TYPE = 2,
  PCW_TYPE = 3,
  HMW_TYPE = 4,
  CROSSWALK_TYPE = 5,
  BSD_TYPE = 6,
  SMOKE_TYPE = 7,
  CALL_TYPE = 8,
  YAWN_TYPE = 9,
  NO_ALIGNMENT_TYPE = 10,
  CAMERA_SHIELD_TYPE = 11,
  ABNORMAL_IDENTITY_TYPE = 12,
  ABSENT_DRIVER_TYPE = 13,
  EYES_MASKED_TYPE = 14,
  MOUTH_MASKED_TYPE = 15,
  EYE_CLOSING_TYPE = 16,
  SWINGING_LEFT_TYPE = 17,
  SWINGING_RIGHT_TYPE = 18,
  HEAD_UP_TYPE = 19,
  HEAD_DOWN_TYPE = 20,
  OVERBOARD_TYPE = 22,
  SEAT_BELT_TYPE = 23,
  HANDS_OFF_WHEEL_TYPE = 24,
  PHONE_TYPE = 25,
  EVENT_TYPE_COUNT = 26
} QmEventIndex;

/* Packed: everything behind bStartWarn is misaligned, and a pointer to it faults on ARM. Frame
 * counts are at 25 frames a second, times in milliseconds, speeds in km/h. */
typedef struct __attribute__((packed)) _EventWarnParamConfig {
  uint8_t bStartWarn[EVENT_TYPE_COUNT];
  int32_t nAbnormalWarnFrameCount[EVENT_TYPE_COUNT];   /* evidence before a warning */
  int32_t nNormalWarnFrameCount[EVENT_TYPE_COUNT];     /* absence before the event is over */
  int32_t nWarnIntervalFrameCount[EVENT_TYPE_COUNT];   /* between two warnings */
  float fAbnormalWarnScoreThreshold[EVENT_TYPE_COUNT]; /* degrees for the head directions */
  float fNormalWarnScoreThreshold[EVENT_TYPE_COUNT];
  int32_t nHmwTime;
  int32_t nPcwTime;
  int32_t nFcwHighTime;
  int32_t nUFcwTime;
  float fHmwVel;
  float fFcwVel;
  float fLdwVel;
  float fPcwLowVel;
  float fPcwHighVel;
  float fBsdFirstVel;
  float fBsdSecondVel;
  float fBsdThirdVel;
  int32_t nLdwDistance; /* centimetres by which the warning line is moved; may be negative */
  float fDsmVel;
} _EventWarnParamConfig;
ADAS_ASSERT_SIZE(_EventWarnParamConfig, 602);
