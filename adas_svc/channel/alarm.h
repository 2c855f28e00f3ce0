// Alarms do not cross the packet channel: the library calls the host directly.
#pragma once

#include <cstdint>

#include "adas_svc/base/host_link.h"
#include "adas_svc/base/real_time_info.h"

namespace zq::rpc {

struct Alarm {
  WarnAudio id;
  uint8_t attribute;
  uint8_t flag;
  uint64_t raised_at_ms;
};

/// Numbers the alarm and calls the host's `ASI_OnEventInd` with it, on this thread and never while
/// another alarm is being delivered.
void DeliverAlarm(void* context, const Alarm& alarm, const tagAsiRealTimeInfo& vehicle);

}  // namespace zq::rpc
