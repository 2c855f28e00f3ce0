#include "src/detect/object_conversion.h"

#include <algorithm>

#include "src/detect/cabin_monitor.h"
#include "src/detect/channel_profile.h"
#include "src/detect/driver/driver_slots.h"

namespace qm::detect {
namespace {

/// In whole pixels, and a little lower so as to take in the chin.
void MakeSquare(Detection& face) {
  const auto width = static_cast<int32_t>(face.width() + 1.0f);
  const auto height = static_cast<int32_t>(face.height() + 1.0f);
  const int32_t side = std::max(width, height);
  const auto centre_x = static_cast<int32_t>(static_cast<int32_t>(face.left) + width * 0.5);
  const auto centre_y =
      static_cast<int32_t>(static_cast<int32_t>(face.top) + height * 0.5 + side * 0.05);
  const auto left = static_cast<int32_t>(centre_x - side * 0.5);
  const auto top = static_cast<int32_t>(centre_y - side * 0.5);
  face.left = static_cast<float>(left);
  face.right = static_cast<float>(left + side - 1);
  face.top = static_cast<float>(top);
  face.bottom = static_cast<float>(top + side - 1);
}

void ConvertInOrder(const PostDetectionSegmentResults& results, DetectObject* objects,
                    const ChannelProfile& profile) {
  const ImageView view = profile.view();
  for (const Detection& detection : results) {
    DetectObject& object = *objects++;
    SetObject(object, detection, view);
    if (profile.camera_pos) object.nCameraPos = *profile.camera_pos;
  }
}

/// For a single network that finds all of the cabin's classes.
void ConvertToCabinSlots(const PostDetectionSegmentResults& results, DetectObject* objects,
                         const ImageView& view) {
  for (const Detection& detection : results) {
    const int32_t slot = detection.class_number - 1;
    if (slot < 0) continue;
    DetectObject& object = objects[slot];
    SetObject(object, detection, view);
    if (slot == kHandsOffSlot || slot == kBeltMissingSlot) {
      object.fTop = object.fLeft = object.fRight = object.fBottom = 0.0f;
    }
  }
}

}  // namespace

void ConvertDetectObjToTrackObj(PostDetectionSegmentResults& results, DetectObject* objects,
                                _DATA_CHANNEL_TYPE_ type) {
  const ChannelProfile* profile = FindChannelProfile(type);
  if (profile == nullptr) return;
  switch (type) {
    case DATA_CHANNEL_TYPE_DSM:
      return ConvertFaceDetections(results, objects, DriverWindow::Current());
    case DATA_CHANNEL_TYPE_BELT:
      return ConvertToCabinSlots(results, objects, profile->view());
    case DATA_CHANNEL_TYPE_WATER:
      return;
    case DATA_CHANNEL_TYPE_FACE_COUNT:
    case DATA_CHANNEL_TYPE_FACE_COUNT_EXT:
      std::for_each(results.begin(), results.end(), MakeSquare);
      [[fallthrough]];
    default:
      return ConvertInOrder(results, objects, *profile);
  }
}

}  // namespace qm::detect
