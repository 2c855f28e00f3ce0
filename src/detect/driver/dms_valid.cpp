#include "src/detect/driver/dms_valid.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace qm::detect {
namespace {

constexpr float kDarkBelow = 25.0f;
constexpr float kBrightAbove = 225.0f;
constexpr double kMinFaceScore = 0.2;
constexpr double kMinFeatureScore = 0.5;
constexpr float kMaxYawDeg = 20.0f;
constexpr float kMaxPitchDeg = 40.0f;

/// For reading only; OpenCV has no view of constant pixels.
cv::Mat View(const uint8_t* grey, int width, int height) {
  return {height, width, CV_8UC1, const_cast<uint8_t*>(grey)};
}

bool IsOutsideFaceImage(const _QM_POINT& point) {
  return point.x < 0 || point.x > kFaceImageSize.width || point.y < 0 ||
         point.y > kFaceImageSize.height;
}

}  // namespace

int QmDmsValid::QmDmsValidInit() {
  ResetEstimates();
  nValidFlag = 0;
  return 0;
}

int QmDmsValid::QmDmsValidUnInit() {
  ResetEstimates();
  return 0;
}

void QmDmsValid::ResetEstimates() {
  nFrameCount = 0;
  fBrightness = -1.0f;
  fBlurness = -1.0f;
  nBlurCompValue = kDefaultBlurCompValue;
}

int QmDmsValid::QmValidSetDsmBlurCompValue(int value) {
  nBlurCompValue = value;
  return 0;
}

uint32_t QmDmsValid::QmBlurnessEst(const uint8_t* grey, int width, int height) {
  if (IsDue()) {
    const cv::Mat middle =
        View(grey, width, height)(cv::Rect(width / 4, height / 4, width / 2, height / 2));
    fBrightness = static_cast<float>(cv::mean(middle)[0]);

    laplacian_.resize(middle.total());
    cv::Mat edges(middle.size(), CV_8UC1, laplacian_.data());
    // Isolated, or the filter would read the pixels around the view.
    cv::Laplacian(middle, edges, CV_8U, 3, 1.0, 0.0, cv::BORDER_REFLECT_101 | cv::BORDER_ISOLATED);
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(edges, mean, deviation);
    fBlurness = static_cast<float>(deviation[0]);
  }

  uint32_t flags = 0;
  if (fBlurness < static_cast<float>(nBlurCompValue)) flags |= kImageBlurred;
  if (fBrightness < kDarkBelow) flags |= kImageTooDark;
  if (fBrightness > kBrightAbove) flags |= kImageTooBright;
  return flags;
}

float QmDmsValid::QmBrightnessEst(const uint8_t* grey, int width, int height) {
  if (IsDue()) fBrightness = static_cast<float>(cv::mean(View(grey, width, height))[0]);
  return fBrightness;
}

uint32_t QmDmsValid::QmValidFaceLandMark(const FaceLandmarks& face) {
  uint32_t flags = 0;
  if (MeanScore(face, kWholeFace) < kMinFaceScore) flags |= kLandmarksWeak;
  if (MeanScore(face, kBothEyes) < kMinFeatureScore) {
    flags |= kEyesUncertain;
    if (MeanScore(face, kMouth) < kMinFeatureScore) flags |= kMouthUncertain;
  }
  if (std::any_of(face.points.begin(), face.points.end(), IsOutsideFaceImage)) {
    flags |= kLandmarkOutside;
  }
  return Remember(flags);
}

uint32_t QmDmsValid::QmValidFacePos(float yaw_deg, float pitch_deg) {
  uint32_t flags = 0;
  if (std::abs(yaw_deg) > kMaxYawDeg || std::abs(pitch_deg) > kMaxPitchDeg) flags = kHeadTurnedAway;
  return Remember(flags);
}

uint32_t QmDmsValid::QmValidFaceDetection(int min_width, int image_height, const _QM_RECT& box) {
  uint32_t flags = 0;
  if (min_width == 0 || box.width / min_width <= 0) flags |= kFaceTooNarrow;
  if (image_height - (box.y + box.height) < box.height) flags |= kFaceTooLow;
  return Remember(flags);
}

uint32_t QmDmsValid::Remember(uint32_t flags) {
  if (flags != 0) nValidFlag = flags;
  return flags;
}

}  // namespace qm::detect
