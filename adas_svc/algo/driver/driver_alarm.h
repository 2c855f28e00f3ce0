#pragma once

#include <cstdint>

#include "adas_svc/algo/shared_flags.h"
#include "adas_svc/base/host_link.h"

namespace zq::rpc {

// Sub-kinds of the fatigue alarm; plain eye closing has none.
inline constexpr uint8_t kFatigueYawn = 2;
inline constexpr uint8_t kFatigueBlinking = 4;

/// Raises an alarm of the driver camera: its attribute names the camera and the sub-kind.
inline void RaiseDriverAlarm(WarnAudio id, uint8_t sub_kind = 0, uint8_t flag = 0) {
  zq_play_audio(id, g_dmsChannelType | sub_kind, flag);
}

/// Classes of the driver channel's objects.
enum DriverObjectClass : int32_t { kFaceClass = 1, kCigaretteClass = 2, kPhoneClass = 3 };

/// How often an event was seen, refused by its filter, and passed over for a graver one.
struct EventCounters {
  uint32_t seen = 0;
  uint32_t not_passed = 0;
  uint32_t suppressed = 0;
};

}  // namespace zq::rpc
