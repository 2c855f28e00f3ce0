#include "src/common/seg_planes.h"

#include <atomic>
#include <cstddef>
#include <initializer_list>

#include "adas/layer_types.h"

namespace qm {
namespace {

using Planes = _DaxSegDataPointer;
using Slot = Planes::Slot;

constexpr size_t kBlindSpotPlaneBytes = 128 * 80;
constexpr size_t kFisheyePlaneBytes = 160 * 80;
constexpr size_t kWaterPlaneBytes = 80 * 48;

std::atomic<Planes*> g_pfDaxSegData{nullptr};

void PointAtPlanes(uint8_t* buffer, size_t plane_bytes, std::initializer_list<Slot> order,
                   Planes* entry) {
  for (const Slot slot : order) {
    entry->pPlane[slot] = buffer;
    buffer += plane_bytes;
  }
}

void PointAtBlindSpotPlanes(uint8_t* buffer, size_t plane_bytes, Planes* entry) {
  PointAtPlanes(buffer, plane_bytes,
                {Planes::kWhiteLine, Planes::kBike, Planes::kPeople, Planes::kFreeSpace,
                 Planes::kCurb, Planes::kCar, Planes::kLane, Planes::kLineColour, Planes::kSpare6,
                 Planes::kWhiteBroken, Planes::kSpare9, Planes::kWheels},
                entry);
}

uint8_t* PlaneOf(int index, Slot slot) {
  const Planes* entry = GetSegDataPointer(index);
  return entry == nullptr ? nullptr : entry->pPlane[slot];
}

}  // namespace

void ConvertDetectToTrackSeg(uint8_t* buffer, _DaxSegDataPointer* entry, int channel_type) {
  switch (channel_type) {
    case DATA_CHANNEL_TYPE_ADAS:
      PointAtPlanes(buffer, kSegPlaneBytes,
                    {Planes::kCurb, Planes::kLane, Planes::kFreeSpace, Planes::kWhiteBroken,
                     Planes::kWhiteLine, Planes::kLineColour},
                    entry);
      entry->pPlane[Planes::kZebra] = entry->pPlane[Planes::kWhiteBroken];
      break;
    case DATA_CHANNEL_TYPE_BSD_RIGHT_REAR:
    case DATA_CHANNEL_TYPE_BSD_RIGHT_FRONT:
    case DATA_CHANNEL_TYPE_BSD_LEFT_FRONT:
    case DATA_CHANNEL_TYPE_BSD_LEFT_REAR:
      PointAtBlindSpotPlanes(buffer, kBlindSpotPlaneBytes, entry);
      break;
    case DATA_CHANNEL_TYPE_FISHEYE_FRONT:
    case DATA_CHANNEL_TYPE_FISHEYE_RIGHT:
    case DATA_CHANNEL_TYPE_FISHEYE_LEFT:
    case DATA_CHANNEL_TYPE_FISHEYE_REAR:
      PointAtBlindSpotPlanes(buffer, kFisheyePlaneBytes, entry);
      break;
    case DATA_CHANNEL_TYPE_WATER:
      PointAtPlanes(buffer, kWaterPlaneBytes, {Planes::kPeople, Planes::kFreeSpace, Planes::kCurb},
                    entry);
      break;
    default:
      break;
  }
}

void QmSetCnnSegDataToDataPointer(uint8_t* buffer, _DaxSegDataPointer* entry) {
  PointAtPlanes(buffer, kSegPlaneBytes, {Planes::kFreeSpace, Planes::kLane, Planes::kCurb}, entry);
  entry->pPlane[Planes::kLineColour] = buffer + 4 * kSegPlaneBytes;
}

void SetDataSegPointerArm(_DaxSegDataPointer* table) { g_pfDaxSegData = table; }

void SetDataSegPointer(void* value, void** slot) { *slot = value; }

_DaxSegDataPointer* GetSegDataPointer(int index) {
  Planes* table = g_pfDaxSegData;
  return table != nullptr && index >= 0 && index < kSegTableEntries ? table + index : nullptr;
}

uint8_t* GetLaneSegMap(int index) { return PlaneOf(index, Planes::kLane); }
uint8_t* GetLaneSegFreeSpaceMap(int index) { return PlaneOf(index, Planes::kFreeSpace); }
uint8_t* GetLaneSegCurbMap(int index) { return PlaneOf(index, Planes::kCurb); }
uint8_t* GetSegPeopleMap(int index) { return PlaneOf(index, Planes::kPeople); }
uint8_t* GetSegCarMap(int index) { return PlaneOf(index, Planes::kCar); }
uint8_t* GetSegBikeMap(int index) { return PlaneOf(index, Planes::kBike); }
uint8_t* GetSegWheelsMap(int index) { return PlaneOf(index, Planes::kWheels); }
uint8_t* GetSegWhiteBrokenMap(int index) { return PlaneOf(index, Planes::kWhiteBroken); }

}  // namespace qm
