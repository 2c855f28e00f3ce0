/* State of the service that a host may look at. The service's threads change it at any time. */

#pragma once

#include <stdint.h>

#include "adas/export.h"

ADAS_BEGIN_C

/* 1 while driver monitoring takes the front driver camera, 0 while it takes the rear one. */
ADAS_API extern volatile uint8_t DMS_CHANNEL_FRONT;

/* 1 while every surround frame is logged. */
ADAS_API extern volatile uint8_t g_f360BsdFrameLog;

/* The camera-occlusion detector's settings, as last read from its file. */
ADAS_API extern int32_t g_SigmaGT; /* -1 when the file is missing or incomplete */
ADAS_API extern int32_t g_SustainC;
ADAS_API extern float g_MaxR;
ADAS_API extern float g_ZoomR;

ADAS_END_C

#ifdef __cplusplus
namespace zq::rpc {

/* The test values of the host's last debug request. */
ADAS_API extern volatile uint32_t g_nTestVal1;
ADAS_API extern volatile int32_t g_nTestVal2;

}  // namespace zq::rpc
#endif
