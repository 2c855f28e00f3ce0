#pragma once

#include <cstdint>

#include "src/common/road_info.h"
#include "src/common/vehicle_signals.h"

namespace qm::forward {

enum DepartureSide : int8_t { kNoDeparture = 0, kDepartureLeft = 1, kDepartureRight = 2 };

/// Turns the single frame in which a line is touched into a warning that lasts six seconds, unless
/// the driver is signalling to that side; a touch of the other line within them starts its own.
/// Forward worker thread only.
class DepartureLatch {
 public:
  struct Warning {
    DepartureSide side;
    bool solid_line;  ///< Told only at the warning's onset.
  };

  /// `touch_flags` holds the `WarnFlag` of a touch confirmed in this frame.
  [[nodiscard]] Warning Update(uint32_t touch_flags, const _QM_CAN_INFO_512& can,
                               const __QM_ROAD_INFO& road, uint32_t frame_index);

 private:
  DepartureSide nLdwLatchSide = kNoDeparture;
  uint32_t nLdwLatchFrame = 0;
};

}  // namespace qm::forward
