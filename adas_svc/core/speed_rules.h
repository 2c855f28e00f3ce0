// What the algorithm manager's loop makes of the vehicle's speed, once per cycle.

#pragma once

#include <cstdint>
#include <optional>

#include "adas/functions.h"

namespace zq::rpc {

/// Tells a new journey from slow traffic, for the driver-change rules.
enum SpeedStatus : int {
  kSpeedUnknown = 0,
  kSpeedStanding = 1,
  kSpeedPullingAway = 2,
  kSpeedUnderWay = 3,  ///< Reached the threshold for the first time, or after pulling away.
  kSpeedSlowedDown = 4,
  kSpeedUnderWayAgain = 5,
};

SpeedStatus NextSpeedStatus(SpeedStatus status, int speed_kmh, int threshold_kmh);

/// Asks the host for more blind-spot frames at speed, and for fewer again in slow traffic.
class BlindSpotFrameRate {
 public:
  /// The frames a second to ask for now, if that changes. `upper_kmh` is the speed above which
  /// the blind spots are not watched.
  std::optional<uint8_t> DynamicFrameChange(const _AlgoSwitchParms& on, int speed_kmh,
                                            int upper_kmh);

 private:
  bool SetBSDHighSpeed = false;
};

}  // namespace zq::rpc
