// The alarm callback that the library leaves to its host. The calls made here raise no alarm.

#include "adas/service.h"

extern "C" int ASI_OnEventInd(void* /*context*/, uint32_t /*tick_ms*/,
                              const ASI_AlarmEvent* /*event*/) {
  return 0;
}
