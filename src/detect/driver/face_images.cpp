/*
 * Cuts and warps the pictures that the later networks take as input. The landmark crop comes from
 * the window or camera picture; the eye strip and the aligned face are then warped from the face
 * image, using landmarks found in it. The functions keep no state and write into frames that the
 * caller provides, whose size sets the scale.
 */
#include "src/detect/driver/face_images.h"

#include <opencv2/imgproc.hpp>

#include "src/detect/driver/similarity_transform.h"
#include "src/detect/quad_warp.h"
#include "src/detect/work_frame.h"

namespace qm::detect {
namespace {

constexpr int kTemplateSide = 112;

/// Eye centres, nose tip and mouth corners of the face that the feature network was trained on.
std::vector<cv::Point2f> TemplatePoints() {
  return {{38.2946f, 51.6963f},
          {73.5318f, 51.5014f},
          {56.0252f, 71.7366f},
          {41.5493f, 92.3655f},
          {70.7299f, 92.2041f}};
}

template <typename Point>
cv::Point2f ToCv(const Point& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// Compares against the room left, since adding a large width to `x` could overflow.
bool IsInside(const _QM_RECT& rect, ImageSize size) {
  return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
         rect.width <= size.width - rect.x && rect.height <= size.height - rect.y;
}

}  // namespace

int GetFaceLandMarksImage(const _HD_VIDEO_FRAME* source, _HD_VIDEO_FRAME* target, _QM_RECT face,
                          const DriverWindow& window) {
  if (source == nullptr || target == nullptr) return -1;
  // The width tells a whole camera picture from a window. Only the former needs the window's
  // position added, because `face` counts from the window's corner.
  if (source->width == kCameraWidth) {
    face.x += window.x;
    face.y += window.y;
  }
  if (!IsInside(face, SizeOf(*source))) return -1;
  return QmVideoProcess::QmCropImage(source, target, face.x, face.y, face.width, face.height);
}

int AlignEyeLandMarksImage(const FaceLandmarks& face, const _HD_VIDEO_FRAME* source,
                           _HD_VIDEO_FRAME* strip) {
  if (source == nullptr || strip == nullptr) return -1;
  const cv::Point2f left = ToCv(Centre(face, kLeftEye));
  const cv::Point2f right = ToCv(Centre(face, kRightEye));
  // Half the eye line, turned by a right angle. Eyes at (40, 60) and (80, 60) give (0, -20), which
  // points up because y grows downwards; the quad is thus a square as wide as the eyes are apart.
  const cv::Point2f up = cv::Point2f(right.y - left.y, left.x - right.x) * 0.5f;
  WarpQuad(*source, {{left + up, right + up, left - up, right - up}}, *strip,
           {{{31.0f, 0.0f}, {95.0f, 0.0f}, {31.0f, 63.0f}, {95.0f, 63.0f}}});
  return 0;
}

int AlignLandMarksImage(const FaceLandmarks& face, const _HD_VIDEO_FRAME* source,
                        _HD_VIDEO_FRAME* target) {
  if (source == nullptr || target == nullptr) return -1;
  const std::vector<cv::Point2f> found = {
      ToCv(Centre(face, kLeftEye)), ToCv(Centre(face, kRightEye)), ToCv(face.points[kNoseTip]),
      ToCv(face.points[kLeftMouthCorner]), ToCv(face.points[kRightMouthCorner])};

  // Needs no initial values: the warp fills each pixel, with the constant border where the source
  // has none.
  std::array<uint8_t, kTemplateSide * kTemplateSide> pixels;
  cv::Mat aligned(kTemplateSide, kTemplateSide, CV_8UC1, pixels.data());
  cv::warpAffine(LumaOf(*source), aligned, get_similarity_transform(found, TemplatePoints(), true),
                 aligned.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  cv::Mat out = LumaOf(*target);
  // The template's coordinates hold only at 112 x 112, so the scaling to the target's size has to
  // come after the warp. Passing `out` with its own size lets OpenCV write into the existing
  // memory instead of allocating a new image.
  cv::resize(aligned, out, out.size(), 0.0, 0.0, cv::INTER_LINEAR);
  return 0;
}

int GetMaskImage(const _HD_VIDEO_FRAME* source, _HD_VIDEO_FRAME* target, const _QM_RECT& rect) {
  if (source == nullptr || target == nullptr || !IsInside(rect, SizeOf(*source))) return -1;
  cv::Mat out = LumaOf(*target);
  cv::resize(LumaOf(*source)(cv::Rect(rect.x, rect.y, rect.width, rect.height)), out, out.size());
  return 0;
}

}  // namespace qm::detect
