/*
 * Keeps the shared pool of point tracks and each group's member list in step. Groups adopt
 * single-point tracks inside their region, and tracks that stray, crowd, get lost or reach the
 * border are marked deleted. Deleting only marks a slot; compaction later moves live tracks into
 * the holes. Since that changes slot numbers, members are found again by track id, which makes the
 * rebuild of the lists a necessary second half of every compaction.
 */
#include "src/forward/points/track_pool.h"

#include <algorithm>
#include <cmath>

#include "src/common/geometry_types.h"
#include "src/common/numeric_cast.h"

namespace qm::forward {
namespace {

void QmUpdateTrackWinSize(const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  for (_AD_TRACK* track : MemberTracks(bus, group, 1)) track->nWinSize = group.nWinSize;
}

// The size must be current before adoption and clipping, because both use it as the radius within
// which two points crowd each other.
void QmUpdateGroupWinSize(const Frame& frame, const __AD_DATA_BUS& bus) {
  for (_AD_GROUP& group : bus.Groups()) {
    group.nWinSize = QmGetWindowSizeFromTable(frame.settings, SaturateCast(Bottom(group.stRect)));
    QmUpdateTrackWinSize(bus, group);
  }
}

/// A region that is leaving the image would pick up the background.
bool CanAdopt(const Frame& frame, const _AD_GROUP& group, const Box& region) {
  // Rejects a region with more than about a third of its width outside the image. At a width of 90
  // that means x below -30, or x more than 60 short of the right border.
  if (3 * region.x + region.width < 0 || region.x + 0.667f * region.width > frame.Width()) {
    return false;
  }
  if (frame.DetectionAge(group) <= 2) return true;
  // Once the detection is older, a vehicle must reach at least 100 pixels into the image from
  // either side. Other objects are refused when they touch a side border and lie wholly on that
  // side of the vanishing column.
  if (group.IsVehicle()) return Right(region) >= 100 && region.x + 100 <= frame.Width();
  const bool leaving_left = region.x < 10 && Right(region) + 10 < frame.VanishX();
  const bool leaving_right = region.x > frame.VanishX() + 10 && Right(region) + 10 > frame.Width();
  return !leaving_left && !leaving_right;
}

void expandGroup(const Frame& frame, const __AD_DATA_BUS& bus, _AD_GROUP& group) {
  const Box region = QmGetGroupBoxRect(frame, group);
  if (!CanAdopt(frame, group, region)) return;
  const float scale = group.fDistance < 50 ? 1.0f : 1.1f;
  for (_AD_TRACK& track : bus.Tracks()) {
    // Only a track with a single point and no owner is up for adoption. Groups are served in
    // order, so the first that accepts it keeps it; a refused track stays free for the next group.
    const bool newborn = track.IsLive() && track.nGroupId <= 0 && track.nPointNum == 1;
    if (newborn && QmPointInRect(group.nTrackType, track.Position(), region, scale)) {
      addTrack2Group(bus, group, track);
    }
  }
}

void QmExpandGroupTracker(const Frame& frame, const __AD_DATA_BUS& bus) {
  for (_AD_GROUP& group : bus.Groups()) expandGroup(frame, bus, group);
}

// The scale of 1.2 is looser than the 1.0 or 1.1 used for adoption, so a point taken at the edge
// is not shed by the next small movement. Single-point tracks are spared.
void clipGroup(const Frame& frame, const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  const Box region = QmGetGroupBoxRect(frame, group);
  for (_AD_TRACK& track : bus.Tracks()) {
    if (track.nGroupId == group.nId && track.nPointNum > 1 &&
        !QmPointInRect(group.nTrackType, track.Position(), region, 1.2f)) {
      track.Delete();
    }
  }
}

void qmQuickSortPtConfidence(_AD_TRACK** tracks, int count) {
  std::sort(tracks, tracks + count,
            [](const _AD_TRACK* a, const _AD_TRACK* b) { return a->fError < b->fError; });
}

/// Tracks that have run together say the same thing; only the best of them stays.
void QmClipDenseTrack(const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  const MemberTracks members(bus, group, 2);
  for (int i = 0; i < members.size(); ++i) {
    if (!members[i].IsLive()) continue;
    // Crowding is measured from member i alone, not along a chain. The survivor is the track with
    // the smallest fError, which need not be member i: errors of 3, 1 and 2 leave only the second.
    _AD_TRACK* cluster[kMaxMemberTracks] = {&members[i]};
    int count = 1;
    for (int j = i + 1; j < members.size(); ++j) {
      if (members[j].IsLive() && Crowds(members[i].Position(), members[j], group.nWinSize)) {
        cluster[count++] = &members[j];
      }
    }
    qmQuickSortPtConfidence(cluster, count);
    for (int j = 1; j < count; ++j) cluster[j]->Delete();
  }
}

void QmClipGroupTracker(const Frame& frame, const __AD_DATA_BUS& bus) {
  for (const _AD_GROUP& group : bus.Groups()) {
    clipGroup(frame, bus, group);
    QmClipDenseTrack(bus, group);
  }
}

// Runs after adoption, so each new track has had its chance. Unowned tracks with more points are
// left alone here.
void QmDeleteTracksBelongNoGroup(const __AD_DATA_BUS& bus) {
  for (_AD_TRACK& track : bus.Tracks()) {
    if (track.nPointNum == 1 && track.nGroupId == kNone) track.Delete();
  }
}

bool IsLostOrLeaving(const _AD_TRACK& track) {
  constexpr float kMarginPx = 5;
  const int last = track.nPointNum - 1;
  // One missed point is tolerated; two in a row count as lost. The test of last comes first to
  // keep last - 1 inside the array.
  const bool lost = last > 0 && !track.pPoints[last].nValid && !track.pPoints[last - 1].nValid;
  return lost || !Within(track.Position().x, kMarginPx, kWorkingWidth - kMarginPx) ||
         !Within(track.Position().y, kMarginPx, kWorkingHeight - kMarginPx);
}

void RemoveTracks(const __AD_DATA_BUS& bus) {
  for (_AD_TRACK& track : bus.Tracks()) {
    if (track.IsLive() && IsLostOrLeaving(track)) track.Delete();
  }
}

/// Fills each hole with the last live track.
void CompactTracks(const __AD_DATA_BUS& bus) {
  _AD_TRACK* const tracks = bus.pInnerData->pTracks;
  int32_t& count = bus.pInnerPara->nTrackNum;
  // The slot does not advance after a move or a dead tail, so it is tested again. With A, hole, B,
  // hole the count drops to 3, then to 2 as B moves into slot 1, leaving A, B. The order of tracks
  // is not kept.
  for (int slot = 0; slot < count;) {
    if (tracks[slot].IsLive()) {
      ++slot;
    } else if (tracks[--count].IsLive()) {
      tracks[slot] = tracks[count];
      tracks[count].Delete();
    }
  }
}

void RebuildMembers(const __AD_DATA_BUS& bus, _AD_GROUP& group) {
  for (int member = 0; member < group.nTrackNum;) {
    const int slot = ScanTrackId(bus, group.pTrackId[member]);
    if (slot == kNone) {
      // The last member takes the place of the missing one and is looked up in the next round,
      // because member has not advanced.
      group.pTrackId[member] = group.pTrackId[--group.nTrackNum];
    } else {
      group.pTrackIndex[member++] = slot;
      bus.Tracks()[slot].nGroupId = group.nId;
    }
  }
}

}  // namespace

// Removal and rebuilding come last, so the steps before them can mark tracks while the slots still
// match the member lists.
void QmDeleteTrackByGroupInfo(const Frame& frame, const __AD_DATA_BUS& bus) {
  QmUpdateGroupWinSize(frame, bus);
  QmExpandGroupTracker(frame, bus);
  QmClipGroupTracker(frame, bus);
  QmDeleteTracksBelongNoGroup(bus);
  QmRemoveTrakerListAndAdajustGroupList(bus);
}

void QmDeleteGroupInTrack(const __AD_DATA_BUS& bus) {
  const Span<_AD_GROUP> groups = bus.Groups();
  for (_AD_TRACK& track : bus.Tracks()) {
    const auto owns_it = [&track](const _AD_GROUP& group) { return group.nId == track.nGroupId; };
    // With no groups left, none_of is true for every track and the whole pool is emptied.
    if (std::none_of(groups.begin(), groups.end(), owns_it)) track.Delete();
  }
  QmRemoveTrackAndAdjudstGroupIndex(bus);
}

void QmRemoveTrackAndAdjudstGroupIndex(const __AD_DATA_BUS& bus) {
  CompactTracks(bus);
  for (_AD_GROUP& group : bus.Groups()) RebuildMembers(bus, group);
}

void QmRemoveTrakerListAndAdajustGroupList(const __AD_DATA_BUS& bus) {
  RemoveTracks(bus);
  QmRemoveTrackAndAdjudstGroupIndex(bus);
}

// The totals are complete before anything is deleted, so the limit does not depend on member
// order. Steps of 1, 1, 1, 1 and 11 total 15, giving a limit of 9 that drops the last. Since a
// track's own step is in the total, a group of three or fewer loses none.
void QmDeleteMatchOptFlowByGroupInfo(const __AD_DATA_BUS& bus) {
  for (const _AD_GROUP& group : bus.Groups()) {
    const MemberTracks members(bus, group, 2);
    _QM_FLOAT_POINT total{};
    for (const _AD_TRACK* track : members) {
      total.x += std::fabs(track->Step().x);
      total.y += std::fabs(track->Step().y);
    }
    for (_AD_TRACK* track : members) {
      const float share = 3 / static_cast<float>(members.size());  // Three times the mean.
      const _QM_FLOAT_POINT step = track->Step();
      if (std::fabs(step.x) > share * total.x || std::fabs(step.y) > share * total.y) {
        track->Delete();
      }
    }
  }
}

int ScanTrackId(const __AD_DATA_BUS& bus, int32_t id) {
  const Span<_AD_TRACK> tracks = bus.Tracks();
  for (const _AD_TRACK& track : tracks) {
    if (track.nId == id) return tracks.IndexOf(track);
  }
  return kNone;
}

// Does not check for room; the caller must. Id and slot share one position, so the count rises
// only with the second write.
void AppendMember(const __AD_DATA_BUS& bus, _AD_GROUP& group, _AD_TRACK& track) {
  group.pTrackId[group.nTrackNum] = track.nId;
  group.pTrackIndex[group.nTrackNum++] = bus.Tracks().IndexOf(track);
  track.nGroupId = group.nId;
  track.nWinSize = group.nWinSize;
}

bool addTrack2Group(const __AD_DATA_BUS& bus, _AD_GROUP& group, _AD_TRACK& track) {
  if (group.nTrackNum >= kMaxMemberTracks) return false;
  for (const _AD_TRACK* member : MemberTracks(bus, group, 1)) {
    if (Crowds(track.Position(), *member, group.nWinSize)) return false;
  }
  AppendMember(bus, group, track);
  return true;
}

// Prefers the matched rear when it is far enough away or fills most of the image. A vehicle whose
// tail lies in the outer fifth on either side uses the match only if it is wider than half the
// tail. Otherwise the detection serves, unless it has shrunk to half the group's box or less:
// widths of 40 and 100 select the box.
Box QmGetGroupBoxRect(const Frame& frame, const _AD_GROUP& group) {
  const Box& tail = group.stTailRect;
  const Box& match = group.stTailMatchRect;
  if (frame.TailMatched(group) &&
      (group.fDistance > frame.NearM() || match.width > 0.7f * frame.Width())) {
    return match;
  }
  if (group.IsVehicle() && (tail.x > 0.8f * frame.Width() || Right(tail) < 0.2f * frame.Width())) {
    if (match.width > 0.5f * tail.width) return match;
    return group.HasTail() ? tail : group.stDetRect;
  }
  return group.stDetRect.width > 0.5f * group.stRect.width ? group.stDetRect : group.stRect;
}

bool QmPointInRect(int track_type, _QM_FLOAT_POINT point, const Box& region, float scale) {
  const float dx = CenterX(region) - point.x;
  const float dy = CenterY(region) - point.y;
  if (track_type != kVehicleTrack) {
    // The half-width is capped at a quarter of the height: a box of 100 by 160 gets 40, not 50.
    // Here scale multiplies the squared limit, so the axes grow only with its root.
    const float across = dx / std::min(0.5f * region.width, 0.25f * region.height);
    const float along = dy / (0.5f * region.height);
    return across * across + along * along <= 0.95f * scale;
  }
  const bool overflows_image = Bottom(region) > 380;
  // For a box reaching below row 380 the height counts less and the scaled radius is capped at
  // 280. A region of 300 by 250 gives 100 there at scale 1, and 125 elsewhere.
  const float radius =
      overflows_image
          ? std::min(scale * std::min(0.5f * region.width, 0.4f * region.height), 280.0f)
          : scale * 0.5f * std::min(region.width, region.height);
  return dx * dx + dy * dy <= radius * radius;
}

int QmGetWindowSizeFromTable(const _QM_SETTINGS& settings, int bottom_row) {
  // The height ratio is an integer division. Heights of 720 and 360 put the first near row at 400:
  // a bottom above it gives 2, row 560 gives 12 and row 720 gives 20.
  const int64_t source_height = settings.nSrcHeight;
  const int64_t first_near_row =
      settings.nImgHeight == 0 ? 0 : 200 * (source_height / settings.nImgHeight);
  if (bottom_row < first_near_row) return 2;
  return SaturateCast(4 + 16 * static_cast<double>(bottom_row - first_near_row) /
                              static_cast<double>(source_height - first_near_row));
}

}  // namespace qm::forward
