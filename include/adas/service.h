/* The interface between the service and the host that loads it. */

#pragma once

#include <stdint.h>

#include "adas/export.h"

ADAS_BEGIN_C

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
