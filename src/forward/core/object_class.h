#pragma once

#include <cstdint>

/// The forward detector's classes and what is assumed about their real size.
namespace qm::forward {

enum QmClassType : int32_t {
  kPedestrian = 0,
  kCar = 1,
  kBus = 2,
  kTruck = 3,
  kVan = 4,
  kCrosswalk = 5,
  kRider = 6,
  kWideRider = 7,  ///< A three-wheeler or the like: tracked as a person, as wide as a car.
  kTrafficSign = 10,
  // A vehicle's rear face is detected separately from its whole body.
  kTruckTail = 19,
  kCarTail = 20,
  kVanTail = 21,
  kBusTail = 22,
};

/// How an object is tracked and which warning watches it.
enum TrackType : int32_t {
  kPersonTrack = 0,
  kVehicleTrack = 1,
  kUnvotedTrack = 2,
  kOtherTrack = 3,
  kMarkTrack = 4,
  kExtraMarkTrack = 5,
  kSignTrack = 7,
};

constexpr bool IsPersonClass(int c) { return c == kPedestrian || c == kRider || c == kWideRider; }
constexpr bool IsVehicleClass(int c) { return c >= kCar && c <= kVan; }
constexpr bool IsTailClass(int c) { return c >= kTruckTail && c <= kBusTail; }
constexpr bool IsHeavyClass(int c) { return c == kBus || c == kTruck; }

TrackType GetTrackType(int object_class);

/// The vehicle class of a tail class; any other class is returned as it is.
int get_obj_source_type(int object_class);

struct RangeMm {
  float min;
  float max;
};

struct ClassSize {
  RangeMm width;
  RangeMm height;
  float default_width_m;
  float default_height_m;
  float default_length_m;
};

/// A class that is no road user has unbounded ranges.
const ClassSize& SizeOfClass(int object_class);

}  // namespace qm::forward
