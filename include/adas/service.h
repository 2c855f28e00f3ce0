/* The interface between the service and the host that loads it. */

#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "adas/export.h"
#include "adas/layer_calibration.h"
#include "adas/video_frame.h"

ADAS_BEGIN_C

/* ---- Start and control ---- */

/* The first call starts the service, which then listens for the host on its channel. A later call
 * reopens the channel when gReopenPktCh is set, and clears that. Always 0. The service stops by
 * itself when the host exits or unloads the library. */
ADAS_API int ASI_InitSvcInstance(void);
ADAS_API extern uint8_t gReopenPktCh;

/* 1 once the service has started its algorithms. Frames are routed about a second later. */
ADAS_API extern uint8_t g_HT6Initted;

enum ASI_AlgoStatus {
  ASI_ALGO_PAUSE = 1, /* the forward, driver, blind-spot and cabin functions, until RESUME, */
                      /* whatever settings are given meanwhile; given before the functions */
                      /* have started (while the parameters load), they start paused */
  ASI_ALGO_RESUME = 2,
  ASI_ALGO_EXIT = 3, /* for good; waits for the workers, so never from ASI_OnEventInd */
};

/* Acts for camera id 0 or 31 only, and for the statuses above; for any other it does nothing and
 * answers 0. `context` is only logged. -1 when the service does not run.
 * ASI_ALGO_EXIT ends the functions until the process ends; the channel to the host stays open.
 * After it every call here, a second exit too, does nothing and answers 0, and ASI_WriteImageFrame
 * answers as before (0, or -1 for a size of 0) while its frames reach no function. */
ADAS_API int ASI_ControlAlgoStatus(void* context, int camera_id, int status);

/* The service calls `monitor` as frames reach its functions, for a watchdog, on the thread of the
 * function that reports. Null keeps the present one. The answer is always 0 and says nothing,
 * neither whether `monitor` was taken nor which one is in force. */
typedef void (*ASI_MonitorFunc)(uint32_t code, uint32_t value, const char* text, bool flag);
ADAS_API int SetWriteMonitorFunc(ASI_MonitorFunc monitor);

/* Not supported: both log that and return 0. */
ADAS_API int ASI_SetRectify360Callback(const void* callable);
ADAS_API int ASI_SetFusion360Callback(const void* callable);

/* ---- Calibration ---- */

/* Stores `point`, the forward camera's vanishing point, into the warning parameters as a host's
 * SET request would. It has the form of a calibration result callback; `user` is not read. The
 * store runs on the service's channel thread. A null `point` is ignored. */
ADAS_API void ProcessAdasAutoCalibResult(const _CalibrationPoint* point, void* user);

/* ---- Frames ---- */

enum ASI_CameraId {
  ASI_CAMERA_FORWARD = 1,
  ASI_CAMERA_DRIVER = 2,
  ASI_CAMERA_LEFT = 5,  /* serves as ASI_CAMERA_LEFT_REAR */
  ASI_CAMERA_RIGHT = 6, /* serves as ASI_CAMERA_RIGHT_REAR */
  ASI_CAMERA_FRONT = 7,
  ASI_CAMERA_REAR = 8,
  ASI_CAMERA_LEFT_REAR = 9,
  ASI_CAMERA_RIGHT_REAR = 10,
  ASI_CAMERA_LEFT_FRONT = 11,
  ASI_CAMERA_RIGHT_FRONT = 12,
  ASI_CAMERA_CABIN = 13,
  ASI_CAMERA_LOAD = 14,
  ASI_CAMERA_SURROUND_FRONT = 15,
  ASI_CAMERA_SURROUND_RIGHT = 16,
  ASI_CAMERA_SURROUND_REAR = 17,
  ASI_CAMERA_SURROUND_LEFT = 18,
  ASI_CAMERA_DRIVER_REAR = 19,
  ASI_CAMERA_FRONT_DOOR = 20,
  ASI_CAMERA_REAR_DOOR = 21,
  ASI_CAMERA_ID_COUNT = 31,
};

/* Hands over a 1280 x 720 NV12 frame of `size` bytes in a block of the platform's pool, which is
 * the host's again on return. The call may hold its thread until the frame is 40 ms old, so each
 * camera needs its own. Without a frame it records `status` as the camera's process status. -1 when
 * the service does not run or `size` is 0; otherwise 0, also for a frame that the service cannot
 * use, so the host checks its frames itself. Every function takes the same frames, those that
 * QmObjectEventDetect in adas/layer.h takes: 1280 x 720, packed (rows of `width` bytes, chroma
 * right after luma), inside one pool block; `size` is not checked beyond 0. It drops any other
 * frame, whatever its thinning, and only the log tells ("feed error", at a function's 10th frame
 * and every 200th after). A frame is told from the one before by its stamp, as
 * QmObjectEventDetect says: one whose stamp moved is new whatever its `count`, and the same
 * capture handed over again under the same stamp is analysed once. The forward camera analyses
 * one frame per 0.12 s of its stamps, and every frame of a camera slower than that or of stamps
 * that show no pace, as QmObjectEventDetect says. */
ADAS_API int ASI_WriteImageFrame(int status, int camera_id, _HD_VIDEO_FRAME* frame, unsigned size);

/* ---- Alarms ---- */

/* An alarm's id is the first id of its group plus its number in the group. */
enum ASI_AlarmGroup {
  ASI_ALARM_GROUP_ROAD = 1,       /* The road ahead; ids from 43. */
  ASI_ALARM_GROUP_DRIVER = 2,     /* The driver and the cabin; ids from 6. */
  ASI_ALARM_GROUP_BLIND_SPOT = 3, /* Blind spots and the load; ids from 96. */
};

/* One alarm, with the vehicle's state as the host last reported it. Reserved bytes are 0. */
typedef struct ASI_AlarmEvent {
  uint32_t sequence; /* 1 for the process's first alarm. */
  uint8_t flag;      /* 0, 128 for a pre-alarm, or a level. */
  uint8_t number;    /* Within the group. */
  uint8_t reserved1[2];
  uint8_t attribute; /* The camera, the side or the sub-kind. */
  uint8_t reserved2[2];
  uint8_t speed_kmh;
  uint32_t altitude;
  uint32_t raised_at_ms; /* The platform's tick. */
  uint8_t bcd_time[6];   /* Year within the century, month, day, hour, minute, second. */
  uint16_t vehicle_status;
  uint8_t group; /* An ASI_AlarmGroup. */
  uint8_t reserved3[27];
} ASI_AlarmEvent;
ADAS_ASSERT_SIZE(ASI_AlarmEvent, 56);

/* THE HOST DEFINES AND EXPORTS THIS FUNCTION. The library calls it from its own threads, one alarm
 * at a time, so a host that blocks here holds every camera's alarms up. `context` is opaque,
 * `event` is valid during the call only, and the result is ignored. */
ADAS_API int ASI_OnEventInd(void* context, uint32_t tick_ms, const ASI_AlarmEvent* event);

ADAS_END_C
