/*
 * Decides how large an object is taken to be, and divides that size times the focal length by its
 * pixels to get a distance. The size comes from the group's own samples where there are enough,
 * else from a usual value held within the group's band in millimetres. `AchieveWorldWidth` and
 * `AchieveWorldHeight` store the size together with its product with the focal length, and
 * `ModifyGroupDisPara` must keep the two in step when it moves a band. The validity checks can
 * clear the samples, which changes what the later getters return.
 */
#include "src/forward/ranging/real_size.h"

#include <algorithm>
#include <atomic>

#include "src/common/numeric_cast.h"

namespace qm::forward {
namespace {

// Fewer samples than this do not yet outweigh the class's usual size.
constexpr int kMinSamples = 3;

// Atomic, so the setter and the getter may run on different threads without a data race.
std::atomic<float> g_fVehicleWidth{0};

float Mean(double sum, int count) { return static_cast<float>(sum / count); }

bool IsValidSize(float size_mm, RangeMm range, int32_t& count, double& sum_m) {
  const double sum_mm = 1000 * sum_m;
  // The sum is compared with the limits times the count, which spares a division. Four samples
  // that sum to 10 m against a maximum of 2000 mm give 10000 > 8000, so they are cleared. The new
  // size is still judged on its own below.
  if (count > 0 && (sum_mm < count * double{range.min} || sum_mm > count * double{range.max})) {
    count = 0;
    sum_m = 0;
  }
  return Within(size_mm, range.min, range.max);
}

const ClassSize& VehicleLimits(const _AD_GROUP& group) {
  // Classes that are not vehicles borrow the `kCrosswalk` entry, so its ranges must stay wide
  // enough to leave their sizes as they are.
  return SizeOfClass(IsVehicleClass(group.nClass) ? group.nClass : kCrosswalk);
}

/// `usual_m` held within the band of widths learned for a group, in metres.
float HeldInBand(float usual_m, int32_t min_mm, int32_t max_mm) {
  const float usual_mm = 1000 * usual_m;
  if (usual_mm > static_cast<float>(max_mm)) return Frame::Metres(max_mm);
  if (usual_mm < static_cast<float>(min_mm)) return Frame::Metres(min_mm);
  return usual_m;
}

float BandMiddle(int32_t min_mm, int32_t max_mm) { return 0.5f * Frame::Metres(min_mm + max_mm); }

float UsualWidth(const _AD_GROUP& group) {
  const auto held = [&group](int32_t usual_mm) {
    return HeldInBand(Frame::Metres(usual_mm), group.nMinWidthMm, group.nMaxWidthMm);
  };
  switch (group.nClass) {
    case kPedestrian:
    case kRider:
      return held(600);
    case kWideRider:
      return held(1800);
    case kCar:  // One that is often taken for a van is a wide one.
      if (group.nVoteVan > 10) return held(group.nMaxWidthMm);
      return held(group.nVoteVan > 5 ? 1900 : 1800);
    case kBus:
    case kTruck:
      // A band this narrow says more than the class's usual width: 2480 to 2540 mm gives 2.51 m.
      if (group.nMaxWidthMm - group.nMinWidthMm < 100) {
        return BandMiddle(group.nMinWidthMm, group.nMaxWidthMm);
      }
      return held(group.nClass == kBus ? 2500 : 2550);
    case kVan: {
      // From 2 m on a van is ranged like a truck; one that is mostly taken for a car stays below,
      // unless what was learned of it says otherwise.
      constexpr float kJustUnderTwoMetres = 1.9999999f;
      const bool car_like =
          group.nVoteCar > 3 && group.nVoteBus + group.nVoteTruck + group.nVoteVan <= 2;
      return car_like ? HeldInBand(kJustUnderTwoMetres, group.nMinWidthMm, group.nMaxWidthMm)
                      : held(2100);
    }
    default:
      return SizeOfClass(group.nClass).default_width_m;
  }
}

float AssumedHeight(const _AD_GROUP& group) {
  if (group.nHeightNum >= kMinSamples) return Mean(group.dHeightSum, group.nHeightNum);
  if (IsPersonClass(group.nClass)) return 1.7f;
  if (!IsVehicleClass(group.nClass)) return 1.5f;
  // Indexed by class, so the vehicle classes must stay consecutive and in this order. The test
  // above keeps other classes out.
  constexpr int32_t kUsualHeightMm[] = {1550, 3350, 3350, 2300};  // Car, bus, truck, van.
  return HeldInBand(Frame::Metres(kUsualHeightMm[group.nClass - kCar]), group.nMinHeightMm,
                    group.nMaxHeightMm);
}

float FilteredOr(const QmKalman2DState& filter, float fallback) {
  // A filtered size under one pixel counts as not yet set, and the size of the raw box is used
  // instead.
  return filter.x[0] >= 1 ? filter.x[0] : fallback;
}

/// Returns true when it has moved an edge and the size with it.
bool StretchBand(float growth, int32_t& min_mm, int32_t& max_mm, float& size_m) {
  const float size_mm = 1000 * size_m;
  // With a growth of 1.3, an upper edge of 2000 mm and a size of 2.05 m, the edge moves to about
  // 2100 mm and the size to about 2.1 m. Growth between 0.8 and 1.2 changes nothing.
  if (growth > 1.2f && size_mm > static_cast<float>(max_mm)) {
    max_mm = SaturateCast(1.05f * static_cast<float>(max_mm));
    size_m = Frame::Metres(max_mm);
    return true;
  }
  // A size of 0 has not been set, so it must not pull the lower edge down.
  if (growth < 0.8f && size_mm > 0 && size_mm < static_cast<float>(min_mm)) {
    min_mm = SaturateCast(0.95f * static_cast<float>(min_mm));
    size_m = Frame::Metres(min_mm);
    return true;
  }
  return false;
}

}  // namespace

bool valid_group_width(float width_mm, _AD_GROUP& group) {
  return IsValidSize(width_mm, SizeOfClass(group.nClass).width, group.nWidthNum, group.dWidthSum);
}

bool valid_group_height(float height_mm, _AD_GROUP& group) {
  return IsValidSize(height_mm, SizeOfClass(group.nClass).height, group.nHeightNum,
                     group.dHeightSum);
}

float limit_group_lower_width(float width_mm, const _AD_GROUP& group) {
  return std::max(width_mm, VehicleLimits(group).width.min);
}

float limit_group_upper_width(float width_mm, const _AD_GROUP& group) {
  return std::min(width_mm, VehicleLimits(group).width.max);
}

float limit_group_lower_height(float height_mm, const _AD_GROUP& group) {
  return std::max(height_mm, VehicleLimits(group).height.min);
}

float limit_group_upper_height(float height_mm, const _AD_GROUP& group) {
  return std::min(height_mm, VehicleLimits(group).height.max);
}

float get_group_width(const _AD_GROUP& group) {
  return group.nWidthNum >= kMinSamples ? Mean(group.dWidthSum, group.nWidthNum)
                                        : UsualWidth(group);
}

float GetDefaultWidth(const _AD_GROUP& group) {
  return group.nWidthNum > 0 ? Mean(group.dWidthSum, group.nWidthNum)
                             : SizeOfClass(group.nClass).default_width_m;
}

float GetDefaultHeight(const _AD_GROUP& group) {
  return group.nHeightNum > 0 ? Mean(group.dHeightSum, group.nHeightNum)
                              : SizeOfClass(group.nClass).default_height_m;
}

float get_default_length(const _AD_GROUP& group) {
  return SizeOfClass(group.nClass).default_length_m;
}

float GetDefaultDistByWidth(const Frame& frame, const _AD_GROUP& group) {
  // A width of 1.8 m seen under 90 px with a focal length of 1000 px is 20 m away.
  return get_group_width(group) * frame.FocalX() / FilteredOr(group.stKfTailW, group.stRect.width);
}

float GetDefaultDistByHeight(const Frame& frame, const _AD_GROUP& group) {
  return AssumedHeight(group) * frame.FocalY() / FilteredOr(group.stKfTailH, group.stRect.height);
}

float AchieveWorldWidth(const Frame& frame, _AD_GROUP& group) {
  group.fWidth = group.nWidthNum > 0 ? Mean(group.dWidthSum, group.nWidthNum)
                                     : BandMiddle(group.nMinWidthMm, group.nMaxWidthMm);
  // Once this product is 0.1 or more, `get_forward_dist_by_width` divides it directly and no
  // longer looks at the samples, so a change to `fWidth` has to be repeated here to have an
  // effect.
  group.fWidthFocal = group.fWidth * frame.FocalX();
  return group.fWidthFocal / PixelWidth(frame, group);
}

float AchieveWorldHeight(const Frame& frame, _AD_GROUP& group) {
  // A person without samples, and an object that is neither a person nor a vehicle, keep the
  // `fHeight` they already have.
  if (group.nHeightNum > 0 && (group.IsVehicle() || group.IsPerson())) {
    group.fHeight = Mean(group.dHeightSum, group.nHeightNum);
  } else if (group.IsVehicle()) {
    group.fHeight = BandMiddle(group.nMinHeightMm, group.nMaxHeightMm);
  }
  group.fHeightFocal = group.fHeight * frame.FocalY();
  return group.fHeightFocal / group.stKfTailH.x[0];
}

BoxSize VehiclePixelSize(const Frame& frame, const _AD_GROUP& group) {
  constexpr float kMinTailWidthPx = 10;
  if (group.IsVehicle() && group.HasTail()) {
    // Width and height are taken from the same source, so their ratio stays meaningful, and the
    // width alone decides whether the tail is large enough. The unfiltered tail below has to be
    // hit more than once and the group matched in this frame.
    if (group.stKfTailW.x[0] > kMinTailWidthPx) return {group.stKfTailW.x[0], group.stKfTailH.x[0]};
    if (group.stTailRect.width > kMinTailWidthPx && group.nTailHitNum > 1 && frame.Matched(group)) {
      return SizeOf(group.stTailRect);
    }
  }
  return SizeOf(group.stRect);
}

float PixelWidth(const Frame& frame, const _AD_GROUP& group) {
  // Objects other than vehicles use the filtered box width here, whereas `VehiclePixelSize` would
  // return their raw box.
  return group.IsVehicle() ? VehiclePixelSize(frame, group).width : group.stKfW.x[0];
}

void QmSetVehicleNorWidth(float width_m) { g_fVehicleWidth = width_m; }
float QmGetVehicleNorWidth() { return g_fVehicleWidth; }

void ModifyGroupDisPara(const Frame& frame, float last_area_px, _AD_GROUP& group) {
  // Width and height are both judged by the growth in area, but each moves its own band.
  const float growth = Area(group.stRect) / last_area_px;
  if (StretchBand(growth, group.nMinWidthMm, group.nMaxWidthMm, group.fWidth)) {
    // The stored product has to follow the new size, or the distance would still be computed from
    // the old one.
    group.fWidthFocal = group.fWidth * frame.FocalX();
  }
  if (StretchBand(growth, group.nMinHeightMm, group.nMaxHeightMm, group.fHeight)) {
    group.fHeightFocal = group.fHeight * frame.FocalY();
  }
}

}  // namespace qm::forward
