#include "src/forward/warn/departure_latch.h"

#include <algorithm>
#include <iterator>

#include "src/common/forward_records.h"

namespace qm::forward {
namespace {

constexpr uint32_t kHoldFrames = 50;

bool IsSolid(const RoadLine& line) {
  constexpr int32_t kSolidTypes[] = {10, 11, 15, 16, 20, 22};
  return std::count(std::begin(kSolidTypes), std::end(kSolidTypes), line.nLineType) > 0;
}

}  // namespace

DepartureLatch::Warning DepartureLatch::Update(uint32_t touch_flags, const _QM_CAN_INFO_512& can,
                                               const __QM_ROAD_INFO& road, uint32_t frame_index) {
  const bool left = (touch_flags & kWarnLdwLeft) != 0;
  const bool right = (touch_flags & kWarnLdwRight) != 0;
  DepartureSide side = kNoDeparture;
  if (left && can.nTurnLeft != 1) {
    side = kDepartureLeft;
  } else if (right && can.nTurnRight != 1) {
    side = kDepartureRight;
  }

  // A departure to the other side takes the hold over: the vehicle has crossed the lane.
  if (side != kNoDeparture && side != nLdwLatchSide) {
    nLdwLatchSide = side;
    nLdwLatchFrame = frame_index;
  }
  // Unsigned, so that a frame counter that restarts ends the hold.
  const uint32_t age = frame_index - nLdwLatchFrame;
  if (age > kHoldFrames) nLdwLatchSide = side;

  const bool touches_solid =
      (left && IsSolid(road.line[kMainLeft])) || (right && IsSolid(road.line[kMainRight]));
  return {nLdwLatchSide, nLdwLatchSide != kNoDeparture && age <= 1 && touches_solid};
}

}  // namespace qm::forward
