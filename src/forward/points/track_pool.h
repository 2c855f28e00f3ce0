#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

/// Point tracks and the groups' lists of them: a group adopts the new tracks in its region and
/// sheds those that leave it. The frame procedure runs this upkeep but creates no tracks, so unless
/// a caller supplies them (see flow_buffers.h) groups are carried by their detections alone.
namespace qm::forward {

/// The upkeep after the groups have been matched: window sizes, adoption, shedding, compaction.
void QmDeleteTrackByGroupInfo(const Frame& frame, const __AD_DATA_BUS& bus);

/// Deletes the tracks whose group has gone.
void QmDeleteGroupInTrack(const __AD_DATA_BUS& bus);

/// Closes the holes that deleted tracks have left, and rebuilds every member list.
void QmRemoveTrackAndAdjudstGroupIndex(const __AD_DATA_BUS& bus);

/// The same, after deleting the tracks that are lost or at the image's border.
void QmRemoveTrakerListAndAdajustGroupList(const __AD_DATA_BUS& bus);

/// Deletes member tracks that step much further than their group's others.
void QmDeleteMatchOptFlowByGroupInfo(const __AD_DATA_BUS& bus);

/// The slot of a track, or `kNone`.
int ScanTrackId(const __AD_DATA_BUS& bus, int32_t id);

/// Makes a track of the pool a member of a group that has room.
void AppendMember(const __AD_DATA_BUS& bus, _AD_GROUP& group, _AD_TRACK& track);

/// The same, but false when the group is full or already has a point too close by.
bool addTrack2Group(const __AD_DATA_BUS& bus, _AD_GROUP& group, _AD_TRACK& track);

/// The part of the object on which points are followed: its rear face where that is known.
Box QmGetGroupBoxRect(const Frame& frame, const _AD_GROUP& group);

/// Whether a point lies on the object rather than on the background in its box's corners: within a
/// circle for a vehicle, a slim ellipse for anything else. `scale` enlarges either.
bool QmPointInRect(int track_type, _QM_FLOAT_POINT point, const Box& region, float scale);

/// The optical-flow window for an object whose box ends at `bottom_row`, pixels.
int QmGetWindowSizeFromTable(const _QM_SETTINGS& settings, int bottom_row);

inline float SquaredDistance(_QM_FLOAT_POINT a, _QM_FLOAT_POINT b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

/// Whether `point` is closer than `radius` to the track's newest point.
inline bool Crowds(_QM_FLOAT_POINT point, const _AD_TRACK& track, int radius) {
  return SquaredDistance(point, track.Position()) <
         static_cast<float>(radius) * static_cast<float>(radius);
}

}  // namespace qm::forward
