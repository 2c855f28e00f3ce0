#pragma once

#include <cstdint>
#include <limits>

#include "src/common/self_status.h"
#include "src/common/settings.h"
#include "src/common/tracking_step.h"
#include "src/forward/core/group.h"

namespace qm::forward {

constexpr float kKmhPerMps = 3.6f;
constexpr float kMetresPerMm = 0.001f;
constexpr double kRadiansPerDegree = 0.017453292519943295;

/// The work mode in which people beside the path count as being in it.
constexpr int kPedestrianWorkMode = 2;

/// What the stages know about the frame in hand besides the tracked objects: the camera, the own
/// vehicle and the clock. Pixels are those of the working image.
struct Frame {
  uint32_t index;
  float speed_kmh;     ///< As the vehicle reports it.
  float yaw_rate_dps;  ///< As the vehicle reports it.
  /// The channel's time since the frame analysed before, s: what this frame's tracking spans.
  float step_s;
  int64_t time_ms;  ///< The channel's time of the frame.
  const _QM_SETTINGS& settings;
  const SelfStatus& ego;

  [[nodiscard]] float Width() const { return static_cast<float>(settings.nImgWidth); }
  [[nodiscard]] float Height() const { return static_cast<float>(settings.nImgHeight); }

  /// Focal lengths in working pixels, which are half the camera's.
  [[nodiscard]] float FocalX() const { return 0.5f * settings.pfCameParam[0]; }
  [[nodiscard]] float FocalY() const { return 0.5f * settings.pfCameParam[4]; }

  /// A road point's distance (m) times the number of rows by which it lies below the horizon.
  [[nodiscard]] float RowsAtOneMetre() const {
    return FocalY() * settings.fCameraHeight * kMetresPerMm;
  }

  /// From the camera to the vehicle's front and sides, m.
  [[nodiscard]] float FrontM() const { return Metres(settings.m_nFront); }
  [[nodiscard]] float CarLeftM() const { return Metres(settings.m_nCarLeft); }
  [[nodiscard]] float CarRightM() const { return Metres(settings.m_nCarRight); }

  /// How far the vehicle's centre line lies to the right of the camera, m.
  [[nodiscard]] float CentreLineM() const { return 0.5f * (CarRightM() - CarLeftM()); }

  /// An object nearer than this to the vehicle's front has its ground contact below the image, m.
  [[nodiscard]] float NearM() const { return ego.fNearDist; }

  /// The filtered own speed, m/s, and its change per frame.
  [[nodiscard]] float EgoSpeed() const { return ego.stSpeedKf.x[0]; }
  [[nodiscard]] float EgoSpeedStep() const { return ego.stSpeedKf.x[1]; }

  /// How much longer this frame's step is than the one the tracking is tuned at.
  [[nodiscard]] float StepRatio() const { return step_s / kTrackingStepS; }

  /// The column of the direction of travel: the learned one once that is well founded.
  [[nodiscard]] float VanishX() const {
    constexpr int kTrustedSamples = 3000;
    return ego.nVpSampleNum >= kTrustedSamples ? ego.fVpX
                                               : static_cast<float>(settings.ptVanishing.x);
  }

  /// Frames since `past`. If the counter has restarted, everything before counts as very old. The
  /// channel numbers frames from 1, so a `past` of 0 is a frame that never was: a turn or a lane
  /// line not seen since the start is not one seen just before it.
  [[nodiscard]] uint32_t Since(uint32_t past) const {
    return past == 0 ? std::numeric_limits<uint32_t>::max() : index - past;
  }

  [[nodiscard]] uint32_t DetectionAge(const _AD_GROUP& group) const {
    return Since(group.nLastDetFrame);
  }
  /// The channel's time since the group's last detection, s.
  [[nodiscard]] float SecondsSinceDetection(const _AD_GROUP& group) const {
    return static_cast<float>(static_cast<double>(time_ms - group.llLastDetTimeMs) / 1000);
  }
  [[nodiscard]] bool Matched(const _AD_GROUP& group) const { return DetectionAge(group) == 0; }
  [[nodiscard]] bool TailMatchedWithin(const _AD_GROUP& group, uint32_t frames) const {
    return group.HasTail() && Since(group.nLastTailFrame) <= frames;
  }
  [[nodiscard]] bool TailMatched(const _AD_GROUP& group) const {
    return TailMatchedWithin(group, 0);
  }

  static float Metres(int32_t mm) { return static_cast<float>(mm) * kMetresPerMm; }
};

/// The frame that the algorithm layer's shared records describe.
Frame CurrentFrame();

}  // namespace qm::forward
