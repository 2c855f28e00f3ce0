#pragma once

#include <atomic>
#include <mutex>

namespace zq::rpc {

/// Guards the whole parameter store. Hold it from `GetInstance()` to the last read of a record.
/// Recursive, because mediator handlers take it again on the thread of a sender that holds it.
extern std::recursive_mutex gAllParamLock;

// Raised on the host-API thread once the store holds new values. A reader clears its flag first
// (`exchange(false)`) and then reads the store, so a change made meanwhile is not lost.
extern std::atomic<bool> gAdasParamChanged;  ///< Forward warning settings.
extern std::atomic<bool> gDmsParamChanged;   ///< Driver-monitoring settings.
extern std::atomic<bool> gAdasCamChanged;    ///< Forward camera geometry or calibration.

/// Bench mode: the forward warnings are judged as if the vehicle drove at 66 km/h.
extern std::atomic<bool> g_Speed66;

}  // namespace zq::rpc
