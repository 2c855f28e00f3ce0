/*
 * Chooses the driver's face among the detector's boxes and turns it into an aligned crop, then
 * answers questions about where that crop lies. FindFaceRect scales each box to the window and
 * builds a crop around each new widest face; the other functions take such a rectangle and work
 * from its centre and size. No state is kept between calls.
 */
#include "src/detect/driver/face_box.h"

#include <algorithm>

#include "src/common/camera_crops.h"

namespace qm::detect {
namespace {

// The detector's box ends above the chin.
constexpr double kDownShift = 0.05;
constexpr float kPrescaledMargin = 1.1f;
// Crops are whole blocks at even positions, which suits a hardware scaler and NV12's chroma.
constexpr int32_t kCropAlignment = 16;

struct Span {
  int32_t start;
  int32_t length;
};

/// One axis of the crop: `reach` to either side of `centre`, cut at `limit`, and aligned.
Span CropSpan(int32_t centre, double reach, int32_t limit) {
  // Centre 740, reach 50 and limit 768 give start 690 and length 101, which is cut to 78 with the
  // centre moved to 729. Alignment leaves 64, so the start is 697, and then 698 to be even.
  const auto low = static_cast<float>(centre - reach);
  const auto high = static_cast<float>(centre + reach);
  Span span{static_cast<int32_t>(low), static_cast<int32_t>(high - low + 1.0f)};
  if (span.start + span.length > limit) {
    span.length = limit - span.start;
    centre = span.start + span.length / 2;
  }
  span.length -= span.length % kCropAlignment;
  // Centred again after the length was rounded down, so that the loss is shared by both sides.
  span.start = centre - span.length / 2;
  // The remainder of a negative odd number is -1, so -5 moves by 3 to -2, while 7 moves by 1 to 8.
  if (span.start % 2 != 0) span.start += 2 - span.start % 2;
  return span;
}

_QM_RECT CropAround(const Detection& face, const DriverWindow& window) {
  const auto side = static_cast<int32_t>(std::max(face.width(), face.height()));
  const auto centre_x = static_cast<int32_t>((face.left + face.right) / 2.0f);
  // The image's y grows downwards: a side of 100 moves the centre 5 pixels towards the chin.
  const auto centre_y = static_cast<int32_t>(side * kDownShift + (face.top + face.bottom) / 2.0f);
  const double margin = window.is_prescaled() ? kPrescaledMargin : 1.0f;
  const int32_t half_side = side / 2;
  const Span across = CropSpan(centre_x, half_side * margin, kDriverWindowSize.width);
  const Span down = CropSpan(centre_y, half_side * margin, kDriverWindowSize.height);
  return {across.start, down.start, across.length, down.length};
}

void ScaleToWindow(Detection& box) {
  constexpr ImageView kInWindow{kFaceDetectorSize,
                                {0, 0, kDriverWindowSize.width, kDriverWindowSize.height}};
  box.left = kInWindow.CameraX(box.left);
  box.right = kInWindow.CameraX(box.right);
  box.top = kInWindow.CameraY(box.top);
  box.bottom = kInWindow.CameraY(box.bottom);
}

}  // namespace

std::optional<_QM_RECT> FindFaceRect(PostDetectionSegmentResults& faces,
                                     const DriverWindow& window) {
  std::optional<_QM_RECT> crop;
  int32_t widest = 0;
  for (Detection& face : faces) {
    ScaleToWindow(face);
    if (face.class_number != kFaceClass || face.width() <= static_cast<float>(widest)) continue;
    // Taken before the box is replaced by its crop, so that later faces are compared with the
    // detected width and not with the enlarged or aligned one.
    widest = static_cast<int32_t>(face.width());
    crop = CropAround(face, window);
    face.left = static_cast<float>(crop->x);
    face.top = static_cast<float>(crop->y);
    face.right = static_cast<float>(crop->x + crop->width - 1);
    face.bottom = static_cast<float>(crop->y + crop->height - 1);
  }
  return crop;
}

// A face 200 wide and 200 high counts as at the border once its centre is within 50 pixels of a
// side edge, or 40 of the top or bottom.
bool IsAtBorder(const _QM_RECT& face) {
  const int32_t centre_x = face.x + face.width / 2;
  const int32_t centre_y = face.y + face.height / 2;
  const double margin_x = face.width * 0.25;
  const double margin_y = face.height / 5.0;
  return centre_x <= margin_x || centre_x >= kDriverWindowSize.width - margin_x ||
         centre_y <= margin_y || centre_y >= kDriverWindowSize.height - margin_y;
}

bool ShowsMouth(const _QM_RECT& face) {
  const int32_t x = face.x + face.width / 2;
  // Three quarters of the way down the crop: y 300 and height 200 give 450.
  const int32_t y = face.y + face.height / 2 + face.height / 4;
  return x > 0 && x < kDriverWindowSize.width && y > 0 && y < kDriverWindowSize.height;
}

_QM_RECT GetDsmRegion(const _QM_RECT& face) {
  constexpr int32_t kShiftRight = 160;
  const auto wanted_centre = static_cast<int32_t>(face.x + face.width * 0.5 + kShiftRight);
  // Rounded to a multiple of 4, so 477 becomes 476.
  const int32_t x = (wanted_centre - kDriverWindowSize.width / 2) / 4 * 4;
  return {std::clamp(x, 0, kCameraWidth - kDsmCropWidth), 0, kDsmCropWidth, kDsmCropHeight};
}

}  // namespace qm::detect
