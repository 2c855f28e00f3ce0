#pragma once

#include "src/detect/detect_object.h"
#include "src/detect/driver/driver_window.h"
#include "src/detect/driver/fake_box_filter.h"
#include "src/detect/driver/head_angles.h"
#include "src/detect/driver/landmarks.h"

/// How the driver channel's findings are laid out in the detect-data area.
namespace qm::detect {

/// The fixed object slots; slot i has class i + 1. A slot's score is its measurement.
enum DriverSlot : int32_t {
  kFaceSlot,  ///< Without a face: 0.01, or 1 when the picture is too poor to tell.
  kSmokeSlot,
  kCallSlot,
  kSpareSlot,
  kBeltSlot,   ///< The score of a missing belt, the box of a worn one.
  kCoverSlot,  ///< Its box is the second seat's belt.
  kAtBorderSlot,
  kMouthMaskedSlot,
  kEyesMaskedSlot,
  kMouthOpeningSlot,
  kEyeOpeningSlot,  ///< 1 when not measured, which reads as open.
  kYawPositiveSlot,
  kYawNegativeSlot,
  kPitchPositiveSlot,
  kPitchNegativeSlot,
  kIdentitySlot,
  kDriverSlots,
};

/// Gives every slot its class and the score that raises no warning.
void CleanDetectObject(DetectData& data);

/// Writes the widest face to the face slot. `faces` are in pixels of the driver window.
void ConvertFaceDetections(const PostDetectionSegmentResults& faces, DetectObject* objects,
                           const DriverWindow& window);

/// Writes what the network for `slot` has found in `view`. Of several detections the last stays.
/// Cigarettes and phones must pass `filter`, which the other slots do without.
void ConvertDetectDsmObjToTrackObj(const PostDetectionSegmentResults& results,
                                   DetectObject* objects, DriverSlot slot, const ImageView& view,
                                   QmDmsFakeBoxDetector* filter = nullptr, int64_t time_ms = 0);

/// Maps `count` points of the face image, which shows `face` of the window, to camera pixels.
void ConvertFaceLandMarks(int count, const _QM_POINT* from, _QM_POINT* to, const _QM_RECT& face,
                          const DriverWindow& window);

/// Writes the angles as measured, and to the slots their distance from `bias`. It is the measured
/// angle's sign that picks the slot.
void WriteHeadAngles(const HeadAngles& angles, const HeadAngles& bias, DetectData& data);

}  // namespace qm::detect
