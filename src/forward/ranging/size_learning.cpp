/*
 * Learns an object's real width and height from its box and its ground distance, then turns the
 * learned size bands back into the distances that they allow. Each frame first opens the distance
 * bands wide, then adds a weighted sample per dimension and pulls that dimension's size band
 * towards the new mean. For vehicles the width and height bands then correct each other through
 * the box's shape. All state lives in the group, so the sums, counts and bands carry over from
 * frame to frame. A mean of 0 means throughout that no sample was taken.
 */
#include "src/forward/ranging/size_learning.h"

#include "src/common/numeric_cast.h"
#include "src/forward/ranging/ground_distance.h"
#include "src/forward/ranging/real_size.h"

namespace qm::forward {
namespace {

// Upper end of a band that excludes nothing, 250 m.
constexpr int32_t kFarthestMm = 250000;

/// The fields of one dimension of a group's size, so that width and height share their code.
struct Dimension {
  // References into the group, so that writing here changes the group itself; a `Dimension` must
  // not outlive it.
  int32_t& count;
  double& sum_m;
  int32_t& min_mm;
  int32_t& max_mm;
  float& size_m;
  float& size_focal;
  bool (*is_valid)(float size_mm, _AD_GROUP& group);
};

Dimension WidthOf(_AD_GROUP& g) {
  return {g.nWidthNum, g.dWidthSum,   g.nMinWidthMm,    g.nMaxWidthMm,
          g.fWidth,    g.fWidthFocal, valid_group_width};
}

Dimension HeightOf(_AD_GROUP& g) {
  return {g.nHeightNum, g.dHeightSum,   g.nMinHeightMm,    g.nMaxHeightMm,
          g.fHeight,    g.fHeightFocal, valid_group_height};
}

BoxSize MeasuredPixels(const _AD_GROUP& group) {
  BoxSize pixels = SizeOf(group.stRect);
  if (group.IsPerson() || !group.HasTail()) return pixels;
  // A filtered tail size below one pixel is not used, and the box's own size stands in for it.
  if (group.stKfTailW.x[0] >= 1) pixels.width = group.stKfTailW.x[0];
  if (group.stKfTailH.x[0] >= 1) pixels.height = group.stKfTailH.x[0];
  return pixels;
}

bool ShowsGroundContact(const Frame& frame, const _AD_GROUP& group) {
  // The ground distance needs a visible lower edge. For an object with history that was last
  // placed within the near limit, the box must therefore end more than 20 rows above the image's
  // bottom, where it could be cut off.
  return group.fCalDist > frame.NearM() &&
         (group.nHistNum == 1 || group.fDistance > frame.NearM() ||
          Bottom(group.stRect) + 20 < frame.Height());
}

/// Far samples count less: there one row of the image is many metres.
int SampleWeight(float distance_m) {
  if (distance_m > 160) return 1;
  if (distance_m > 135) return 2;
  return distance_m > 80 ? 4 : 8;
}

/// The distance of the box's bottom below the horizon, in image heights.
float Depression(const Frame& frame, const _AD_GROUP& group) {
  // As a share of the image height the limits hold at any resolution: 0.02 of 720 rows is 14.4
  // rows.
  return (Bottom(group.stRect) - frame.ego.fVpUsedY) / frame.Height();
}

/// Returns the new mean.
float AddSample(const Dimension& dimension, float size_m, int weight) {
  constexpr int kMaxCount = 1600;
  constexpr int kFade = 10;
  // The count adds up weights, not samples, so a near sample of weight 8 moves the mean as much as
  // eight far ones.
  dimension.count += weight;
  dimension.sum_m += static_cast<double>(size_m) * weight;
  const double mean = dimension.sum_m / dimension.count;
  // Taking out ten units at the current mean leaves the mean as it is but keeps the count near
  // 1600. New samples thus never lose their influence, and old ones fade.
  if (dimension.count > kMaxCount) {
    dimension.count -= kFade;
    dimension.sum_m -= kFade * mean;
  }
  return static_cast<float>(mean);
}

/// Returns the new mean, or 0 when the size is refused.
float TakeSample(const Frame& frame, _AD_GROUP& group, const Dimension& dimension, float size_m) {
  constexpr float kMinDepression = 0.02f;
  // Close to the horizon a small error in the row changes the distance greatly, so such samples
  // are refused. The validity check takes millimetres, hence the factor of 1000.
  if (Depression(frame, group) <= kMinDepression || !dimension.is_valid(1000 * size_m, group)) {
    return 0;
  }
  return AddSample(dimension, size_m, SampleWeight(group.fCalDist));
}

// Each edge goes 99% of the way to the mean, so one sample nearly closes the band: 1500 to 2100 mm
// around a mean of 1.8 m becomes about 1797 to 1803 mm.
void CloseBandOn(const Dimension& dimension, float mean_m) {
  for (int32_t* edge : {&dimension.min_mm, &dimension.max_mm}) {
    *edge = SaturateCast(mean_m * 1000 * 0.99f + static_cast<float>(*edge) * 0.01f);
  }
}

float LearnWidth(const Frame& frame, _AD_GROUP& group, float pixels) {
  if (!group.Trusts(kWidthUsable)) return 0;
  const Dimension width = WidthOf(group);
  float mean_m = 0;
  if (pixels > frame.Width() / 64) {
    // Pinhole projection: 60 pixels at 30 m with a focal length of 1000 pixels make 1.8 m.
    mean_m = TakeSample(frame, group, width, pixels * group.fCalDist / frame.FocalX());
  }
  // A young, far car starts from the usual width rather than from nothing.
  if (mean_m == 0 && group.nClass == kCar && group.nHistNum <= 24 &&
      Depression(frame, group) < 0.05f) {
    // This assumed width enters the same sums as measured ones and skips the validity check, so
    // later samples have to outweigh it.
    mean_m = AddSample(width, get_group_width(group), SampleWeight(group.fCalDist));
  }
  // Other objects that reach the lowest 50 rows still add to the mean, but their band stays as it
  // was.
  if (mean_m > 0 && (group.IsVehicle() || Bottom(group.stRect) + 50 < frame.Height())) {
    CloseBandOn(width, mean_m);
  }
  return mean_m;
}

float LearnHeight(const Frame& frame, _AD_GROUP& group, float pixels) {
  if (!group.Trusts(kHeightUsable) || pixels <= 10) return 0;
  const Dimension height = HeightOf(group);
  const float mean_m = TakeSample(frame, group, height, pixels * group.fCalDist / frame.FocalY());
  // A refused sample returns 0, and closing the band on that would collapse it.
  if (mean_m > 0) CloseBandOn(height, mean_m);
  return mean_m;
}

int32_t DistanceMm(int32_t size_mm, float focal, float pixels) {
  // The inverse of the projection used for learning: 1800 mm at a focal length of 1000 pixels and
  // 60 pixels wide gives 30000 mm.
  return SaturateCast(static_cast<float>(size_mm) * focal / pixels);
}

void SetWidthDistanceBand(const Frame& frame, _AD_GROUP& group, float pixels) {
  // On an unusable width or an empty or inverted band, the distances set earlier in the frame are
  // kept.
  if (!group.Trusts(kWidthUsable) || group.nMinWidthMm <= 0 ||
      group.nMinWidthMm > group.nMaxWidthMm) {
    return;
  }
  group.nMinDistWMm = DistanceMm(group.nMinWidthMm, frame.FocalX(), pixels);
  group.nMaxDistWMm = DistanceMm(group.nMaxWidthMm, frame.FocalX(), pixels);
}

/// A car that enters at a lower corner of the image is alongside, whatever its box suggests.
bool IsCarAlongside(const Frame& frame, const _AD_GROUP& group) {
  const Box& box = group.stRect;
  return group.nClass == kCar && !group.HasTail() && box.height > 1.2f * box.width &&
         Bottom(box) + 5 > frame.Height() &&
         (box.x < 15 || Right(group.stTailRect) > frame.Width() - 15);
}

void BoundCarAlongside(const Frame& frame, _AD_GROUP& group) {
  SetHeightDistanceBand(frame, group, group.stRect.height);
  const int32_t near_mm = SaturateCast(1000 * frame.NearM());
  // A band that already ends within the near limit is tighter and is left alone.
  if (group.nMaxDistHMm > near_mm) {
    group.nMinDistHMm = 0;
    group.nMaxDistHMm = near_mm;
  }
}

/// Lets a band creep towards the band that the other dimension implies.
void NudgeBand(_AD_GROUP& group, const Dimension& dimension, RangeMm target) {
  // Both edges are copied first, so that the second move still judges by the band as it was on
  // entry.
  const auto low = static_cast<float>(dimension.min_mm);
  const auto high = static_cast<float>(dimension.max_mm);
  const auto inside = [low, high](float size) { return low < size && size < high; };
  bool move_low = true, move_high = true;
  if (target.min > low && target.max < high) {
    // Contained: both edges close in.
  } else if (inside(target.min)) {
    // The target starts inside the band and reaches its top or beyond, so only the low edge is
    // drawn in.
    move_high = false;
  } else if (inside(target.max)) {
    move_low = false;
  } else if (target.max >= low && target.min <= high) {
    // The target spans the whole band. One edge at most moves outwards, the high one first. A
    // target that misses the band altogether moves both edges.
    move_high = target.max > high;
    move_low = !move_high && target.min < low;
  }

  const auto nudged = [](float edge, float to) {
    // Each call covers half a percent of the gap: an edge at 1400 with a target of 1600 goes to
    // 1393 + 8 = 1401.
    return SaturateCast(edge * 0.995f + to * 0.004999995f);
  };
  if (move_low && dimension.is_valid(target.min, group)) dimension.min_mm = nudged(low, target.min);
  if (move_high && dimension.is_valid(target.max, group)) {
    dimension.max_mm = nudged(high, target.max);
  }
}

/// A vehicle's shape does not depend on its distance, so each band constrains the other.
void CrossConstrain(_AD_GROUP& group, BoxSize pixels, BoxSize mean_m) {
  const auto scaled = [](int32_t mm, float factor) { return static_cast<float>(mm) * factor; };
  // Height is derived from this frame's pixels: a box 60 wide and 45 high has a tallness of 0.75,
  // so a width band of 1700 to 1900 mm suggests heights of 1275 to 1425 mm, before the limits.
  const float tallness = pixels.height / pixels.width;
  NudgeBand(group, HeightOf(group),
            {limit_group_lower_height(scaled(group.nMinWidthMm, tallness), group),
             limit_group_upper_height(scaled(group.nMaxWidthMm, tallness), group)});
  // Width is derived from the learned means instead, and from the height band just nudged above.
  // The caller has made sure that neither mean is near 0.
  const float wideness = mean_m.width / mean_m.height;
  NudgeBand(group, WidthOf(group),
            {limit_group_lower_width(scaled(group.nMinHeightMm, wideness), group),
             limit_group_upper_width(scaled(group.nMaxHeightMm, wideness), group)});
}

void FixSizeOnceBandCloses(const Dimension& dimension, float focal) {
  const int32_t gap_mm = dimension.max_mm - dimension.min_mm;
  // An inverted band has a negative gap and does not fix the size.
  if (gap_mm != 0 && gap_mm != 1) return;
  dimension.size_m = Frame::Metres(dimension.min_mm);
  dimension.size_focal = dimension.size_m * focal;
}

}  // namespace

void SetHeightDistanceBand(const Frame& frame, _AD_GROUP& group, float pixels) {
  group.nMinDistHMm = DistanceMm(group.nMinHeightMm, frame.FocalY(), pixels);
  group.nMaxDistHMm = DistanceMm(group.nMaxHeightMm, frame.FocalY(), pixels);
}

void ComputeDistDistribute(const Frame& frame, _AD_GROUP& group) {
  // Must come first, since the learning below reads `fCalDist`.
  GetCalDist(frame, group);
  group.nMinDistWMm = group.nMinDistHMm = 0;
  group.nMaxDistWMm = group.nMaxDistHMm = kFarthestMm;
  // An occluded box does not show the true size, so nothing is learned and the bands stay open.
  if (group.IsOccluded()) return;

  const BoxSize pixels = MeasuredPixels(group);
  BoxSize mean_m{};
  if (ShowsGroundContact(frame, group)) {
    mean_m = {LearnWidth(frame, group, pixels.width), LearnHeight(frame, group, pixels.height)};
  }
  // This stands if the cross constraint should invert the band.
  if (group.nMinWidthMm < group.nMaxWidthMm) SetWidthDistanceBand(frame, group, pixels.width);
  if (IsCarAlongside(frame, group)) {
    BoundCarAlongside(frame, group);
    // Leaving here keeps the capped height distances, which the last lines would otherwise
    // overwrite.
    return;
  }

  // Both dimensions need a fresh sample in this frame, as the shape is the ratio of their means.
  if (group.IsVehicle() && mean_m.width > 0.1f && mean_m.height > 0.1f) {
    CrossConstrain(group, pixels, mean_m);
  }
  FixSizeOnceBandCloses(HeightOf(group), frame.FocalY());
  FixSizeOnceBandCloses(WidthOf(group), frame.FocalX());
  SetWidthDistanceBand(frame, group, pixels.width);
  if (group.Trusts(kHeightUsable)) SetHeightDistanceBand(frame, group, pixels.height);
}

}  // namespace qm::forward
