/*
 * Measures how far eyes and mouth are open from landmarks and the head's pose. Both measurements
 * end in Opening, which divides a height by a width and corrects each for foreshortening;
 * degenerate landmarks give a value that is not finite and is turned into no result. The eyes are
 * also smoothed from frame to frame in EyeMeter, so its calls must follow the order of the frames,
 * while the mouth is judged from one frame alone.
 */
#include "src/detect/driver/facial_expression.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::detect {
namespace {

constexpr float kMaxOpening = 5.0f;

// From this yaw on the nose hides the far eye.
constexpr float kOneEyeFromYawDeg = 25.0f;

// Outside these poses open lids look closed.
constexpr float kMinEyeYawDeg = -25.0f;
constexpr float kMaxEyeYawDeg = 30.0f;
constexpr float kMinEyePitchDeg = -15.0f;
constexpr float kMaxEyePitchDeg = 25.0f;

constexpr int kMouthPointsJudged = 10;
constexpr float kMinMouthScore = 0.5f;
// Inner upper lip, and the point of the inner lower lip across from it.
constexpr int kLipPairs[][2] = {{61, 67}, {62, 66}, {63, 65}};

_QM_FLOAT_POINT Between(const _QM_POINT& from, const _QM_POINT& to) {
  return {static_cast<float>(to.x) - static_cast<float>(from.x),
          static_cast<float>(to.y) - static_cast<float>(from.y)};
}

float Length(const _QM_FLOAT_POINT& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

/// Not finite for a width of 0.
float Opening(float height, float width, const HeadAngles& angles) {
  // Pitch shortens heights and yaw shortens widths, so each is divided by its cosine. A height of
  // 10 and a width of 40 give 0.25 face on, but 0.125 at a yaw of 60 degrees, where the true width
  // is 80.
  return height / std::cos(ToRadians(angles.m_fPitchDeg)) * std::cos(ToRadians(angles.m_fYawDeg)) /
         width;
}

/// The gap between the lids of one eye's six points, across the line through its corners.
float EyeOpening(const _QM_POINT* eye, const HeadAngles& angles) {
  const _QM_FLOAT_POINT axis = Between(eye[0], eye[3]);
  const _QM_FLOAT_POINT first = Between(eye[1], eye[5]);
  const _QM_FLOAT_POINT second = Between(eye[2], eye[4]);
  const _QM_FLOAT_POINT gap{(first.x + second.x) / 2.0f, (first.y + second.y) / 2.0f};
  const float width = Length(axis);
  // The cross product over the width keeps only the part of the gap at right angles to the eye's
  // axis, so a head tilted sideways measures the same. Axis (30, 0) and gap (2, 9) give 9, and 9 /
  // 30 = 0.3 face on.
  return Opening(std::abs((gap.y * axis.x - gap.x * axis.y) / width), width, angles);
}

float VisibleEyeOpening(const EyeLandmarks& eyes, const HeadAngles& angles) {
  const float left = EyeOpening(&eyes.points[0], angles);
  const float right = EyeOpening(&eyes.points[EyeLandmarks::kCount / 2], angles);
  if (angles.m_fYawDeg <= -kOneEyeFromYawDeg) return right;
  if (angles.m_fYawDeg >= kOneEyeFromYawDeg) return left;
  // std::min can return the finite value when the other is NaN, which would hide a failed eye, so
  // both are checked first.
  return std::isfinite(left + right) ? std::min(left, right)
                                     : std::numeric_limits<float>::quiet_NaN();
}

bool ShowsLids(const HeadAngles& angles) {
  return angles.m_fYawDeg >= kMinEyeYawDeg && angles.m_fYawDeg <= kMaxEyeYawDeg &&
         angles.m_fPitchDeg >= kMinEyePitchDeg && angles.m_fPitchDeg <= kMaxEyePitchDeg;
}

}  // namespace

std::optional<float> EyeMeter::Update(const EyeLandmarks& eyes, const HeadAngles& angles,
                                      bool trusted) {
  const float opening = VisibleEyeOpening(eyes, angles);
  if (!std::isfinite(opening)) return std::nullopt;  // The smoother would never recover from it.
  // Smoothed before the checks below, so a frame that gives nothing still affects the next result:
  // 0.2 followed by 0.4 becomes 0.3.
  m_fEyeOpenSmooth = opening * 0.5f + m_fEyeOpenSmooth * 0.5f;
  if (!trusted || !ShowsLids(angles) || m_fEyeOpenSmooth >= kMaxOpening) return std::nullopt;
  // Reached only by openings that are given out, so untrusted frames and unsuitable poses cannot
  // raise the maximum directly.
  m_fMaxEyeOpen = std::max(m_fMaxEyeOpen, m_fEyeOpenSmooth);
  return m_fEyeOpenSmooth;
}

std::optional<float> MeasureMouth(const FaceLandmarks& face, const HeadAngles& angles) {
  if (MeanOfLowestScores(face, kMouth, kMouthPointsJudged) <= kMinMouthScore) return std::nullopt;
  const auto distance = [&](int a, int b) {
    return Length(Between(face.points[a], face.points[b]));
  };
  float gaps = 0.0f;
  for (const auto& [upper, lower] : kLipPairs) gaps += distance(upper, lower);
  const float opening = Opening(gaps / static_cast<float>(std::size(kLipPairs)),
                                distance(kLeftMouthCorner, kRightMouthCorner), angles);
  // The comparison is false for NaN and for infinity, so a mouth of width 0 gives nothing. Testing
  // for `>=` with the results swapped would let NaN through.
  return opening < kMaxOpening ? std::optional(opening) : std::nullopt;
}

}  // namespace qm::detect
