#pragma once

#include <optional>

#include "src/detect/driver/head_angles.h"
#include "src/detect/driver/landmarks.h"

/// Openings are heights as a share of the width, corrected for how the head's pose foreshortens
/// each of them.
namespace qm::detect {

/// Follows how far the driver's eyes are open. Used on the driver channel's worker thread only.
class EyeMeter {
 public:
  /// Takes one frame and gives the smoothed opening; nothing when it cannot be measured or the pose
  /// hides the lids. An untrusted frame is smoothed in, but gives nothing.
  std::optional<float> Update(const EyeLandmarks& eyes, const HeadAngles& angles, bool trusted);

  /// The largest opening given so far: what this driver's open eyes look like.
  [[nodiscard]] float max_opening() const { return m_fMaxEyeOpen; }
  void ForgetMaximum() { m_fMaxEyeOpen = 0.0f; }

 private:
  float m_fEyeOpenSmooth = 0.0f;
  float m_fMaxEyeOpen = 0.0f;
};

/// The opening between the lips; nothing when the mouth's landmarks are unsure or make no sense.
std::optional<float> MeasureMouth(const FaceLandmarks& face, const HeadAngles& angles);

}  // namespace qm::detect
