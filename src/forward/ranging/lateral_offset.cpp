/*
 * Finds an object's sideways position by turning one image column into metres and moving half a
 * width from that edge to the middle. `GetXDist` scales the column's offset from the vanishing
 * column by the range already stored in the group, and passes near, low-lying or crossing objects
 * to `GetXDist2`, which projects a point on the box's bottom row onto the road instead. The
 * group's distances and its tail match must therefore be up to date before `GetXDist` is called.
 */
#include "src/forward/ranging/lateral_offset.h"

#include <cmath>

#include "src/forward/ranging/ground_distance.h"
#include "src/forward/ranging/real_size.h"

namespace qm::forward {
namespace {

float HalfWidth(const _AD_GROUP& group) {
  return 0.5f * (group.fWidth > 0 ? group.fWidth : GetDefaultWidth(group));
}

bool IsLargeVehicleClass(int object_class) {
  return IsHeavyClass(object_class) || object_class == kVan;
}

bool IsNearWithoutTail(const Frame& frame, const _AD_GROUP& group) {
  if (group.nClass == kWideRider) return group.fCalDist < 35;
  if (frame.TailMatchedWithin(group, 2)) return false;
  if (group.nClass == kCar) return group.fCalDist < 35;
  return IsLargeVehicleClass(group.nClass) && group.fDistance < 25 &&
         Bottom(group.stRect) > static_cast<float>(frame.settings.ptVanishing.y);
}

}  // namespace

float GetXDist(const Frame& frame, const _AD_GROUP& group) {
  if (IsNearWithoutTail(frame, group)) return GetXDist2(frame, group);
  const float vanish_x = frame.VanishX();
  // By similar triangles, a column 100 px right of the vanishing column, at 20 m from the camera
  // and a focal length of 1000 px, lies 2 m to the right. `FrontM` is added because `fDistance`
  // counts from the vehicle's front.
  const auto offset_at = [&](float column) {
    return (std::trunc(column) - vanish_x) * (group.fDistance + frame.FrontM()) / frame.FocalX();
  };

  const Box& tail = group.stTailRect;
  if (group.IsVehicle() && frame.TailMatched(group)) {
    return vanish_x <= tail.x ? offset_at(tail.x) + HalfWidth(group)
                              : offset_at(Right(tail) - 1) - HalfWidth(group);
  }
  const bool tail_sunk = group.IsVehicle() && group.fCalDist < 25 &&
                         tail.y > static_cast<float>(frame.settings.ptVanishing.y) + 10;
  if (tail_sunk || group.IsCrossing()) return GetXDist2(frame, group);

  const Box& box = group.stRect;
  // Without a matched tail the outer edge is taken, since the inner one may belong to the object's
  // visible side and not to its rear.
  if (vanish_x < box.x) return offset_at(Right(box)) - HalfWidth(group);
  if (vanish_x > Right(box)) return offset_at(box.x) + HalfWidth(group);
  return offset_at(CenterX(group.IsVehicle() && tail.width > 0 ? tail : box));
}

float GetXDist2(const Frame& frame, const _AD_GROUP& group) {
  const Box& box = group.stRect;
  // A row on the horizon has no road point.
  const float row =
      std::max(std::trunc(Bottom(box)), static_cast<float>(frame.settings.ptVanishing.y) + 1);
  if (Within(frame.VanishX(), box.x, Right(box))) return RoadPointAt(CenterX(box), row).lateral;

  // A crossing object shows its length, so half of that leads to its middle.
  const float half_extent =
      group.IsCrossing() ? 0.5f * get_default_length(group) : HalfWidth(group);
  const bool narrow = box.width < 1.1f * box.height;
  const bool use_tail = frame.TailMatched(group) && (narrow || IsLargeVehicleClass(group.nClass));
  if (frame.VanishX() < box.x) {
    const bool cut = narrow && Right(box) >= frame.Width() - 10;
    const float column = use_tail ? group.stTailRect.x : cut ? Right(box) : box.x;
    return RoadPointAt(column, row).lateral + half_extent;
  }
  const bool cut = narrow && box.x <= 10;
  const float column = use_tail ? Right(group.stTailRect) : cut ? box.x : Right(box);
  return RoadPointAt(column, row).lateral - half_extent;
}

}  // namespace qm::forward
