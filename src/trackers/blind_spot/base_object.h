// One object followed by a blind-spot camera, and what its past says about its box.
#pragma once

#include <array>
#include <cstdint>

#include "adas/blind_spot_types.h"
#include "adas/detections.h"

namespace qm::trackers {

enum TrackType : int16_t { kTrackOrdinary = -1, kTrackNarrow = 4, kTrackInImage = 7 };

inline constexpr int32_t kNoZone = kWarningZones;

/// One frame of an object's life.
struct ObjectSample {
  _QM_RECT box;  ///< all zero when there is none to learn from
  _QM_FLOAT_POINT position;
  bool in_free_space;
};

/// Boxes are in working pixels.
struct _QM_BASE_OBJ {
  static constexpr int kHistoryCapacity = 159;

  int32_t nId = -1;
  int32_t nCamId = 0;
  int32_t nType = kTrackOrdinary;
  int32_t nClass = 0;
  uint32_t nLastFrame = 0;  ///< of the latest match
  _QM_RECT stBox{};         ///< the latest match, smoothed
  _QM_RECT stPredBox{};     ///< where the next frame should find it
  _QM_FLOAT_POINT stPos{};  ///< foot on the ground in metres; working pixels for kTrackInImage
  int32_t nHistNum = 0;     ///< finished frames in `history`; the current one comes next
  std::array<ObjectSample, kHistoryCapacity> history{};
  int32_t nSegRow = 0;  ///< the foot's cell in the segmentation maps
  int32_t nSegCol = 0;
  float fDefWidth = 0.0f;  ///< the usual size of its class, in metres
  float fDefHeight = 0.0f;
  bool bFreeSpace = false;
  bool bMainObj = false;
  int32_t nZone = kNoZone;
};

/// A detection's box with its edges included.
_QM_RECT BoxOf(const _QM_ALGINPUTOBJECT& detection);

/// The middle of a box's bottom edge.
_QM_POINT FootOf(const _QM_RECT& box);

/// Finishes the current frame's history entry, which has a box only if the object was `matched`.
void AppendToHistory(_QM_BASE_OBJ& object, bool matched);

/// Predicts `stPredBox` from the history; with enough of it, also smooths `stBox`.
void FitBoxes(_QM_BASE_OBJ& object, bool matched);

/// Records the finished frame's verdict. `bFreeSpace` follows once the last three agree.
void VoteFreeSpace(_QM_BASE_OBJ& object, bool in_free_space);

}  // namespace qm::trackers
