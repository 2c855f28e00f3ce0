#include "src/trackers/blind_spot/free_space.h"

#include <algorithm>

#include "src/trackers/blind_spot/map_coordinates.h"

namespace qm::trackers {
namespace {

/// Rows or columns, both ends included.
struct Span {
  int first;
  int last;
};

Span Only(int index) { return {index, index}; }
Span Around(int index, int reach) { return {index - reach, index + reach}; }
Span Between(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

struct Map {
  const uint8_t* cells;
  int width;
  int height;

  /// Cells outside the map are clear.
  int Count(Span rows, Span columns) const {
    if (cells == nullptr) return 0;
    int count = 0;
    for (int r = std::max(rows.first, 0); r <= std::min(rows.last, height - 1); ++r) {
      for (int c = std::max(columns.first, 0); c <= std::min(columns.last, width - 1); ++c) {
        count += cells[r * width + c] != 0 ? 1 : 0;
      }
    }
    return count;
  }
  bool Any(Span rows, Span columns) const { return Count(rows, columns) > 0; }
};

/// An object's foot among the maps of its frame.
struct Surroundings {
  Map curb, free_space, people, bikes;
  int row;
  int column;
  Span box_columns;
};

constexpr int kCurbReach = 2;      // rows to either side of a walk along a row
constexpr int kRowsAboveFoot = 8;  // in which the road around an object is looked for

/// The vehicle's path is the middle column.
bool JoinsCentre(const Surroundings& s) {
  constexpr int kLookAhead = 3;
  const int step = 2 * s.column < s.curb.width ? 1 : -1;
  for (int c = s.column; step * (s.curb.width - 2 * c) > 0; c += step) {
    if (s.curb.Any(Around(s.row, kCurbReach), Only(c))) return false;
    const bool on_road = s.free_space.Any(Only(s.row), Between(c, c + kLookAhead * step)) ||
                         s.free_space.Any(Around(s.row, 1), Only(c));
    if (!on_road) return false;
  }
  return true;
}

/// The vehicle's side runs along the bottom of the image.
bool JoinsBottom(const Surroundings& s) {
  constexpr int kVehicleRows = 8, kCurbReachColumns = 3, kMinRoadCells = 5;
  const Span down_to_vehicle = {s.row, s.curb.height - kVehicleRows - 1};
  return !s.curb.Any(down_to_vehicle, Around(s.column, kCurbReachColumns)) &&
         s.free_space.Count({s.row - kRowsAboveFoot, s.row - 1}, s.box_columns) >= kMinRoadCells;
}

/// The vehicle fills the image up to `vehicle_column`. People and bikes stand on the road, so they
/// do not interrupt it.
bool JoinsLeft(const Surroundings& s, int vehicle_column) {
  constexpr int kFirstCurbColumn = 11, kMinRoadCells = 2, kLookBack = 4;
  if (s.curb.Any(Around(s.row, kCurbReach), {kFirstCurbColumn, s.column})) return false;
  const Span around_foot = {s.row - kRowsAboveFoot, s.row + 2};
  if (s.free_space.Count(around_foot, s.box_columns) < kMinRoadCells) return false;
  const Span row = Only(s.row);
  for (int c = s.column; c > vehicle_column; --c) {
    const bool on_road = s.free_space.Any(row, {c, c + kLookBack}) ||
                         s.bikes.Any(row, {c, c + 1}) || s.people.Any(row, {c, c + 1});
    if (!on_road) return false;
  }
  return true;
}

}  // namespace

bool QmIfInFreespace(const _QM_BASE_OBJ& object, int32_t camera_id, const _DaxSegDataPointer& maps,
                     const _BSDConfig& config) {
  using Slot = _DaxSegDataPointer::Slot;
  constexpr int32_t kVehicleEdgeX = 206;  // working pixels
  const auto map = [&](Slot slot) {
    return Map{maps.pPlane[slot], config.nSegWidth, config.nSegHeight};
  };
  const auto column = [&](int32_t x) {
    return QmRtToSegmentCoordXSecond(config, static_cast<float>(x));
  };
  const _QM_RECT& box = object.stBox;
  const Surroundings surroundings = {map(Slot::kCurb),
                                     map(Slot::kFreeSpace),
                                     map(Slot::kPeople),
                                     map(Slot::kBike),
                                     object.nSegRow,
                                     object.nSegCol,
                                     {column(box.x), column(box.x + box.width) - 1}};
  switch (camera_id) {
    case kLeftRearCamera:
      return JoinsLeft(surroundings, column(kVehicleEdgeX));
    case kFrontFisheyeCamera:
      return JoinsCentre(surroundings);
    case kRightFisheyeCamera:
      return JoinsBottom(surroundings);
    default:
      return true;
  }
}

}  // namespace qm::trackers
