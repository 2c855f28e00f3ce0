// The forward radar's CAN records, which the host passes on as they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zq::rpc {

/// The radar's steps are 0.2 m, so decimetres hold its distances exactly.
struct RadarObject {
  uint8_t id;
  int ahead_dm;
  int lateral_dm;
};

/// The nearest object in the vehicle's lane between 2 m and 50 m. Reads whole records only.
std::optional<RadarObject> FindNearestRadarObject(const uint8_t* records, size_t size);

}  // namespace zq::rpc
