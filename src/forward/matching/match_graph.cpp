/*
 * Matches groups to the frame's entries in two steps that share each group's candidate list.
 * findMatchGraph empties the lists and refills them for unmatched groups, passing every pair
 * through a row of gates before it is given a cost. AssignEntries then settles the contest and
 * leaves each winner with one candidate, so it must follow on the same entries, as candidates
 * refer to them by index. compute_costmap is a simpler measure that neither reads nor changes the
 * lists.
 */
#include "src/forward/matching/match_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "src/common/geometry.h"
#include "src/common/numeric_cast.h"
#include "src/forward/road/lane_view.h"

namespace qm::forward {
namespace {

// A centre that has moved no further than this is never held against an entry.
constexpr float kFreeCentreShiftPx = 24;

/// How many times wider and taller than each other a group and its entry may be.
struct RatioLimits {
  float width;
  float height;
};

RatioLimits RatioLimitsOf(const Frame& frame, const _AD_GROUP& group) {
  // People around a vehicle that has long been standing are close, and their boxes change fast.
  constexpr int kLongStandFrames = 100;
  if (group.IsVehicle()) return {1.5f, 1.5f};
  if (!group.IsPerson()) return {2, 2};
  return frame.ego.nStandFrames <= kLongStandFrames ? RatioLimits{2.5f, 1.5f} : RatioLimits{3, 3};
}

/// The rows by which pitching has moved the image since the previous frame.
float PitchShift(const Frame& frame) {
  const float row = frame.ego.fVpRow;
  const float previous_row = frame.ego.fVpRowHist[0];
  // Near standstill, or when either row is 1 or less, no shift is applied and boxes are compared
  // where they are.
  if (frame.EgoSpeed() <= 3 || row <= 1 || previous_row <= 1) return 0;
  const LaneView lanes(frame);
  const float shift = row - previous_row;
  if (!lanes.HasAnyOwnLine() || std::fabs(shift) < 5) return 0;
  // In an image of 720 rows a shift above 60 is violent. It is believed only when both lines of
  // the own lane reach far enough to support it; a smaller one needs just one line.
  const bool violent = 12 * std::fabs(shift) > frame.Height();
  return !violent || lanes.BothOwnLinesReach(10) ? shift : 0;
}

bool IsTooSlim(const _MatchTailPair& entry) {
  const bool wide_class = IsVehicleClass(entry.nType) || entry.nType == kWideRider;
  return entry.stBody.height > (wide_class ? 3.0f : 4.5f) * entry.stBody.width;
}

Box CutToImage(const Frame& frame, Box box) {
  box.x = std::max(box.x, 0.0f);
  box.y = std::max(box.y, 0.0f);
  box.width = std::min(box.width, frame.Width() - box.x);
  box.height = std::min(box.height, frame.Height() - box.y);
  return box;
}

bool MixesCarAndHeavy(int group_class, int entry_class) {
  return (group_class == kCar && IsHeavyClass(entry_class)) ||
         (IsHeavyClass(group_class) && entry_class == kCar);
}

/// The size of a box that is cut by the image's side, or tiny, says little; its edges must do.
bool UsesEdgeGate(const Frame& frame, const _AD_GROUP& group, const Box& body) {
  if (group.IsPerson() && group.fDistance >= frame.NearM()) return false;
  const Box& box = group.stRect;
  // With a width of 1280 this means a left edge up to column 32 or a right edge from column 1248.
  // The tiny case needs both boxes to be tiny, so a small group facing a large entry still goes
  // through the size gate.
  return box.x <= 0.025f * frame.Width() || Right(box) >= 0.975f * frame.Width() ||
         (box.width <= 16 && body.width <= 16);
}

bool PassesEdgeGate(const Box& box, const Box& body) {
  const float reach = 1.5f * box.width;
  // One agreeing edge is enough, because the image's side may have cut off the other.
  return std::fabs(body.x - box.x) <= reach || std::fabs(Right(body) - Right(box)) <= reach;
}

bool PassesSizeGate(const Frame& frame, const _AD_GROUP& group, const Box& expected,
                    const Box& body) {
  const RatioLimits limits = RatioLimitsOf(frame, group);
  const auto dwarfs = [&limits](const Box& a, const Box& b) {
    // Both sides must exceed their limits. A box that is only much wider is not refused here, as a
    // turning vehicle changes its width but hardly its height.
    return a.width > limits.width * b.width && a.height > limits.height * b.height;
  };
  const Box& box = group.stRect;
  if (dwarfs(body, box) || dwarfs(box, body)) return false;

  const float visible_height = std::min(box.height, frame.Height() - box.y);
  // An entry that ends at the image's bottom has lost part of its height, so a near group gets
  // some more room: for a vehicle the limit goes from 1.5 to 1.7, and a group 170 rows high still
  // fits an entry of 100.
  const bool cut_below = Bottom(body) + 5 >= frame.Height() && group.fDistance < frame.NearM();
  return visible_height <= (limits.height + (cut_below ? 0.2f : 0.0f)) * body.height &&
         std::fabs(Bottom(expected) - Bottom(body)) <= 2 * visible_height &&
         std::fabs(expected.y - body.y) <= 2 * visible_height;
}

bool PassesCentreGates(const Frame& frame, const _AD_GROUP& group, const Box& expected,
                       const _MatchTailPair& entry) {
  // The height limit works here as a divisor, so a looser limit means a shorter vertical reach. A
  // vehicle box 90 rows high may shift by 60, but by less than 26 when car and heavy vehicle are
  // mixed. The free shift keeps small boxes from being refused over a few pixels.
  const float divisor =
      MixesCarAndHeavy(group.nClass, entry.nType) ? 3.5f : RatioLimitsOf(frame, group).height;
  float reach_x = std::max(kFreeCentreShiftPx, 1.5f * expected.width);
  if (group.IsPerson()) reach_x = std::max(reach_x, 2 * group.stRect.width);
  const float reach_y = std::max(kFreeCentreShiftPx, expected.height / divisor);
  return std::fabs(CenterX(entry.stBody) - CenterX(expected)) <= reach_x &&
         std::fabs(CenterY(entry.stBody) - CenterY(expected)) <= reach_y;
}

/// Nothing when the box predicted from the flow is far too large for the entry.
std::optional<float> Overlap(const Frame& frame, const _AD_GROUP& group, const Box& expected,
                             const Box& body) {
  if (!group.bScaleValid) return fMaxOverlapRatio(body, group.stRect);
  if (group.fDistance > frame.NearM() + 25) {
    // Far away the flow's scale is less exact, so the better of the expected and the present box
    // counts.
    return std::max(fMaxOverlapRatio(body, expected), fMaxOverlapRatio(body, group.stRect));
  }
  const Box predicted = CutToImage(frame, group.stPredRect);
  if (predicted.width > 4 * body.width || predicted.height > 4 * body.height) return std::nullopt;
  return fMaxOverlapRatio(body, predicted);
}

/// A vehicle accepts a poor overlap only from an entry of like size that holds its points.
bool PassesOverlapGate(const Frame& frame, const _AD_GROUP& group, const Box& body, float overlap,
                       int inner_tracks) {
  if (!group.IsVehicle()) return true;
  // Close vehicles must overlap by half, farther ones by 0.1, and from 40 m beyond the near limit
  // by 0.05, where a shift of few pixels already costs much of the overlap.
  float floor = group.fDistance < 25 ? 0.5f : 0.1f;
  if (group.fDistance >= frame.NearM() + 40) floor *= 0.5f;
  return overlap >= floor ||
         (SizeRatio(Area(body), Area(group.stRect)) <= 2 && 2 * inner_tracks >= group.nTrackNum);
}

float SquaredCornerDistance(const Box& a, const Box& b) {
  const auto squared = [](float value) { return value * value; };
  return squared(a.x - b.x) + squared(a.y - b.y) + squared(Right(a) - Right(b)) +
         squared(Bottom(a) - Bottom(b));
}

/// Nothing when the entry cannot be the group's object.
std::optional<float> MatchCost(const Frame& frame, const __AD_DATA_BUS& bus, const _AD_GROUP& group,
                               const _MatchTailPair& entry, float pitch_shift) {
  if (IsTooSlim(entry) || qm_type_dist(group, entry.nType) < 0) return std::nullopt;
  const Box& body = entry.stBody;
  // The prediction is used only if at least one of the group's points ends inside the entry.
  // Without a valid scale the count stays 0, so the pitch shift below is added to the present box
  // and not to a prediction.
  const int inner_tracks = group.bScaleValid ? FindInnerTrackNum(bus, group, rect_f2i(body)) : 0;
  Box expected = inner_tracks > 0 ? group.stPredRect : group.stRect;
  if (!group.bScaleValid) expected.y += pitch_shift;
  expected = CutToImage(frame, expected);

  const bool fits = UsesEdgeGate(frame, group, body) ? PassesEdgeGate(group.stRect, body)
                                                     : PassesSizeGate(frame, group, expected, body);
  if (!fits || !PassesCentreGates(frame, group, expected, entry)) return std::nullopt;
  const std::optional<float> overlap = Overlap(frame, group, expected, body);
  if (!overlap || !PassesOverlapGate(frame, group, body, *overlap, inner_tracks)) {
    return std::nullopt;
  }

  const bool class_doubt =
      group.fDistance > frame.NearM() + 5 && MixesCarAndHeavy(group.nClass, entry.nType);
  const Box visible = CutToImage(frame, group.stRect);
  // The 0.1 keeps a zero overlap from dividing by zero. Corners with a squared distance of 400 and
  // an overlap of 0.7 cost 400 / 0.8 = 500 when the sizes are equal, 900 if the class is in doubt,
  // and a fifth of that when five tracks lie inside. Equal boxes cost nothing.
  const float cost = SquaredCornerDistance(body, visible) * (class_doubt ? 1.8f : 1.0f) /
                     (*overlap + 0.1f) * qm_width_dist(body, visible) *
                     qm_height_dist(body, visible);
  return inner_tracks > 4 ? cost / static_cast<float>(inner_tracks) : cost;
}

/// A group's favourite entry. Costs count in whole units, so near ties go to the earlier one.
struct Bid {
  int pair_index;
  int32_t cost;
  float exact_cost;
};

Bid BestBid(const _AD_GROUP& group) {
  // An empty list gives a bid for entry 0 at no cost, which would beat real ones, so callers must
  // check nMatchNum first.
  Bid best{};
  for (int i = 0; i < group.nMatchNum; ++i) {
    const Candidate& candidate = group.stMatch[i];
    if (i == 0 || candidate.fCost < static_cast<float>(best.cost)) {
      best = {candidate.nPairIndex, SaturateCast(candidate.fCost), candidate.fCost};
    }
  }
  return best;
}

void ClearCandidates(_AD_GROUP& group) {
  std::fill_n(group.stMatch, kMaxCandidates, Candidate{});
  group.nMatchNum = 0;
}

float SizeDistance(float a, float b) { return a <= 0 || b <= 0 ? 1e10f : SizeRatio(a, b); }

}  // namespace

void findMatchGraph(const Frame& frame, const __AD_DATA_BUS& bus, const PairList& pairs) {
  const float pitch_shift = PitchShift(frame);
  for (_AD_GROUP& group : bus.Groups()) {
    // Matched groups are cleared as well, or their old candidates would bid in AssignEntries
    // against entries of this frame.
    ClearCandidates(group);
    if (frame.Matched(group)) continue;
    // The list fills in the order of the entries, not by cost, and takes no more once it is full.
    for (int i = 0; i < pairs.count && group.nMatchNum < kMaxCandidates; ++i) {
      if (const auto cost = MatchCost(frame, bus, group, pairs.entries[i], pitch_shift)) {
        group.stMatch[group.nMatchNum++] = {i, *cost};
      }
    }
  }
}

std::bitset<kMaxPairs> AssignEntries(const __AD_DATA_BUS& bus, int pair_count) {
  std::bitset<kMaxPairs> won;
  for (int entry = 0; entry < pair_count; ++entry) {
    _AD_GROUP* winner = nullptr;
    Bid lowest{};
    for (_AD_GROUP& group : bus.Groups()) {
      if (group.nMatchNum == 0) continue;
      // The bid is worked out anew for every entry, because earlier rounds have removed
      // candidates. If A bids 40 and B 30 for entry 0, B gets it and A goes on with its next
      // candidate.
      const Bid bid = BestBid(group);
      // At equal whole costs the group in the lower slot wins.
      if (bid.pair_index == entry && (winner == nullptr || bid.cost < lowest.cost)) {
        winner = &group;
        lowest = bid;
      }
    }
    if (winner == nullptr) continue;
    // Erasing has to come before the winner's candidate is written back, since it strikes the
    // winner's list too. With that single candidate left, the winner cannot bid for a later entry.
    for (_AD_GROUP& group : bus.Groups()) EraseMatchPath(group, entry);
    ClearCandidates(*winner);
    winner->stMatch[winner->nMatchNum++] = {entry, lowest.exact_cost};
    won[entry] = true;
  }
  return won;
}

void EraseMatchPath(_AD_GROUP& group, int pair_index) {
  // The remaining candidates keep their order, on which BestBid relies for near ties. Those past
  // the new count are leftovers and must not be read.
  const Candidate* end =
      std::remove_if(group.stMatch, group.stMatch + group.nMatchNum,
                     [pair_index](const Candidate& c) { return c.nPairIndex == pair_index; });
  group.nMatchNum = static_cast<int32_t>(end - group.stMatch);
}

void compute_costmap(const __AD_DATA_BUS& bus, const PairList& pairs,
                     int32_t (&costs)[kMaxGroups][kMaxPairs]) {
  constexpr float kPerfectMatchCost = 100;
  for (auto& row : costs) std::fill_n(row, kMaxPairs, std::numeric_limits<int32_t>::max());
  const Span<_AD_GROUP> groups = bus.Groups();
  for (int slot = 0; slot < groups.size(); ++slot) {
    const Box& box = groups[slot].stRect;
    for (int i = 0; i < pairs.count; ++i) {
      const Box& body = pairs.entries[i].stBody;
      const int class_factor = qm_type_dist(groups[slot], pairs.entries[i].nType);
      const float overlap = overlap_ratio(box, body);
      // Skipped cells keep the largest value set above, and the division below is spared a zero
      // overlap.
      if (class_factor < 0 || overlap <= 0) continue;
      // A perfect match costs 100; a class that suits only tolerably, at equal sizes and an
      // overlap of 0.5, costs 100 * 2 / 0.5 = 400.
      costs[slot][i] = SaturateCast(kPerfectMatchCost * static_cast<float>(class_factor) *
                                    qm_width_dist(box, body) * qm_height_dist(box, body) / overlap);
    }
  }
}

float qm_width_dist(const Box& a, const Box& b) { return SizeDistance(a.width, b.width); }
float qm_height_dist(const Box& a, const Box& b) { return SizeDistance(a.height, b.height); }

int qm_type_dist(const _AD_GROUP& group, int entry_class) {
  if (group.IsVehicle()) return IsVehicleClass(get_obj_source_type(entry_class)) ? 1 : -1;
  if (!group.IsPerson()) return -1;
  // For a group of wide riders a car entry counts as a full match, while other person groups do
  // not get this exception.
  if (group.nClass == kWideRider && entry_class == kCar) return 1;
  if (!IsPersonClass(entry_class)) return -1;
  return (entry_class == kWideRider) == (group.nClass == kWideRider) ? 1 : 2;
}

int FindInnerTrackNum(const __AD_DATA_BUS& bus, const _AD_GROUP& group, const _QM_RECT& box) {
  const Box area = rect_i2f(box);
  const MemberTracks members(bus, group, 1);
  return static_cast<int>(std::count_if(members.begin(), members.end(), [&area](const auto* track) {
    const _QM_FLOAT_POINT point = track->Position();
    return Spans(area, point.x) && area.y < point.y && point.y < Bottom(area);
  }));
}

float overlap_ratio(const Box& a, const Box& b) {
  const float width = std::min(Right(a), Right(b)) - std::max(a.x, b.x);
  const float height = std::min(Bottom(a), Bottom(b)) - std::max(a.y, b.y);
  // Both must be tested, as two negative extents would multiply to a positive area.
  if (width <= 0 || height <= 0) return 0;
  return width * height / (Area(a) + Area(b) - width * height);
}

}  // namespace qm::forward
