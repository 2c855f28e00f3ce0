/*
 * Maps a detector class to the way it is tracked, to the vehicle that a rear face belongs to, and
 * to its assumed real size. The lookups depend on the numeric values and order of the class enum.
 */
#include "src/forward/core/object_class.h"

#include <iterator>

namespace qm::forward {
namespace {

constexpr ClassSize kUnknownSize = {{0, 1e10f}, {0, 1e10f}, 1.4f, 1.8f, 1.5f};

// Indexed by class number, so the rows must follow the enum from 0 without a gap.
constexpr ClassSize kClassSizes[] = {
    // width, mm  height, mm    default width, height, length
    {{500, 800}, {1300, 1950}, 0.6f, 1.7f, 0.5f},      // kPedestrian
    {{1500, 2100}, {1450, 2050}, 1.8f, 1.55f, 4.75f},  // kCar
    {{2000, 2600}, {2350, 3400}, 2.5f, 3.35f, 10.0f},  // kBus
    {{1700, 3400}, {1900, 4800}, 2.55f, 3.0f, 10.0f},  // kTruck
    {{1800, 2250}, {1900, 2800}, 2.1f, 2.3f, 8.0f},    // kVan
    kUnknownSize,                                      // kCrosswalk
    {{550, 2000}, {1600, 1900}, 0.6f, 1.7f, 1.2f},     // kRider
    {{1200, 2000}, {1500, 2000}, 1.8f, 1.7f, 1.2f},    // kWideRider
};

}  // namespace

// A tail class is not a vehicle class here and gives `kOtherTrack`; `get_obj_source_type` turns it
// into its vehicle first.
TrackType GetTrackType(int object_class) {
  if (IsPersonClass(object_class)) return kPersonTrack;
  if (IsVehicleClass(object_class)) return kVehicleTrack;
  switch (object_class) {
    case 9:
      return kUnvotedTrack;
    case 16:
      return kMarkTrack;
    case 17:
      return kExtraMarkTrack;
    default:
      return kOtherTrack;
  }
}

int get_obj_source_type(int object_class) {
  // Ordered like the tail classes: `kVanTail` is 21, and 21 - 19 picks entry 2, `kVan`.
  constexpr QmClassType kVehicleOfTail[] = {kTruck, kCar, kVan, kBus};
  return IsTailClass(object_class) ? kVehicleOfTail[object_class - kTruckTail] : object_class;
}

const ClassSize& SizeOfClass(int object_class) {
  const bool listed = object_class >= 0 && object_class < static_cast<int>(std::size(kClassSizes));
  return listed ? kClassSizes[object_class] : kUnknownSize;
}

}  // namespace qm::forward
