#pragma once

#include <cstdint>

#include "src/common/tracking_step.h"
#include "src/forward/core/box.h"
#include "src/forward/core/object_class.h"
#include "src/numeric/kalman.h"

namespace qm::forward {

/// A history holds this many entries. A nearly full one drops several at once, so that the rest
/// need not be moved in every frame.
constexpr int kHistoryCapacity = 120;
constexpr int kHistoryDropAbove = 118;
constexpr int kHistoryDrop = 10;

constexpr int kMaxMemberTracks = 24;
constexpr int kMaxCandidates = 8;
constexpr int kRecentSamples = 15;

/// The time to collision of an object that is not being approached.
constexpr float kNoTtcS = 20.0f;

/// Lane position, motion state or side that is not known.
constexpr int kUnknown = -255;

enum LanePosition : int32_t {
  kFarLeftLane = -2,
  kLeftLane = -1,
  kOwnLane = 0,
  kRightLane = 1,
  kFarRightLane = 2,
  // Only in the output's lane code.
  kEnteringOwnLane = 3,
  kLeavingOwnLane = 4,
};

enum MotionState : int32_t { kWithTraffic = 0, kOncoming = 1, kCrossingRoad = 2 };

/// Bits of `_AD_GROUP::nFlags`.
enum GroupFlag : uint32_t {
  kOccluded = 0x1,  ///< Hidden behind a nearer object, or too tall for a whole car.
  kCrossing = 0x10,
  kStatic = 0x20,
};

/// Bits of `_AD_GROUP::nDistFlags`: the parts of the box that can be trusted for distance.
enum AreaMask : int32_t { kWidthUsable = 0x2, kHeightUsable = 0x4, kGroundUsable = 0x8 };

/// A detection that could belong to a group.
struct Candidate {
  int32_t nPairIndex = -1;
  float fCost = 1e10f;
};

/// A position (m) or a speed (m/s) on the road; lateral is positive to the right.
struct GroundVector {
  float lateral;
  float forward;
};

/// One tracked object. A default-constructed record is the state of a new group.
/// Frame numbers are values of the forward channel's frame counter.
struct _AD_GROUP {
  int32_t nId = -1;
  int32_t nClass = kPedestrian;
  int32_t nTrackType = kPersonTrack;
  float fScore = 0;
  uint32_t nFlags = 0;  ///< `GroupFlag` bits, rebuilt in every frame.

  // Boxes.
  Box stRect{};           ///< The current box, which is output.
  Box stPredRect{};       ///< `stRect` carried on by the point flow.
  Box stDetRect{};        ///< The body matched in this frame; zero without a match.
  Box stTailRect{};       ///< A vehicle's rear face as tracked.
  Box stTailMatchRect{};  ///< The rear face matched in this frame.
  int32_t nCenterX = 0;
  QmKalman2DState stKfX{}, stKfY{}, stKfW{}, stKfH{};
  QmKalman2DState stKfTailW{}, stKfTailH{};
  BoxSize stBoxSizeRing[kRecentSamples]{};  ///< A person's last detection sizes.
  int32_t nBoxSizeNum = 0;

  // Matching.
  int32_t nDetHitNum = 0;
  uint32_t nLastDetFrame = 0;
  int64_t llLastDetTimeMs = 0;  ///< The channel's time of the frame of the last detection, ms.
  // Carried across a gap too long to bridge, until the frames after it confirm the tracked
  // closing speed: the channel's time of the first frame after the gap (0 when not carried), and
  // the camera's distance, m, and box height, px, then.
  int64_t llCarriedAtMs = 0;
  float fCarriedCameraM = 0;
  float fCarriedHeightPx = 0;
  int32_t nTailHitNum = 0;
  uint32_t nLastTailFrame = 0;
  Candidate stMatch[kMaxCandidates];
  int32_t nMatchNum = 0;
  int32_t nVotePerson = 0, nVoteRider = 0;
  int32_t nVoteCar = 0, nVoteBus = 0, nVoteTruck = 0, nVoteVan = 0;

  // Whether and how the object is reported.
  bool bReasonable = false;  ///< The plausibility check has passed.
  int32_t nReasonAge = 0;    ///< How long that took; the output waits twice as long.
  bool bOutput = true;
  int32_t nOrder = 0;
  bool bMainTarget = false;
  bool bNextFrameMain = false;  ///< Marked by `QmGetNextFrameMainObjPosition`.
  int32_t nRoiVote = 0;         ///< Standing in the contest for main target.
  uint32_t nRoiFrame = 0;       ///< Last frame as main target; 0 for none.
  int32_t nTtcStatus = 0;
  int32_t nLanePos = kUnknown;
  int32_t nLaneChange = 0;  ///< Frames spent crossing a line, positive to the right.
  int32_t nMotionState = kUnknown;
  int32_t nStaticNum = 0;

  // Real size. The bands start as the class's range and close in on the measured size.
  int32_t nMinWidthMm = 0, nMaxWidthMm = 0;
  int32_t nMinHeightMm = 0, nMaxHeightMm = 0;
  int32_t nWidthNum = 0, nHeightNum = 0;
  double dWidthSum = 0, dHeightSum = 0;     ///< m
  float fWidth = 0, fHeight = 0;            ///< m; 0 until measured.
  float fWidthFocal = 0, fHeightFocal = 0;  ///< The size in pixels at 1 m.

  // Distance from the camera, as this frame's box gives it.
  int32_t nDistFlags = 0;  ///< `AreaMask` bits.
  float fCalDist = 0;      ///< From the ground contact, m.
  float fEvalDist = 0;     ///< From the size when the contact is not visible, m; else 0.
  int32_t nMinDistWMm = 0, nMaxDistWMm = 0;                ///< Implied by the width band.
  int32_t nMinDistHMm = 0, nMaxDistHMm = 0;                ///< Implied by the height band.
  float fVoteWidth = 0, fVoteHeight = 0, fVoteGround = 0;  ///< 1 for the estimate in use.
  float fJitter = 1;  ///< Disagreement between the fitted and the raw distance.
  int32_t nDistUnstable = 0;

  // Filtered motion.
  float fDistance = 0;  ///< From the own vehicle's front, m.
  float fDistStd = 0;
  float fLateral = 0;   ///< From the camera axis, m, positive to the right.
  float fRelSpeed = 0;  ///< m/s, negative when closing.
  float fRelAccel = 0;
  float fLateralSpeed = 0;
  float fStartLateral = 0, fStartDistance = 0;
  float fDistVelo = 0;  ///< The relative speed as the distance history gives it.
  double dVeloFit[3]{};
  float fTtc = kNoTtcS;
  float fTtcPrev = kNoTtcS;
  QmKalman3DState stDistKf{}, stLatKf{};

  // Member point tracks, and the motion of the box that they show.
  int32_t nTrackNum = 0;
  int32_t pTrackId[kMaxMemberTracks]{};
  int32_t pTrackIndex[kMaxMemberTracks]{};  ///< Slots in the track pool.
  int32_t nWinSize = 2;                     ///< Optical-flow window, pixels.
  bool bScaleValid = false;                 ///< The rate ratios were measured in this frame.
  bool bRangeSingle = false;                ///< Only one track was usable.
  float fRangeRateW = 0, fRangeRateH = 0;   ///< Size over the previous frame's size.
  float fFlowDx = 0, fFlowDy = 0;           ///< Mean step of the tracks; see `HasFlow`.
  float fDx = 0, fDy = 0;                   ///< That step, filtered.
  float fScale = 0, fScaleY = 0;            ///< The rate ratios, filtered.
  QmKalman2DState stKfDx{}, stKfDy{}, stKfScale{}, stKfScaleY{};
  int32_t nEgoShiftX = 0;  ///< Columns by which the own vehicle's motion moved the object.

  // Speed and time to collision from the growth of the box.
  float fScaleRef = 0;    ///< The assumed width in pixels at 1 m; 0 while not running.
  float fScaleWidth = 0;  ///< The box width carried along by the rate ratios.
  int32_t nScaleStep = 0;
  float fScaleSinceS = 0;  ///< The channel's time since the scale filter's last step, s.
  QmKalman3DState stScaleKf{};
  float fTtcSample[kRecentSamples]{};
  int32_t nTtcSampleNum = 0;
  float fScaleTtc = kNoTtcS;
  bool bScaleTtcValid = false;

  // The vehicle ahead moving off while the own vehicle stands.
  bool bFrontStart = false;
  int8_t nStartState = 0;
  float fFrontStartDist = 0;

  // One entry a frame, oldest first; entry `nHistNum - 1` is the current frame's.
  int32_t nHistNum = 1;
  _QM_FLOAT_POINT pCenterHist[kHistoryCapacity]{};
  GroundVector stDispHist[kHistoryCapacity]{};   ///< `fLateral` and `fDistance`.
  GroundVector stScaleHist[kHistoryCapacity]{};  ///< `fLateralSpeed` and `fRelSpeed`.
  float fHist[kHistoryCapacity]{};               ///< Unfiltered distance from the camera.
  Box stRectHist[kHistoryCapacity]{};
  Box stRectHist2[kHistoryCapacity]{};     ///< The tail box.
  int64_t llTimeHist[kHistoryCapacity]{};  ///< The channel's time of the entry's frame, ms.

  [[nodiscard]] bool IsPerson() const { return nTrackType == kPersonTrack; }
  [[nodiscard]] bool IsVehicle() const { return nTrackType == kVehicleTrack; }
  [[nodiscard]] bool IsOccluded() const { return (nFlags & kOccluded) != 0; }
  [[nodiscard]] bool IsCrossing() const { return (nFlags & kCrossing) != 0; }
  [[nodiscard]] bool HasTail() const { return nTailHitNum > 0; }
  [[nodiscard]] bool Trusts(AreaMask part) const { return (nDistFlags & part) != 0; }

  /// False while `fFlowDx` holds `kNoFlow`.
  [[nodiscard]] bool HasFlow() const { return fFlowDx > -190.0f; }
  static constexpr float kNoFlow = -1000.0f;

  /// The distance from the camera that the box's position or size suggests, m.
  [[nodiscard]] float ApparentDistance() const { return fEvalDist > 0.1f ? fEvalDist : fCalDist; }
};

/// Starts a position-velocity filter at rest.
void StartFilter(QmKalman2DState& filter, float position, float measurement_noise);

/// Starts a constant-acceleration filter without acceleration.
void StartFilter(QmKalman3DState& filter, float position, float velocity, float period_s);

/// Filters one measurement and returns the new position.
float Filter(QmKalman2DState& filter, float measurement);
/// The same for a filter whose velocity is per tuned step, over a step of `step_s`: the prediction
/// runs on for the step's length, so that a box growing at a steady rate per second is where the
/// filter expects it after a long step or a short one.
float FilterOverStep(QmKalman2DState& filter, float measurement, float step_s);

/// The channel's time from the history entry `entries` before the newest to the newest, s.
[[nodiscard]] float SecondsOver(const _AD_GROUP& group, int entries);
/// The mean step between the newest `entries` + 1 history entries, s; the tuned step for none.
[[nodiscard]] float MeanStepS(const _AD_GROUP& group, int entries);
/// The fewest history entries from which a group's speed is measured from its distances.
inline constexpr int kFewestForSpeed = 5;
/// Whether the group's history, less its `ago` newest entries, spans as long as `entries` entries
/// span at the tuned step (to within half a step, the pace's jitter) and holds at least
/// `kFewestForSpeed` entries: what waits for a group to be that old waits for the time, however
/// many frames it took, and for enough of them to measure its speed.
[[nodiscard]] bool HasHistoryOf(const _AD_GROUP& group, int entries, int ago = 0);
/// The times of the newest `count` history entries from the oldest of them, s.
void EntryTimes(const _AD_GROUP& group, int count, float* times_s);

/// Moves a constant-acceleration filter on by `step_s` and filters one measurement. Its process
/// noise is that of a step `tuned_step_s` long and grows in proportion to the step, as a noise
/// rate's does.
void FilterOverStep(QmKalman3DState& filter, float measurement, float step_s, float tuned_step_s);

/// Drops the `count` oldest history entries and returns the new `nHistNum`.
int shrink_group(_AD_GROUP& group, int count);

/// Resets the size bands to the range of the group's class.
void TakeClassSizeLimits(_AD_GROUP& group);

}  // namespace qm::forward
