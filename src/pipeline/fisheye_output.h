#pragma once

#include <cstdint>
#include <optional>

#include "adas/layer_types.h"
#include "src/common/video_process.h"
#include "src/pipeline/result_output.h"
#include "src/surround/fisheye_correction.h"

namespace qm::pipeline {

/// With the gate on, as it is at load, pictures are corrected only for `hold_us` of a channel's
/// time after a warning on any fisheye channel (from the channel's next frame, for another one's).
/// Any thread.
void SetUndistortionGate(bool on, int64_t hold_us);

/// Hands a fisheye channel's result to the host with the picture that it should show: the
/// corrected one, with the boxes carried into it, or the camera's own. On the channel's worker.
class FisheyeOutput {
 public:
  [[nodiscard]] bool Allocate();
  /// The maps stay for the next start.
  void Release() { picture_.Release(); }

  /// `frame` is 1280 x 720; `time_us` is the channel's time of it (`FrameClock`).
  void QmFisheyeBsdImageUndistortRectify(_HD_VIDEO_FRAME* frame, uint64_t time_us, int channel,
                                         _ObjectTrackEventResult* result,
                                         const ResultOutput& output);

 private:
  /// Whether the frame at `time_us` falls in a hold.
  bool PassesGate(uint64_t time_us, const _ObjectTrackEventResult& result);

  surround::CorrectionMaps maps_;  // Built for the first picture that needs them.
  PoolFrame picture_;
  uint32_t warnings_seen_ = 0;  // of the gate's count
  std::optional<uint64_t> hold_from_us_;
};

}  // namespace qm::pipeline
