#pragma once

#include "src/common/detect_data.h"
#include "src/pipeline/track/lane_position.h"
#include "src/pipeline/track/sign_hold.h"

namespace qm::pipeline {

/// The forward camera's track stage: lanes, tracked objects, the sign hold and the lane position.
/// It drives the process-wide lane detector and tracking core, so only one may run.
class ForwardTrackStage {
 public:
  /// Loads the settings file and starts. Without that file the stage idles until a calibration,
  /// and the result is still 0; -1 when the settings are unusable.
  int Start();
  void Stop();
  [[nodiscard]] bool running() const { return m_bInitOk; }

  /// Makes the next frame forget all that was tracked with the old camera geometry.
  void RequestReset() { m_bReInit = true; }

  void Track(_DaxSegDataPointer* planes, out_info* frame);

 private:
  bool m_bInitOk = false;
  bool m_bReInit = false;
  SpeedSignHold sign_hold_;
  LanePositionEstimator lane_position_;
};

}  // namespace qm::pipeline
