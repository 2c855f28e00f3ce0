#pragma once

#include <cstdint>
#include <string>

#include "src/common/forward_records.h"
#include "src/common/forward_state.h"
#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

/// Writes the tracked objects as output records. Every `objects` has room for `kMaxOutputObjects`,
/// and every function that takes it returns the number written.
namespace qm::forward {

/// The main target, the other proven groups, the newly confirmed signs and the crosswalk.
/// Distances are advanced by `latency_s`.
int qm_set_groupinfo_compensation(const Frame& frame, const __AD_DATA_BUS& bus,
                                  _AD_OBJECT_DETECT* objects, float latency_s)
    ADAS_REQUIRES(g_forward_state_mutex);

/// An object's standard deviations over its last seven frames, in whole metres and m/s.
struct _AD_OBJ_EXT_INFO {
  uint8_t nDistanceStd;
  uint8_t nLateralStd;
  uint8_t nRelSpeedStd;
  uint8_t nLateralSpeedStd;
};

/// `qmSetGroupInfo`, with a spread for each record; zero for signs and the crosswalk.
int qmSetMoreGroupInfo(__AD_DATA_BUS& bus, _AD_OBJECT_DETECT* objects, _AD_OBJ_EXT_INFO* spreads)
    ADAS_REQUIRES(g_forward_state_mutex);

/// Every group, proven or not, most important first. Positions are corrected for the camera's yaw,
/// moved by `offset_m` and multiplied by `scale`, which brings them into another sensor's frame.
int qmExtSetGroupInfo(const Frame& frame, const __AD_DATA_BUS& bus, _AD_OBJECT_DETECT* objects,
                      int scale, _QM_FLOAT_POINT offset_m);

/// Where to look closely in the next frame: left, top, right and bottom in camera pixels.
struct FocusRegion {
  int32_t left, top, right, bottom;
  bool is_vehicle;  ///< False only for a person.
};

/// Where to look without a main target: the middle of the road ahead.
inline constexpr FocusRegion kMiddleOfTheRoad{100, 300, 800, 500, true};

/// The main target's box, or without one `kMiddleOfTheRoad`. Marks that group.
FocusRegion QmGetNextFrameMainObjPosition(const __AD_DATA_BUS& bus);

/// Writes and reads the frame's diagnostic text.
void log_ext_msg(const Frame& frame, const __AD_DATA_BUS& bus) ADAS_REQUIRES(g_forward_state_mutex);
std::string qmGetExtMsg() ADAS_REQUIRES(g_forward_state_mutex);

}  // namespace qm::forward
