// What the IMU-aided lane tracking remembers of a frame, and the queue of the last four.
#pragma once

#include <array>
#include <cstdint>

#include "src/lane/geometry/arc_model.h"

namespace qm::lane {

struct _LaneStatus {
  static constexpr int kNewLane = -1;

  int64_t time_ms = 0;
  float camera_height_m = 0;
  float curvature = 0;  ///< 1/m
  Vec3 rotation;        ///< Of the camera against the road, its tilt included.

  // One entry for each of the frame's groups that was accepted as a lane.
  ImageLanes lanes;
  LaneOffsets offsets;
  BoundedList<int, kMaxArcLanes> identities;  ///< The same lane in the previous record.

  LaneOffsets group_offsets;  ///< One for each group; 0 where it is no lane.
};

void LaneStatusInit(_LaneStatus& status, float camera_height_m, int64_t time_ms);

struct _CircularQueue {
  static constexpr int kCapacity = 4;

  std::array<_LaneStatus, kCapacity> slots;
  int front = 0;
  int size = 0;
};

inline void CircularQueueClear(_CircularQueue& queue) { queue.front = queue.size = 0; }
inline void CircularQueueInit(_CircularQueue& queue) { CircularQueueClear(queue); }
constexpr int CircularQueueCapacity() { return _CircularQueue::kCapacity; }
inline int CircularQueueSize(const _CircularQueue& queue) { return queue.size; }
inline int Remains(const _CircularQueue& queue) { return CircularQueueCapacity() - queue.size; }

/// Drops the oldest record; false when there is none.
bool CircularQueuePop(_CircularQueue& queue);
/// A full queue drops its oldest record first. Returns the number of free places.
int CircularQueuePush(_CircularQueue& queue, const _LaneStatus& status);
/// The record `index` places after the oldest, and the newest. The queue must hold it.
[[nodiscard]] const _LaneStatus& CircularQueueAt(const _CircularQueue& queue, int index);
[[nodiscard]] const _LaneStatus& CircularQueueBack(const _CircularQueue& queue);

}  // namespace qm::lane
