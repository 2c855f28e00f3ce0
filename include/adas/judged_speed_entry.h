// The layer's frame entry for the service, which has already read the host's speed through the
// vehicle's speed model (adas/vehicle_speed.h). C++ only; not offered to hosts.

#pragma once

#include "adas/layer_types.h"

namespace zq::vehicle {

/// As `ZqObjectEventDetectFunc`, but `car_info->fVelocity` is a speed that the vehicle's speed
/// model has already given, within its range: the channel takes it as it stands, so that a value
/// the model held back reaches the stages when the model lets it go, not a second hold later. A
/// speed that is no finite number counts as unknown and reads as the slowest.
[[nodiscard]] int FeedJudgedFrame(unsigned channel, const _HD_VIDEO_FRAME* frame,
                                  const _CarInfoInput* car_info, unsigned algorithm_id);

}  // namespace zq::vehicle
