#pragma once

#include <cstdint>

#include "src/common/detect_data.h"
#include "src/detect/image_view.h"
#include "src/detect/network/detection_results.h"

/// Writing the objects of the detect-data area.
namespace qm::detect {

using DetectObject = _QM_ALGINPUTOBJECT;

/// Camera pixels to the working pixels that an object's box is in.
constexpr float ToWorking(float camera_px) { return camera_px * 0.5f + 0.5f; }

/// Gives `object` the box of a detection that was made in `view`.
inline void SetBox(DetectObject& object, const Detection& detection, const ImageView& view) {
  object.fTop = ToWorking(view.CameraY(detection.top));
  object.fLeft = ToWorking(view.CameraX(detection.left));
  object.fRight = ToWorking(view.CameraX(detection.right));
  object.fBottom = ToWorking(view.CameraY(detection.bottom));
}

/// Gives `object` the class, box and score of a detection that was made in `view`.
inline void SetObject(DetectObject& object, const Detection& detection, const ImageView& view) {
  object.nClass = static_cast<int16_t>(detection.class_number);
  object.fWeight = detection.score;
  SetBox(object, detection, view);
}

/// Lays the list out as `count` fixed slots, slot i having class i + 1.
inline void ResetSlots(_QM_PARAS& list, int32_t count, float score) {
  list.nObjectNum = count;
  for (int32_t slot = 0; slot < count; ++slot) {
    list.mDetectArrObj[slot].nClass = static_cast<int16_t>(slot + 1);
    list.mDetectArrObj[slot].fWeight = score;
  }
}

}  // namespace qm::detect
