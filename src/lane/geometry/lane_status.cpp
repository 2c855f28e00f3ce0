/*
 * Keeps records in a ring over a fixed array, where `front` marks the oldest and `size` counts
 * those held, and readies a working record for its next frame.
 */
#include "src/lane/geometry/lane_status.h"

namespace qm::lane {
namespace {

// Wraps round the end: with `front` at 3, index 2 lies in slot (3 + 2) % 4 = 1.
int SlotOf(const _CircularQueue& queue, int index) {
  return (queue.front + index) % CircularQueueCapacity();
}

}  // namespace

void LaneStatusInit(_LaneStatus& status, float camera_height_m, int64_t time_ms) {
  status.time_ms = time_ms;
  status.camera_height_m = camera_height_m;
  status.curvature = 0;
  status.rotation = {};
  status.lanes.clear();
  status.offsets.clear();
  status.identities.clear();
  status.group_offsets.clear();
}

bool CircularQueuePop(_CircularQueue& queue) {
  if (queue.size == 0) return false;
  queue.front = SlotOf(queue, 1);
  --queue.size;
  return true;
}

int CircularQueuePush(_CircularQueue& queue, const _LaneStatus& status) {
  if (Remains(queue) == 0) CircularQueuePop(queue);
  // The old size is the index of the first free place, so it grows only after use.
  queue.slots[SlotOf(queue, queue.size++)] = status;
  return Remains(queue);
}

const _LaneStatus& CircularQueueAt(const _CircularQueue& queue, int index) {
  return queue.slots[SlotOf(queue, index)];
}

const _LaneStatus& CircularQueueBack(const _CircularQueue& queue) {
  return CircularQueueAt(queue, CircularQueueSize(queue) - 1);
}

}  // namespace qm::lane
