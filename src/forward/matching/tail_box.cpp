/*
 * Carries each group's rear-face box from one frame to the next and keeps its size steady.
 * UpdateGroupTail notes this frame's match in the group and then calls update_tail_info, where
 * FollowTail picks one of several ways to place the box. The result goes into stRectHist2 before
 * its width is rate limited and both sizes are filtered. Those last steps look back one frame, so
 * the first frame and the first tail match start the filters instead. Flow, body and match each
 * supply what the others lack.
 */
#include "src/forward/matching/tail_box.h"

#include <algorithm>
#include <cmath>

namespace qm::forward {
namespace {

/// The growth that a vehicle can show from one frame to the next.
bool IsPossibleScale(float scale) { return Within(scale, 0.926f, 1.08f); }

// Each axis is judged by itself. With `across` 1.05 and `down` 1.2 the width takes 1.05, while the
// height falls back on the group's fScaleY, because 1.2 is beyond 1.08.
BoxSize PossibleScales(const _AD_GROUP& group, float across, float down) {
  return {IsPossibleScale(across) ? across : group.fScale,
          IsPossibleScale(down) ? down : group.fScaleY};
}

/// Where an edge goes when the box's centre moves by `shift` and its extent grows by `scale`.
float MovedEdge(float edge, float extent, float shift, float scale) {
  // Half of the growth goes to each side of the centre. An edge at 100 with extent 40, shift 3 and
  // scale 1.05 goes to 100 + 3 - 1 = 102; once the extent is 42 the centre has moved from 120 to
  // 123. An impossible scale leaves the shift alone.
  return edge + shift + (IsPossibleScale(scale) ? 0.5f * extent * (1 - scale) : 0);
}

/// The growth of a tail that reaches too far beyond the image's sides is not believed: each axis
/// has its own margin for that.
void MoveTailByFlow(const Frame& frame, _AD_GROUP& group, float margin_x, float margin_y) {
  Box& tail = group.stTailRect;
  // Both margins are measured across the image, even the one that decides on the vertical scale. A
  // scale of 1 makes MovedEdge apply the flow alone.
  const auto scale_within = [&](float margin, const QmKalman2DState& filter) {
    return tail.x >= -margin && Right(tail) <= frame.Width() + margin ? filter.x[0] : 1.0f;
  };
  // Both scales are read before tail.x changes, because the lambda sees the box by reference and
  // would otherwise test the moved one for the second axis.
  const float scale_x = scale_within(margin_x, group.stKfScale);
  const float scale_y = scale_within(margin_y, group.stKfScaleY);
  tail.x = MovedEdge(tail.x, tail.width, group.fFlowDx, scale_x);
  tail.y = MovedEdge(tail.y, tail.height, group.fFlowDy, scale_y);
}

/// The body's growth since the previous frame, which stands in for that of the point flow. It is
/// taken from the height, since the width also grows as the vehicle's side comes into view.
float BodyGrowth(const _AD_GROUP& group) {
  const float height_before = group.stRectHist[group.nHistNum - 1].height;
  // A height below one pixel gives no usable ratio, so the growth is then taken as 1.
  return height_before >= 1 ? group.stRect.height / height_before : 1;
}

/// Left where it was last seen, the tail would hold the distance there while the body comes nearer.
void MoveTailWithBody(_AD_GROUP& group) {
  const Box& body_before = group.stRectHist[group.nHistNum - 1];
  // Reads two entries back, so the group needs at least two frames of history; MoveTail checks
  // that before the call.
  const Box& tail_before = group.stRectHist2[group.nHistNum - 2];
  const Box& body = group.stRect;
  if (body_before.width < 1) return;
  const float growth = BodyGrowth(group);
  // The tail's centre keeps its relative place across the body. With a body at 100, 200 wide, and
  // a tail centre at 150, the place is 0.25; a body now at 110 and 220 wide puts the centre at
  // 165. Size and vertical offset follow the height's growth instead.
  const float place = (CenterX(tail_before) - body_before.x) / body_before.width;
  const float width = growth * tail_before.width;
  group.stTailRect = {body.x + place * body.width - 0.5f * width,
                      body.y + growth * (tail_before.y - body_before.y), width,
                      growth * tail_before.height};
}

void MoveTail(const Frame& frame, _AD_GROUP& group) {
  constexpr float kMarginPx = 200;
  Box& tail = group.stTailRect;
  const Box& match = group.stTailMatchRect;
  if (!frame.TailMatched(group)) {
    if (group.HasFlow()) {
      MoveTailByFlow(frame, group, kMarginPx, frame.Width() / 4);
    } else if (group.nHistNum > 1 && frame.Matched(group) && group.fDistance > frame.NearM()) {
      // A near group with neither match nor flow gets no move at all and keeps its box.
      MoveTailWithBody(group);
    }
  } else if (group.fDistance > 10) {
    // With a valid scale only the corner is taken, since ScaleTail grows the size afterwards.
    // Without one ScaleTail does not run, so the match must supply the size too.
    tail = group.bScaleValid ? Box{match.x, match.y, tail.width, tail.height} : match;
  } else if (!group.HasFlow()) {
    tail = match;
  } else {
    MoveTailByFlow(frame, group, kMarginPx, kMarginPx);
    // The match corrects the flow sideways only when both boxes are about equally wide and clear
    // of the image's sides. A tail at 300, 190 wide, against a match at 350, 200 wide, is 50 off,
    // more than 38, and so moves to 350.
    const bool slipped = tail.x > 10 && Right(tail) < frame.Width() - 10 &&
                         Within(tail.width, 0.8f * match.width, 1.2f * match.width) &&
                         std::fabs(match.x - tail.x) > 0.2f * tail.width;
    if (slipped) tail.x = match.x;
  }
}

void ScaleTail(const Frame& frame, _AD_GROUP& group) {
  Box& tail = group.stTailRect;
  const BoxSize scale = PossibleScales(group, group.stKfScale.x[0], group.stKfScaleY.x[0]);
  const bool centre_visible =
      Within(CenterX(tail), 0, frame.Width()) && Within(CenterY(tail), 0, frame.Height());
  if (centre_visible || Spans(tail, frame.VanishX())) {
    tail.width *= scale.width;
    tail.height *= scale.height;
  }

  // A tail that leaves the image stays within its body.
  if (tail.x < -20) tail.width = std::max(std::min(tail.width, Right(group.stRect) - tail.x), 1.0f);
  if (Right(tail) > frame.Width() + 20) tail.x = std::max(tail.x, group.stRect.x);

  // As a near vehicle draws away, rows that were below the image come into view.
  if (frame.TailMatched(group) && scale.width < 0.99f && scale.height < 0.99f) {
    const Box& match = group.stTailMatchRect;
    if (tail.height < 0.95f * match.height) tail.height = match.height;
    // Rows count downwards, so the tail is stretched to the match's lower edge while its top
    // stays.
    if (group.fDistance < frame.NearM() && Bottom(tail) < Bottom(match)) {
      tail.height = Bottom(match) - tail.y;
    }
  }
}

bool IsFirstTailMatch(const Frame& frame, const _AD_GROUP& group) {
  return frame.TailMatched(group) && group.nTailHitNum == 1;
}

void FollowTail(const Frame& frame, _AD_GROUP& group) {
  if (!group.IsVehicle() || (group.nHistNum == 1 && !group.HasTail())) {
    group.stTailRect = group.stRect;
  } else if (group.nHistNum == 1 || IsFirstTailMatch(frame, group)) {
    // The box carried so far may stem from the body, so the first match replaces it outright
    // instead of being limited around it.
    group.stTailRect = group.stTailMatchRect;
  } else if (!frame.TailMatched(group)) {
    update_group_tail(frame, group);
  } else if (group.fDistance > frame.NearM()) {
    limit_group_tail(group, group.stTailMatchRect);
  } else {
    // Scaling cannot bring back a box without width, so it begins again from the body.
    if (group.stTailRect.width < 0.1f) group.stTailRect = group.stRect;
    update_group_tail(frame, group);
  }
}

/// The width may change by no more than the fastest believable approach explains.
float RateLimitedWidth(const Frame& frame, const _AD_GROUP& group) {
  constexpr float kSpeedDoubtMps = 10;
  constexpr float kFastestOncomingMps = 33.3f;
  const float step_m = frame.step_s * std::min(std::fabs(group.fRelSpeed) + kSpeedDoubtMps,
                                               frame.EgoSpeed() + kFastestOncomingMps);
  // Also guards the division below: at twice the step the permitted change already equals the
  // whole previous width, and closer in it would grow without bound.
  if (group.fDistance <= frame.NearM() || group.fDistance <= 2 * step_m) {
    return group.stTailRect.width;
  }
  const float previous = group.stRectHist2[group.nHistNum - 2].width;
  // Width goes with the inverse of distance. At 40 m with a step of 2 m, a previous width of 100
  // could become 100 * 40 / 38, so the change is limited to 5.26 either way.
  const float change = step_m * previous / (group.fDistance - step_m);
  return Limit(group.stTailRect.width, previous - change, previous + change);
}

}  // namespace

void UpdateGroupTail(const Frame& frame, const __AD_DATA_BUS& bus, const PairList& pairs) {
  const Span<const _MatchTailPair> entries = pairs.All();
  for (_AD_GROUP& group : bus.Groups()) {
    // Cleared for every group, so that a match from an earlier frame is not taken for a new one.
    group.stTailMatchRect = {};
    const auto* entry = std::find_if(entries.begin(), entries.end(), [&group](const auto& e) {
      return e.nGroupId == group.nId && e.HasTail();
    });
    if (entry != entries.end()) {
      group.nLastTailFrame = frame.index;
      group.stTailMatchRect = entry->stTail;
      // Tail hits never outnumber detection hits here, which keeps their ratio meaningful to
      // IsProvenWithTail.
      group.nTailHitNum = std::min(group.nTailHitNum + 1, group.nDetHitNum);
    }
    update_tail_info(frame, group);
  }
}

void update_tail_info(const Frame& frame, _AD_GROUP& group) {
  constexpr float kSizeNoise = 1e-4f;
  FollowTail(frame, group);
  Box& tail = group.stTailRect;
  // Stored before filtering, so the next frame's rate limit starts from the unfiltered width.
  group.stRectHist2[group.nHistNum - 1] = tail;
  if (group.nHistNum == 1 || IsFirstTailMatch(frame, group)) {
    StartFilter(group.stKfTailW, tail.width, kSizeNoise);
    StartFilter(group.stKfTailH, tail.height, kSizeNoise);
    return;
  }
  tail.width = FilterOverStep(group.stKfTailW, RateLimitedWidth(frame, group), frame.step_s);
  tail.height = FilterOverStep(group.stKfTailH, tail.height, frame.step_s);
  // For a near vehicle without a match, the carried box stands in for it from here on.
  if (group.fDistance < frame.NearM() && !frame.TailMatched(group)) group.stTailMatchRect = tail;
}

void update_group_tail(const Frame& frame, _AD_GROUP& group) {
  if (!group.IsVehicle()) {
    group.stTailRect = group.stRect;
    return;
  }
  MoveTail(frame, group);
  // MoveTail has to come first: it works out the edges from the extent before growth, which
  // ScaleTail then changes.
  if (group.bScaleValid) ScaleTail(frame, group);
}

void limit_group_tail(_AD_GROUP& group, const Box& match) {
  Box& tail = group.stTailRect;
  _QM_FLOAT_POINT expected = {tail.x, tail.y};
  BoxSize reach = {0.5f, 1.0f};  // In tail sizes.
  if (group.HasFlow()) {
    expected = {tail.x + group.fFlowDx, tail.y + group.fFlowDy};
    reach = {0.15f, 0.15f};
  } else if (group.fCalDist < 20) {
    reach = {0.2f, 0.2f};
  }
  const float reach_x = reach.width * tail.width;
  const float reach_y = reach.height * tail.height;
  // The match is followed only within reach of the expected corner. With flow, an expected left
  // edge of 300 and a width of 100 allow 285 to 315, so a match at 330 ends at 315.
  tail.x = Limit(match.x, expected.x - reach_x, expected.x + reach_x);
  tail.y = Limit(match.y, expected.y - reach_y, expected.y + reach_y);

  const BoxSize scale = group.bScaleValid
                            ? PossibleScales(group, group.fRangeRateW, group.fRangeRateH)
                            : BoxSize{1, 1};
  const float width = tail.width * scale.width;
  const float height = tail.height * scale.height;
  const bool width_gives_distance = match.width > 25 && group.Trusts(kWidthUsable);
  // In the last seconds of an approach a vehicle really does grow faster than these limits allow.
  const float widest = group.bScaleValid ? width : width * std::max(BodyGrowth(group), 1.0f);
  // From a width of 100, with `widest` the same, a match of 120 is cut to 105.26 in the narrow
  // band but taken whole in the wide one. The body's growth raises only the upper limit.
  tail.width = width_gives_distance ? Limit(match.width, 0.95f * width, 1.0526f * widest)
                                    : Limit(match.width, 0.8f * width, 1.25f * widest);
  tail.height = Limit(match.height, 0.8f * height, 1.25f * height);
}

void limit_update_group_tail(_AD_GROUP& group, const Box& match) {
  Box& tail = group.stTailRect;
  if (group.HasFlow()) {
    tail.x = 0.5f * (MovedEdge(tail.x, tail.width, group.fFlowDx, group.fRangeRateW) + match.x);
    tail.y = 0.5f * (MovedEdge(tail.y, tail.height, group.fFlowDy, group.fRangeRateH) + match.y);
  }
  // Size follows position because MovedEdge needs the extent from before this step. A width of 100
  // with scale 1.04 and a match of 110 gives 107. Without a valid scale the size stays.
  if (group.bScaleValid) {
    const BoxSize scale = PossibleScales(group, group.fRangeRateW, group.fRangeRateH);
    tail.width = 0.5f * (tail.width * scale.width + match.width);
    tail.height = 0.5f * (tail.height * scale.height + match.height);
  }
}

}  // namespace qm::forward
