#pragma once

#include <cstdint>

#include "src/common/geometry_types.h"
#include "src/forward/core/group.h"
#include "src/forward/core/span.h"

/// The pools of the forward tracking core. They are allocated once and kept compact: the live
/// entries of a pool are the first ones, and their number is in `__INNER_PARA`.
namespace qm::forward {

constexpr int kMaxGroups = 64;
constexpr int kMaxSignGroups = 32;
constexpr int kMaxTracks = 160;
constexpr int kMaxFeaturePoints = 128;

/// A slot, id or reference that names nothing.
constexpr int kNone = -1;

struct _AD_TRACK_POINT {
  int64_t llTimeStamp;  ///< ms
  int16_t nValid;       ///< 1 when the point was found in that frame.
  float fX;
  float fY;
};

/// The appearance of a feature point; opaque to the core.
struct PointDescriptor {
  uint8_t bytes[64];
};

/// A feature point followed from frame to frame.
struct _AD_TRACK {
  int32_t nId = kNone;  ///< `kNone` marks a deleted track until the pool is compacted.
  int32_t nGroupId = kNone;
  int32_t nState = 0;
  int32_t nWinSize = 2;  ///< Optical-flow window, pixels.
  float fError = 0;      ///< Of crowded points the one with the least error is kept.
  PointDescriptor pDesc{};
  int32_t nPointNum = 0;
  _AD_TRACK_POINT pPoints[kHistoryCapacity]{};

  [[nodiscard]] bool IsLive() const { return nId >= 0; }

  /// The position `frames_back` frames ago; the history must be longer than that.
  [[nodiscard]] _QM_FLOAT_POINT Position(int frames_back = 0) const {
    const _AD_TRACK_POINT& point = pPoints[nPointNum - 1 - frames_back];
    return {point.fX, point.fY};
  }

  /// The displacement over the last `frames` frames.
  [[nodiscard]] _QM_FLOAT_POINT Step(int frames = 1) const {
    return {Position().x - Position(frames).x, Position().y - Position(frames).y};
  }

  void Delete() { nId = nGroupId = kNone; }
};

/// A traffic sign followed until it has been seen often enough to be reported.
struct _AD_TSR_GROUP {
  int32_t nId = kNone;
  int32_t nCode = 0;
  uint32_t nLastFrame = 0;
  uint32_t nOutFrame = 0;  ///< The frame in which it was reported; 0 before.
  int32_t nSeenNum = 0;
  Box stRect{};
};

/// The crosswalk ahead.
struct _AD_MARK_GROUP {
  int32_t nId = kNone;
  uint32_t nFrame = 0;  ///< Last frame with a measurement.
  _QM_RECT stRect{};
  float fValue = 0;        ///< Reported as its height.
  QmKalman3DState stKf{};  ///< Distance from the camera, m.

  _QM_RECT rtBuffer[2]{};  ///< The last two measured boxes, written in turn.
  uint32_t zebraBufferCounter = 0;
  bool nIsPredictZebra = false;  ///< The last update was a measurement: one prediction may follow.
};

/// Counters and indexes.
struct __INNER_PARA {
  int32_t nPointNum = 0;
  int32_t nLastTrackId = 0;
  int32_t nLastGroupId = 0;  ///< Shared by objects and signs.
  int32_t nTrackNum = 0;
  int32_t nGroupNum = 0;
  int32_t nMarkGroupNum = 0;  ///< 0 or 1.
  int32_t nTsrGroupNum = 0;
  int32_t nMaskRectNum = 0;

  // The slots of the nearest object in the left, the own and the right lane, and their speeds.
  int32_t nLeftRefIndex = kNone, nRoiRefIndex = kNone, nRightRefIndex = kNone;
  float fLeftRefSpeed = 0, fRoiRefSpeed = 0, fRightRefSpeed = 0;

  int32_t g_nMarkGroupId = 0;  ///< The last crosswalk's id.
};

/// The work block: about 1.7 MB.
struct __INNER_DATA {
  // Feature points that may become tracks.
  _QM_FLOAT_POINT pPoints[kMaxFeaturePoints]{};
  PointDescriptor pPointDesc[kMaxFeaturePoints]{};
  uint8_t pPointUsed[kMaxFeaturePoints]{};

  // What an optical-flow pass found for each track.
  bool pFlowFound[kMaxTracks]{};
  float pFlowError[kMaxTracks]{};

  _AD_TRACK pTracks[kMaxTracks];
  _AD_GROUP pGroups[kMaxGroups];
  _AD_MARK_GROUP pMarkGroups[1];
  _QM_RECT pMaskRects[kMaxGroups]{};
  _AD_TSR_GROUP pTsrGroups[kMaxSignGroups];
};

/// What every stage of the core is handed. Both pointers are null while the core is not running.
struct __AD_DATA_BUS {
  __INNER_PARA* pInnerPara = nullptr;
  __INNER_DATA* pInnerData = nullptr;

  [[nodiscard]] Span<_AD_GROUP> Groups() const {
    return {pInnerData->pGroups, pInnerPara->nGroupNum};
  }
  /// May hold deleted tracks between a deletion and the next compaction.
  [[nodiscard]] Span<_AD_TRACK> Tracks() const {
    return {pInnerData->pTracks, pInnerPara->nTrackNum};
  }
  [[nodiscard]] Span<_AD_TSR_GROUP> Signs() const {
    return {pInnerData->pTsrGroups, pInnerPara->nTsrGroupNum};
  }
  [[nodiscard]] Span<_AD_MARK_GROUP> Marks() const {
    return {pInnerData->pMarkGroups, pInnerPara->nMarkGroupNum};
  }
};

/// The member tracks of a group that have at least a given number of points, in member order.
class MemberTracks {
 public:
  MemberTracks(const __AD_DATA_BUS& bus, const _AD_GROUP& group, int min_points);

  [[nodiscard]] _AD_TRACK* const* begin() const { return tracks_; }
  [[nodiscard]] _AD_TRACK* const* end() const { return tracks_ + size_; }
  [[nodiscard]] int size() const { return size_; }
  [[nodiscard]] _AD_TRACK& operator[](int index) const { return *tracks_[index]; }

 private:
  _AD_TRACK* tracks_[kMaxMemberTracks];
  int size_ = 0;
};

/// Advances an id counter. Ids start at 1 and wrap to 1.
int32_t NextId(int32_t& last_id);
inline int32_t adGenID(__INNER_PARA& para) { return NextId(para.nLastTrackId); }
inline int32_t adGenGroupID(__INNER_PARA& para) { return NextId(para.nLastGroupId); }

/// The main target, or null.
_AD_GROUP* FindMainTarget(const __AD_DATA_BUS& bus);

}  // namespace qm::forward
