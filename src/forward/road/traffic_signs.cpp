/*
 * Matches a frame's sign detections against the sign groups kept on the bus, updates or founds
 * groups, and drops the stale ones. Both entry points share this path and differ in which classes
 * they take and how long an unseen group lasts. Ages are measured from nLastFrame, so association
 * has to come before any ageing.
 */
#include "src/forward/road/traffic_signs.h"

#include <algorithm>
#include <cmath>

#include "src/forward/matching/pairing.h"

namespace qm::forward {
namespace {

constexpr int kMaxSignsPerFrame = 32;
constexpr int kSignCodesAbove = 1000;

/// Updates every group with its cheapest sign, then founds a group on each sign that suits none.
void Associate(const __AD_DATA_BUS& bus, const _QM_PARAS& input, bool (*is_sign)(int)) {
  _Qm_TSR_RECT signs[kMaxSignsPerFrame];
  bool near_a_group[kMaxSignsPerFrame] = {};
  int count = 0;
  for (const _QM_ALGINPUTOBJECT& detection : DetectionsOf(input)) {
    // Signs beyond the first 32 are ignored, which keeps both local arrays in bounds.
    if (is_sign(detection.nClass) && count < kMaxSignsPerFrame) {
      signs[count++] = {detection.nClass, BoxOf(detection)};
    }
  }

  for (_AD_TSR_GROUP& group : bus.Signs()) {
    const _Qm_TSR_RECT* cheapest = nullptr;
    float lowest = kNoSignMatch;
    for (int i = 0; i < count; ++i) {
      const float cost = _tsr_dist(group, signs[i]);
      // A sign is marked even when another one is cheaper for this group, so a duplicate detection
      // does not found a second group.
      if (cost < kNoSignMatch) near_a_group[i] = true;
      if (cost < lowest) {
        cheapest = &signs[i];
        lowest = cost;
      }
    }
    if (cheapest != nullptr) update_tsr_group(group, *cheapest, input.nFrameIndex);
  }

  __INNER_PARA& para = *bus.pInnerPara;
  for (int i = 0; i < count && para.nTsrGroupNum < kMaxSignGroups; ++i) {
    if (near_a_group[i]) continue;
    _AD_TSR_GROUP& group = bus.pInnerData->pTsrGroups[para.nTsrGroupNum++];
    group.nId = adGenGroupID(para);
    gen_tsr_group(group, signs[i], input.nFrameIndex);
  }
}

void ForgetUnseen(const __AD_DATA_BUS& bus, uint32_t frame_index, uint32_t max_age) {
  const Span<_AD_TSR_GROUP> groups = bus.Signs();
  // Kept groups move to the front in their old order; shrinking the count then drops the rest.
  const auto* end = std::remove_if(groups.begin(), groups.end(), [&](const _AD_TSR_GROUP& group) {
    return frame_index - group.nLastFrame > max_age || group.nId < 0;
  });
  bus.pInnerPara->nTsrGroupNum = static_cast<int32_t>(end - groups.begin());
}

}  // namespace

void fusion_tsr_speed(const __AD_DATA_BUS& bus, const _QM_PARAS& input) {
  Associate(bus, input, [](int object_class) { return object_class > kSignCodesAbove; });
  for (_AD_TSR_GROUP& group : bus.Signs()) {
    // Groups updated just now have age 0 and are untouched. With 10 sightings, ages 5 to 8 take
    // one each and leave 6; with 4, age 5 leaves 3, which the next rule sets to 0.
    const uint32_t age = input.nFrameIndex - group.nLastFrame;
    if (age > 4 && group.nSeenNum > 0) --group.nSeenNum;
    // The first sightings must come without a gap.
    if (age > 0 && group.nSeenNum <= 3) group.nSeenNum = 0;
  }
  ForgetUnseen(bus, input.nFrameIndex, 8);
}

void fusion_tsr(const __AD_DATA_BUS& bus, const _QM_PARAS& input) {
  Associate(bus, input, [](int object_class) { return object_class == kTrafficSign; });
  ForgetUnseen(bus, input.nFrameIndex, 1);
}

float _tsr_dist(const _AD_TSR_GROUP& group, const _Qm_TSR_RECT& sign) {
  const Box& box = group.stRect;
  const float dx = std::fabs(CenterX(sign.stRect) - CenterX(box));
  const float dy = std::fabs(CenterY(sign.stRect) - CenterY(box));
  const float width_ratio = SizeRatio(box.width, sign.stRect.width);
  const float height_ratio = SizeRatio(box.height, sign.stRect.height);
  const bool possible = group.nCode == sign.nCode && dx <= 2 * box.width && dy <= 2 * box.height &&
                        width_ratio <= 3 && height_ratio <= 3;
  // Offsets of 4 and 3 pixels cost 7 with both ratios at 1; a width ratio of 2 makes it 14.
  return possible ? (dx + dy) * width_ratio * height_ratio : kNoSignMatch;
}

void gen_tsr_group(_AD_TSR_GROUP& group, const _Qm_TSR_RECT& sign, uint32_t frame_index) {
  group.nCode = sign.nCode;
  // The update below raises this to 1, so the founding detection counts as a sighting.
  group.nSeenNum = 0;
  group.nOutFrame = 0;
  update_tsr_group(group, sign, frame_index);
}

void update_tsr_group(_AD_TSR_GROUP& group, const _Qm_TSR_RECT& sign, uint32_t frame_index) {
  group.nLastFrame = frame_index;
  ++group.nSeenNum;
  group.stRect = sign.stRect;
}

}  // namespace qm::forward
