#pragma once

#include <cstdint>
#include <vector>

#include "src/detect/driver/landmarks.h"

namespace qm::detect {

/// The bits of `nDsmFlags`: reasons to distrust a frame of the driver camera.
enum DsmFlag : uint32_t {
  kImageBlurred = 0x2,
  kImageTooBright = 0x4,
  kImageTooDark = 0x8,
  kEyesUncertain = 0x20,
  kMouthUncertain = 0x40,  ///< Only set together with `kEyesUncertain`.
  kHeadTurnedAway = 0x80,
  kLandmarkOutside = 0x100,
  kFaceTooNarrow = 0x200,
  kFaceAtBorder = 0x800,
  kFaceTooLow = 0x1000,
  kLandmarksWeak = 0x2000,
};

constexpr int32_t kDefaultBlurCompValue = 15;

/// Judges whether a picture of the driver, and what was measured in it, can be trusted. The checks
/// return `DsmFlag` bits. Used on its channel's worker thread only.
class QmDmsValid {
 public:
  int QmDmsValidInit();
  int QmDmsValidUnInit();
  /// Sets the sharpness below which an image counts as blurred.
  int QmValidSetDsmBlurCompValue(int value);

  // The two estimators share a pace: every second call answers from the stored estimates.

  /// Checks sharpness and brightness in the middle of a grey image.
  uint32_t QmBlurnessEst(const uint8_t* grey, int width, int height);
  /// The mean grey value of the whole image.
  float QmBrightnessEst(const uint8_t* grey, int width, int height);

  uint32_t QmValidFaceLandMark(const FaceLandmarks& face);
  uint32_t QmValidFacePos(float yaw_deg, float pitch_deg);
  /// Checks that a face box is wide enough and leaves its own height free below it.
  uint32_t QmValidFaceDetection(int min_width, int image_height, const _QM_RECT& box);

  /// The last complaint of the landmark, pose and face-box checks.
  [[nodiscard]] uint32_t valid_flag() const { return nValidFlag; }

 private:
  void ResetEstimates();
  bool IsDue() { return nFrameCount++ % 2 == 0; }
  uint32_t Remember(uint32_t flags);

  uint32_t nFrameCount = 0;
  float fBrightness = 0.0f;
  float fBlurness = 0.0f;  ///< Standard deviation of the Laplacian: high for a sharp image.
  uint32_t nValidFlag = 0;
  int32_t nBlurCompValue = kDefaultBlurCompValue;
  std::vector<uint8_t> laplacian_;
};

}  // namespace qm::detect
