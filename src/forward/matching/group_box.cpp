/*
 * Decides which box a group gets in a frame and smooths it. The last box is first carried along by
 * the measured flow and scale; a matched detection then corrects it, replaces it or supplies
 * single axes, depending on distance, object kind and how far the sizes disagree. These steps read
 * stRect as the previous box, so AdoptBox, which overwrites it, must come last. The detection and
 * its match must already be stored in the group.
 */
#include "src/forward/matching/group_box.h"

#include <algorithm>
#include <cmath>

#include "src/forward/core/recent_values.h"

namespace qm::forward {
namespace {

// The bounds are reciprocal, 1 / 1.3 being about 0.769, so growth and shrinkage are limited alike.
bool IsUsableScale(const _AD_GROUP& group, float scale) {
  return group.bScaleValid && scale > 0.769f && scale < 1.3f;
}

Box CarriedByFlow(const _AD_GROUP& group) {
  Box box = group.stRect;
  if (IsUsableScale(group, group.fRangeRateW)) box.width *= group.fRangeRateW;
  if (IsUsableScale(group, group.fRangeRateH)) box.height *= group.fRangeRateH;
  if (group.bScaleValid && group.HasFlow()) {
    // Half the change in size is taken off the corner, so the centre moves by the flow alone: a
    // width growing from 100 to 110 shifts x by 5 to the left.
    box.x += group.fFlowDx + 0.5f * (group.stRect.width - box.width);
    box.y += group.fFlowDy + 0.5f * (group.stRect.height - box.height);
  }
  return box;
}

void TakeColumns(const Box& from, Box& box) {
  box.x = from.x;
  box.width = from.width;
}

void TakeRows(const Box& from, Box& box) {
  box.y = from.y;
  box.height = from.height;
}

void PullTopToDetection(const _AD_GROUP& group, Box& box) {
  const float top = group.stDetRect.y;
  const bool sank = group.IsVehicle() && top > box.y + 20 && top > 20;
  const bool rose = (group.IsVehicle() || group.IsPerson()) && box.y > top;
  // Goes halfway: a box top at 100 and a vehicle's detection at 130 give 115, while one at 110
  // changes nothing. The height is kept, so the bottom moves too.
  if (sank || rose) box.y = 0.5f * (top + box.y);
}

/// Without a tail to hold on to, the detection corrects whatever it roughly agrees with.
void CorrectByBody(const Frame& frame, const _AD_GROUP& group, Box& box) {
  const Box& body = group.stDetRect;
  if (box.x > 0 && Right(box) < frame.Width() &&
      Within(body.width, 0.85f * box.width, 1.18f * box.width)) {
    TakeColumns(body, box);
  }

  // The side that faces the direction of travel is the one that matters for a collision.
  const float vanish_x = frame.ego.fVpX;
  // With the vanishing point left of all three boxes, the left side faces it and is taken from the
  // detection. The width is kept, so the right side moves along.
  if (vanish_x < std::min({body.x, box.x, group.stRect.x})) box.x = body.x;
  if (Right(body) < vanish_x && Right(group.stRect) < vanish_x && Right(body) < Right(box)) {
    box.width = Right(body) - box.x;
  }

  const bool heights_agree = Bottom(group.stRect) < frame.Height() &&
                             Within(body.height, 0.9f * box.height, 1.1f * box.height);
  // Lets a crossing vehicle grow past the 10% limit above: at a box height of 50, a detection
  // taller than 60 is taken.
  const bool crossing_grew =
      group.IsVehicle() && group.IsCrossing() && box.height < body.height / 1.2f;
  if (heights_agree || crossing_grew) TakeRows(body, box);
}

/// Boxes up to `min_size` pixels jump by chance.
bool SizeJumps(const Box& box, const Box& body, float min_size) {
  return (body.width > min_size && !Within(body.width, 0.666f * box.width, 1.5f * box.width)) ||
         (box.height > min_size && !Within(body.height, 0.741f * box.height, 1.35f * box.height));
}

/// `box`, with each axis of the detection that is to be believed.
Box WithBelievedAxes(const Frame& frame, const _AD_GROUP& group, Box box) {
  if (choose_w_code(frame, group, group.stDetRect)) TakeColumns(group.stDetRect, box);
  if (choose_h_code(group, group.stDetRect)) TakeRows(group.stDetRect, box);
  return box;
}

Box DetectionUnlessItJumps(const Frame& frame, const _AD_GROUP& group, float min_size) {
  if (!SizeJumps(group.stRect, group.stDetRect, min_size)) return group.stDetRect;
  // A jump does not discard the detection outright. The flow-carried box, cut to the image, is the
  // fallback, and each axis is judged separately.
  return WithBelievedAxes(frame, group, set_in_rect(frame, update_group_contour(frame, group)));
}

bool IsNearerToExpected(float focal_size, float distance_m, float new_size, float old_size) {
  if (focal_size <= 0) return false;
  // The focal size is pixels times metres: 2000 at 50 m predicts 40 pixels, so a detection of 44
  // is believed over an old size of 50. A tie keeps the old one.
  const float expected = focal_size / distance_m;
  return SizeRatio(new_size, expected) < SizeRatio(old_size, expected);
}

int SmoothingWindow(const Frame& frame, const _AD_GROUP& group) {
  // Averaging would lag behind a changing size, so any notable motion leaves only the newest box.
  if (frame.speed_kmh > 2 || std::fabs(group.fRelSpeed) > 1) return 1;
  if (group.fDistance > 80) return 12;
  return group.fDistance > (group.IsPerson() ? 30.0f : 40.0f) ? 8 : 2;
}

}  // namespace

Box update_group_contour(const Frame& frame, const _AD_GROUP& group) {
  Box box = CarriedByFlow(group);
  if (!frame.Matched(group)) return box;
  if (IsUsableScale(group, group.fRangeRateH)) PullTopToDetection(group, box);
  if (!frame.TailMatchedWithin(group, 3)) {
    CorrectByBody(frame, group, box);
  } else if (group.stDetRect.width > 1.5f * box.width) {
    // While a recent tail match holds the box, the detection's body is ignored unless it is more
    // than half as wide again; then it replaces the box whole.
    box = group.stDetRect;
  }
  return box;
}

Box ChooseMatchedBox(const Frame& frame, const _AD_GROUP& group) {
  const Box& body = group.stDetRect;
  if (group.fDistance < frame.NearM()) {
    if (!group.bScaleValid) return body;
    Box box = update_group_contour(frame, group);
    // The top stays and the box is stretched down: with the detection's bottom at 500, a box
    // ending at 480 is extended to 500, one ending at 495 is left alone.
    if (Bottom(box) < 0.98f * Bottom(body)) box.height = Bottom(body) - box.y;
    return box;
  }
  if (group.fDistance > frame.NearM() + 20) return DetectionUnlessItJumps(frame, group, 18);

  const bool at_image_bottom = Bottom(group.stRect) + 20 > frame.Height();
  if (!at_image_bottom) return body;
  if (group.IsVehicle()) return DetectionUnlessItJumps(frame, group, 25);
  if (body.width > 1.2f * group.stRect.width) return body;
  return WithBelievedAxes(frame, group, update_group_contour(frame, group));
}

void AdoptBox(const Frame& frame, _AD_GROUP& group, Box box) {
  group.stRectHist[group.nHistNum - 1] = group.stRect;
  if (group.IsPerson() && Bottom(group.stRect) + 40 < frame.Height()) {
    // Stored before the averaging, which divides by the number of sizes it finds and so needs at
    // least one.
    PushRecent(group.stBoxSizeRing, group.nBoxSizeNum, SizeOf(box));
    const BoxSize size = QmSmoothDetectBoxWidth(frame, group);
    box.width = size.width;
    box.height = size.height;
  }
  // Close up a box changes faster than the filters can follow.
  const bool far_enough = group.fDistance > 10 || group.fCalDist > frame.NearM();
  // Without a match the filters are neither fed nor read, and the box is stored as it came.
  if (group.nHistNum >= 2 && frame.Matched(group) && far_enough) {
    box = {Filter(group.stKfX, box.x), Filter(group.stKfY, box.y), Filter(group.stKfW, box.width),
           Filter(group.stKfH, box.height)};
  }
  group.stRect = box;
}

Box set_in_rect(const Frame& frame, const Box& box) {
  const float x = std::max(box.x, 0.0f);
  // The far edges end one pixel inside the image: at a width of 640, x = 600 and width 100 become
  // a width of 39. The box must overlap the image, or a size turns negative.
  const float y = std::max(box.y, 0.0f);
  return {x, y, std::min(Right(box), frame.Width()) - 1 - x,
          std::min(Bottom(box), frame.Height()) - 1 - y};
}

bool choose_w_code(const Frame& frame, const _AD_GROUP& group, const Box& box) {
  // Within 5% of either side of the image the detection's width is taken without comparing it with
  // the distance.
  return box.x < 0.05f * frame.Width() || Right(box) > 0.95f * frame.Width() ||
         IsNearerToExpected(group.fWidthFocal, group.fDistance, box.width, group.stRect.width);
}

bool choose_h_code(const _AD_GROUP& group, const Box& box) {
  return IsNearerToExpected(group.fHeightFocal, group.fDistance, box.height, group.stRect.height);
}

BoxSize QmSmoothDetectBoxWidth(const Frame& frame, const _AD_GROUP& group) {
  const int count = std::min(SmoothingWindow(frame, group), group.nBoxSizeNum);
  BoxSize sum{};
  // The newest sizes are at the end; with 3 stored and a window of 8, all 3 are averaged.
  for (int i = group.nBoxSizeNum - count; i < group.nBoxSizeNum; ++i) {
    sum.width += group.stBoxSizeRing[i].width;
    sum.height += group.stBoxSizeRing[i].height;
  }
  return {sum.width / static_cast<float>(count), sum.height / static_cast<float>(count)};
}

}  // namespace qm::forward
