/*
 * Turns a frame's detections into pairs, matches them to the groups and brings each group's box,
 * class and history up to date. Existing groups are updated before new ones are founded, so no
 * group is updated in the frame that founds it. Both steps write the group's id into the pair
 * entry, and the tail update then receives the same list. An updated group must hold at least one
 * history sample, because its last centre is found from the count.
 */
#include "src/forward/matching/data_fusion.h"

#include <algorithm>
#include <cmath>

#include "src/common/geometry.h"
#include "src/forward/matching/class_votes.h"
#include "src/forward/matching/group_box.h"
#include "src/forward/matching/match_graph.h"
#include "src/forward/matching/plausibility.h"
#include "src/forward/matching/tail_box.h"
#include "src/forward/points/track_pool.h"
#include "src/forward/road/traffic_signs.h"

namespace qm::forward {
namespace {

/// The centre history accumulates flow, and so drifts. Once its end leaves the middle half of the
/// box the whole of it is moved back.
void AnchorCentreHistory(_AD_GROUP& group, const Box& box) {
  const _QM_FLOAT_POINT& last = group.pCenterHist[group.nHistNum - 1];
  const float dx = CenterX(box) - last.x;
  const float dy = CenterY(box) - last.y;
  // A box 40 wide tolerates a drift of 10 to either side. Beyond that all centres shift by the
  // same amount, so the differences between them, and any motion read from those, stay as they
  // were.
  if (std::fabs(dx) <= 0.25f * box.width && std::fabs(dy) <= 0.25f * box.height) return;
  for (_QM_FLOAT_POINT& centre : Span(group.pCenterHist, group.nHistNum)) {
    centre.x += dx;
    centre.y += dy;
  }
}

void UpdateWithEntry(const Frame& frame, _AD_GROUP& group, _MatchTailPair& entry) {
  group.nLastDetFrame = frame.index;
  group.llLastDetTimeMs = frame.time_ms;
  group.fScore = 1;
  // ChooseMatchedBox reads the detection from the group, so it must be stored before that call.
  group.stDetRect = entry.stBody;
  const Box box = ChooseMatchedBox(frame, group);
  ++group.nDetHitNum;
  UpdateGroupType(group, entry.nType);
  // If the entry was not won, generateGroup later replaces this id with that of the group it
  // founds.
  entry.nGroupId = group.nId;
  AnchorCentreHistory(group, box);
  AdoptBox(frame, group, box);
}

/// A group that has won nothing still takes its cheapest candidate, though that entry also founds
/// a group of its own.
void UpdateGroup(const Frame& frame, _AD_GROUP& group, PairList& pairs) {
  if (group.nMatchNum == 0) {
    const Box box = update_group_contour(frame, group);
    // Cleared so that an earlier frame's detection is not taken for one of this frame.
    group.stDetRect = {};
    AdoptBox(frame, group, box);
    return;
  }
  const Candidate* cheapest =
      std::min_element(group.stMatch, group.stMatch + group.nMatchNum,
                       [](const Candidate& a, const Candidate& b) { return a.fCost < b.fCost; });
  UpdateWithEntry(frame, group, pairs.entries[cheapest->nPairIndex]);
}

void TestYoungGroups(const Frame& frame, const __AD_DATA_BUS& bus) {
  constexpr int kMaxReasonAge = 15;
  for (_AD_GROUP& group : bus.Groups()) {
    // Once judged reasonable, a group is not tested here again and its age is no longer updated. A
    // history of 10 gives an age of 8, and one of 20 is capped at 15.
    if (group.bReasonable) continue;
    group.bReasonable = judge_reasonable(frame, bus, group);
    group.nReasonAge = std::min(group.nHistNum - 2, kMaxReasonAge);
  }
}

void StartBoxFilters(_AD_GROUP& group) {
  // A person's outline changes with every step, so its box is smoothed more.
  const float noise = group.IsPerson() ? 2e-4f : 1e-5f;
  StartFilter(group.stKfX, group.stRect.x, noise);
  StartFilter(group.stKfY, group.stRect.y, noise);
  StartFilter(group.stKfW, group.stRect.width, noise);
  StartFilter(group.stKfH, group.stRect.height, noise);
  StartFilter(group.stKfDx, 0, noise);
  StartFilter(group.stKfDy, 0, noise);
}

void AdoptLooseTracks(const __AD_DATA_BUS& bus, _AD_GROUP& group) {
  for (_AD_TRACK& track : bus.Tracks()) {
    if (group.nTrackNum == kMaxMemberTracks) return;
    if (track.IsLive() && track.nGroupId < 0 && FloatPointInRect(track.Position(), group.stRect)) {
      AppendMember(bus, group, track);
    }
  }
}

}  // namespace

bool generateGroup(const Frame& frame, const __AD_DATA_BUS& bus, _MatchTailPair& entry) {
  __INNER_PARA& para = *bus.pInnerPara;
  const bool road_user = IsPersonClass(entry.nType) || IsVehicleClass(entry.nType);
  if (!road_user || para.nGroupNum >= kMaxGroups) return false;

  // Resetting the slot wipes whatever group held it before; the fields not set below rely on this.
  _AD_GROUP& group = bus.pInnerData->pGroups[para.nGroupNum++] = {};
  group.nId = entry.nGroupId = adGenGroupID(para);
  group.nClass = entry.nType;
  group.fScore = entry.fScore;
  CastClassVote(group, entry.nType);
  TakeClassSizeLimits(group);

  group.stRect = group.stPredRect = group.stDetRect = group.stRectHist[0] = entry.stBody;
  group.pCenterHist[0] = {CenterX(entry.stBody), CenterY(entry.stBody)};
  group.llTimeHist[0] = frame.time_ms;
  group.nDetHitNum = 1;
  group.nLastDetFrame = frame.index;
  group.llLastDetTimeMs = frame.time_ms;
  if (group.IsVehicle() && entry.HasTail()) {
    group.stTailRect = entry.stTail;
    group.nTailHitNum = 1;
    group.nLastTailFrame = frame.index;
  }
  // The filters start from stRect and the track search looks inside it, so both come after it is
  // set.
  StartBoxFilters(group);
  AdoptLooseTracks(bus, group);
  return true;
}

void dataFusion(const Frame& frame, const __AD_DATA_BUS& bus, const _QM_PARAS& input) {
  PairList pairs;
  generatePairs_hungary_2(input, pairs);
  findMatchGraph(frame, bus, pairs);
  const std::bitset<kMaxPairs> won = AssignEntries(bus, pairs.count);
  for (_AD_GROUP& group : bus.Groups()) UpdateGroup(frame, group, pairs);
  TestYoungGroups(frame, bus);
  for (int i = 0; i < pairs.count; ++i) {
    // The result is ignored: an entry that is no road user, or that finds the pool full, founds
    // nothing in this frame.
    if (!won[i]) generateGroup(frame, bus, pairs.entries[i]);
  }
  UpdateGroupTail(frame, bus, pairs);
  fusion_tsr_speed(bus, input);
}

}  // namespace qm::forward
