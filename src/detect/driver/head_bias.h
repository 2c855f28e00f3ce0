#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "src/detect/driver/head_angles.h"

namespace qm::detect {

/// The head angles at which the driver looks at the road, given where the camera is mounted. The
/// host sets them, or has them taken from the next frame; and they are learnt while driving.
/// Shared by the host's thread and the driver channel's worker.
class HeadBias {
 public:
  /// Starts a channel's run: takes the biases of dsm.ini, if it was loaded and they are angles that
  /// `SetDsmCalibration` takes, and restarts learning.
  void Restart();

  [[nodiscard]] HeadAngles Get() const;

  /// Has the next frame's angles adopted and returns them. Blocks for up to 2 s; -1 when no frame
  /// with a face came, or for a null argument.
  int GetDsmCalibration(float* yaw_deg, float* pitch_deg);
  /// -1, keeping the biases, for an angle that the head pose cannot take: beyond 80 degrees either
  /// way, or no finite number.
  int SetDsmCalibration(float yaw_deg, float pitch_deg);
  /// Switching off always succeeds and keeps the values, which it does not read. Switching on is
  /// -1, changing nothing, for a minimum speed that is no finite number or a window shorter than
  /// `kShortestWindowS` or infinite. A minimum speed above any road speed keeps learning off.
  /// Switching the learning off takes neither number and always succeeds.
  int SetDsmAutoCalibration(bool on, float min_speed_kmh, float window_s);

  /// Shorter, and the biases would follow a turn of the head before it is warned. At this window
  /// the biases follow a held turn by 1 - e^(-t / 10 s), so over the 2 s after which a turn is
  /// warned by default they take under a fifth of it: a turn has to be some 30 degrees rather than
  /// the 25 of the default threshold to be warned, and some 37 at a window of 5 s.
  static constexpr float kShortestWindowS = 10.0f;

  /// Adopts `angles` if `GetDsmCalibration` is waiting for them.
  void CaptureIfRequested(const HeadAngles& angles);

  /// Moves the biases towards `angles` by the share of the window that the frame stands for:
  /// `step_ms`, the channel's time since the driver channel's previous frame, so that the window
  /// lasts its seconds at any frame rate. -1 when the frame does not count: learning is off, the
  /// vehicle is slow, or the driver looks far away.
  int AutoCalibrationDegree(float speed_kmh, const HeadAngles& angles, int64_t step_ms);

 private:
  mutable std::mutex m_Mutex;  ///< Guards all but the request.
  HeadAngles m_Bias;  ///< Also the running mean, so learning goes on from what the host set.
  bool m_bAutoCalibStarted = false;
  bool m_bAutoCalibration = true;
  float m_fAutoCalibMinSpeed = 30.0f;  ///< km/h
  float m_fAutoCalibWindow = 60.0f;    ///< s
  std::atomic<bool> m_bCalibRequest{false};
};

}  // namespace qm::detect
