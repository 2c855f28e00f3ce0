/*
 * Turns network detections, landmarks and head angles into the fixed slots of the detect data.
 * CleanDetectObject puts neutral scores in place; the writers then change only what they have a
 * finding for, so an empty result list leaves its slot as it was. Boxes and points go through an
 * image view on their way to camera pixels. Nothing is kept here between calls except what the
 * caller's fake-box filter remembers.
 */
#include "src/detect/driver/driver_slots.h"

#include <cmath>

#include "src/common/numeric_cast.h"
#include "src/detect/driver/face_box.h"

namespace qm::detect {
namespace {

constexpr int32_t kBeltMissingClass = 1;
constexpr int32_t kBeltWornClass = 2;

_QM_RECT InWholePixels(const Detection& box) {
  return {SaturateCast(box.left), SaturateCast(box.top), SaturateCast(box.width() + 1.0f),
          SaturateCast(box.height() + 1.0f)};
}

// A worn belt leaves the score alone and a missing one leaves the box alone, so both findings can
// stand in one slot.
void WriteBelt(const Detection& detection, DetectObject& object, DriverSlot slot,
               const ImageView& view) {
  // The second seat has no score of its own: that of its slot means a covered camera.
  if (detection.class_number == kBeltMissingClass && slot == kBeltSlot) {
    object.fWeight = detection.score;
  }
  if (detection.class_number == kBeltWornClass) SetBox(object, detection, view);
}

// With a bias of 15, an angle of 10 puts 5 in the positive slot, although the head is on the
// negative side of its usual pose. An angle of exactly 0 writes neither slot.
void WriteAngle(float angle_deg, float bias_deg, DetectObject& positive, DetectObject& negative) {
  if (angle_deg == 0.0f) return;
  (angle_deg > 0.0f ? positive : negative).fWeight = std::abs(angle_deg - bias_deg);
}

}  // namespace

void CleanDetectObject(DetectData& data) {
  ResetSlots(data.tOutInfo, kDriverSlots, 0.0f);
  // Must follow the reset, which gives these slots 0 as well.
  for (const DriverSlot slot : {kFaceSlot, kEyeOpeningSlot, kIdentitySlot}) {
    data.tOutInfo.mDetectArrObj[slot].fWeight = 1.0f;
  }
}

void ConvertFaceDetections(const PostDetectionSegmentResults& faces, DetectObject* objects,
                           const DriverWindow& window) {
  int32_t widest = 0;
  for (const Detection& detection : faces) {
    // Classes above the face's go to the slot of their own number, so `objects` must reach as far
    // as the detector's highest class.
    if (detection.class_number < kFaceClass) continue;
    if (detection.class_number == kFaceClass) {
      if (detection.width() <= static_cast<float>(widest)) continue;
      widest = SaturateCast(detection.width());
    }
    SetObject(objects[detection.class_number - 1], detection, window.View());
  }
}

void ConvertDetectDsmObjToTrackObj(const PostDetectionSegmentResults& results,
                                   DetectObject* objects, DriverSlot slot, const ImageView& view,
                                   QmDmsFakeBoxDetector* filter, int64_t time_ms) {
  DetectObject& object = objects[slot];
  const bool takes_any_class = slot == kSmokeSlot || slot == kCallSlot || slot == kSpareSlot;
  for (const Detection& detection : results) {
    object.nClass = static_cast<int16_t>(slot + 1);
    if (slot == kBeltSlot || slot == kCoverSlot) {
      // Belt results never reach the filter. Each call to it updates its watch list, so a
      // detection must be passed once only.
      WriteBelt(detection, object, slot, view);
    } else if (filter != nullptr &&
               filter->QmFakeBoxFilter(InWholePixels(detection), time_ms) != 0) {
      object.fWeight = 0.0f;
    } else if (takes_any_class || detection.class_number == 1) {
      SetBox(object, detection, view);
      object.fWeight = detection.score;
    }
  }
}

void ConvertFaceLandMarks(int count, const _QM_POINT* from, _QM_POINT* to, const _QM_RECT& face,
                          const DriverWindow& window) {
  const ImageView in_window{kFaceImageSize, face};
  const ImageView in_camera = window.View();
  for (int i = 0; i < count; ++i) {
    to[i] = {SaturateCast(in_camera.CameraX(in_window.CameraX(static_cast<float>(from[i].x)))),
             SaturateCast(in_camera.CameraY(in_window.CameraY(static_cast<float>(from[i].y))))};
  }
}

// Writes at most one slot of each pair and leaves the other as it was, so the slots must have been
// cleaned since the last frame.
void WriteHeadAngles(const HeadAngles& angles, const HeadAngles& bias, DetectData& data) {
  DetectObject* slots = data.tOutInfo.mDetectArrObj;
  data.fHeadYaw = angles.m_fYawDeg;
  data.fHeadPitch = angles.m_fPitchDeg;
  WriteAngle(angles.m_fYawDeg, bias.m_fYawDeg, slots[kYawPositiveSlot], slots[kYawNegativeSlot]);
  WriteAngle(angles.m_fPitchDeg, bias.m_fPitchDeg, slots[kPitchPositiveSlot],
             slots[kPitchNegativeSlot]);
}

}  // namespace qm::detect
