/*
 * Picks a channel's detections out of a tracked frame and appends them, scaled and recoded, to the
 * host's record. Blind-spot channels use their own object list and end there. For the others,
 * `IsReported` filters the common list, `Describe` converts what is left, and `FillValues` then
 * reads the extra values from the frame itself. Entries go in at `nObjectNumber`, which must be
 * zero on entry for the list to start at the front.
 */
#include "src/pipeline/result_objects.h"

#include <algorithm>
#include <iterator>

#include "src/common/tsr_codes.h"
#include "src/pipeline/channel_table.h"

namespace qm::pipeline {
namespace {

using Result = _ObjectTrackEventResult;

// `FillObjects` appends at most one entry per listed object and does not compare with the record's
// capacity, so the record must have room for a full list.
static_assert(kMaxListObjects <= QM_MAX_RESULT_OBJECTS);

// Class codes of the road cameras. Detector classes 0 to 4 are the codes 1 to 5.
constexpr int32_t kUnknownCode = 0;
constexpr int32_t kPersonCode = 1;
constexpr int32_t kOtherCode = 7;
constexpr int32_t kSpeedSignCode = 8;

// The two detector classes that are reported as `kOtherCode`.
constexpr int kOtherClass = 6;
constexpr int kSecondOtherClass = 7;

// km/h, by sign code. The classifier has its classes in the alphabetical order of their numbers.
constexpr float kSpeedLimits[] = {10, 100, 110, 120, 15, 20, 25, 30, 35, 40, 5, 50, 60, 70, 80, 90};
// `FillValues` indexes the table with the code less `kFirstSpeedSignCode`, so it needs exactly one
// entry per sign code: the first code gives 10, the second 100, the fifth 15.
static_assert(std::size(kSpeedLimits) == kLastSpeedSignCode - kFirstSpeedSignCode + 1);

// Class 0 gives 1 and class 4 gives 5; -1 and 5 both give 0.
int32_t RoadUserCode(int detector_class) {
  return detector_class >= 0 && detector_class <= 4 ? detector_class + 1 : kUnknownCode;
}

// Both corners must coincide: a box with no width but some height is not a single point.
bool IsSinglePoint(const _AD_OBJECT_DETECT& object) {
  return object.nLeft == object.nRight && object.nTop == object.nBottom;
}

// Channels with fixed detection slots list the empty ones too; those are left out here.
bool IsReported(_DATA_CHANNEL_TYPE_ type, const out_info& frame, const _AD_OBJECT_DETECT& object) {
  constexpr int kFaceClass = 1;
  constexpr int kPhoneClass = 3;
  constexpr int kBorderPixels = 9;
  switch (type) {
    case DATA_CHANNEL_TYPE_DSM:
      // The second condition takes class 1 too, so the landmark count decides only for a face
      // whose box is a single point.
      return (object.nClass == kFaceClass && frame.nFaceLandMarkNum == QM_FACE_LANDMARKS) ||
             (object.nClass <= kPhoneClass && !IsSinglePoint(object));
    case DATA_CHANNEL_TYPE_BELT:
      return object.nClass >= 0 && !IsSinglePoint(object);
    case DATA_CHANNEL_TYPE_WATER:
    case DATA_CHANNEL_TYPE_HEAD_BLUR:
      // These limits are in working pixels, before `Describe` scales them: a left edge at 9 is
      // dropped, one at 10 is kept.
      return object.nClass > 0 && object.nLeft > kBorderPixels && object.nTop > kBorderPixels;
    case DATA_CHANNEL_TYPE_DSM_BELT:
      return object.nClass > 0 && object.nLeft > 0 && object.nTop > 0;
    default:
      return true;
  }
}

// The record entry starts zeroed, so distance, time and target fields stay 0 on channels that do
// not set them.
_ObjectInfo Describe(_DATA_CHANNEL_TYPE_ type, const _AD_OBJECT_DETECT& object) {
  _ObjectInfo info{};
  info.nId = object.nId;
  info.nDetectType = object.nClass;
  info.nLeft = object.nLeft * kWorkingToCamera;
  info.nTop = object.nTop * kWorkingToCamera;
  info.nRight = object.nRight * kWorkingToCamera;
  info.nBottom = object.nBottom * kWorkingToCamera;
  if (type == DATA_CHANNEL_TYPE_ADAS) {
    // All sign codes collapse into the one code 8 here; which limit it was reaches the host
    // through `fSpeedLimit`.
    info.nDetectType =
        IsSpeedSignCode(object.nClass) ? kSpeedSignCode : RoadUserCode(object.nClass);
    info.fDistance = object.fDistance;
    info.fTtc = object.fTtc;
  } else if (type == DATA_CHANNEL_TYPE_OVERBOARD || IsPassengerDoor(type)) {
    // Narrower than `RoadUserCode`: class 0 gives 1 and class 6 gives 7, but class 1 gives 0 here,
    // not 2.
    info.nDetectType = object.nClass == 0             ? kPersonCode
                       : object.nClass == kOtherClass ? kOtherCode
                                                      : kUnknownCode;
    info.nTargetX = info.nLeft + info.nRight;
    info.nTargetY = info.nBottom;
  }
  return info;
}

_ObjectInfo Describe(_DATA_CHANNEL_TYPE_ type, const _QmBlindRegionObj& object) {
  // An object carries one box per camera, and only the one of this channel's camera is reported.
  // It is held as a corner and a size, so x 10 with width 20 has its right edge at 30 before
  // scaling.
  const _QmBlindRefBlock& box = object.tRef[CameraSlot(type)];
  _ObjectInfo info{};
  info.nId = object.nId;
  // Classes 6 and 7 are tested first, since `RoadUserCode` would turn both into 0.
  info.nDetectType = object.nClass == kOtherClass || object.nClass == kSecondOtherClass
                         ? kOtherCode
                         : RoadUserCode(object.nClass);
  info.nLeft = box.x * kWorkingToCamera;
  info.nTop = box.y * kWorkingToCamera;
  info.nRight = (box.x + box.nWidth) * kWorkingToCamera;
  info.nBottom = (box.y + box.nHeight) * kWorkingToCamera;
  info.nTargetX = box.nCenterX * kWorkingToCamera;
  info.nTargetY = box.nBottomY * kWorkingToCamera;
  return info;
}

// The length comes from the destination array, not from the number of objects found, and score i
// is always the weight of slot i.
template <size_t N>
void CopyScores(const out_info& frame, float (&scores)[N]) {
  for (size_t i = 0; i < N; ++i) scores[i] = frame.tOutInfo.mDetectArrObj[i].fWeight;
}

void FillValues(_DATA_CHANNEL_TYPE_ type, const out_info& frame, Result* result) {
  if (type == DATA_CHANNEL_TYPE_ADAS) {
    for (int i = 0; i < frame.nObjectNum; ++i) {
      const int code = frame.tObject[i].nClass;
      // With several signs in the list the last one wins; with none, the record's limit is left as
      // it was. The code is read from the frame because `Describe` has replaced it in the record.
      if (IsSpeedSignCode(code)) result->fSpeedLimit = kSpeedLimits[code - kFirstSpeedSignCode];
    }
  } else if (type == DATA_CHANNEL_TYPE_DSM) {
    // The clamped count also bounds the copy below: a negative count copies nothing, and one that
    // is too large copies `QM_FACE_LANDMARKS` points.
    result->nFaceLandMarkNum = std::clamp<int>(frame.nFaceLandMarkNum, 0, QM_FACE_LANDMARKS);
    std::copy_n(frame.stFaceLandMarks, result->nFaceLandMarkNum, result->stFaceLandMarks);
    CopyScores(frame, result->fDsmScore);
  } else if (type == DATA_CHANNEL_TYPE_BELT) {
    CopyScores(frame, result->fBeltScore);
  } else if (IsPassengerDoor(type)) {
    result->nPassOnNum = frame.nPassOnNum;
    result->nPassOffNum = frame.nPassOffNum;
  }
}

}  // namespace

void FillObjects(_DATA_CHANNEL_TYPE_ type, const out_info& frame, Result* result) {
  if (IsBlindSpot(type)) {
    // This list is not filtered: each entry is reported.
    for (int i = 0; i < frame.nBlindObjNum; ++i) {
      result->objInfo[result->nObjectNumber++] = Describe(type, frame.tBlindObj[i]);
    }
    return;
  }
  for (int i = 0; i < frame.nObjectNum; ++i) {
    // Left-out slots are closed up: if slot 0 is dropped, slot 1 becomes entry 0. Record positions
    // are therefore not slot numbers, while the scores still are in slot order.
    if (IsReported(type, frame, frame.tObject[i])) {
      result->objInfo[result->nObjectNumber++] = Describe(type, frame.tObject[i]);
    }
  }
  FillValues(type, frame, result);
}

}  // namespace qm::pipeline
