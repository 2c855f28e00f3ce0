// The few values that the algorithm objects share with each other and with the service core.
// The exported ones are those of adas/service_state.h, which a host sees as plain integers of the
// same width and sign. No file can include both headers.
#pragma once

#include <atomic>
#include <cstdint>

#include "adas/export.h"

namespace zq::rpc {

/// 1 while the front driver camera is the source of driver monitoring, 0 while the rear one is.
extern "C" ADAS_API std::atomic<uint8_t> DMS_CHANNEL_FRONT;

inline constexpr uint8_t kFrontDriverCamera = 0x20;
inline constexpr uint8_t kRearDriverCamera = 0x40;

/// The camera that every driver alarm names in its attribute; 0 when there is only one.
inline std::atomic<uint8_t> g_dmsChannelType{0};

/// Asks the frame router to log every blind-spot frame.
extern "C" ADAS_API std::atomic<uint8_t> g_f360BsdFrameLog;

/// Millisecond tick of the last lane-departure, forward-collision or headway event.
inline std::atomic<uint64_t> g_nAdasAlarmHappenTick{0};

/// Set by the host's debug request; 100 switches the radar logs on.
ADAS_API extern std::atomic<uint32_t> g_nTestVal1;
ADAS_API extern std::atomic<int32_t> g_nTestVal2;

}  // namespace zq::rpc
