#pragma once

#include "src/common/detect_data.h"
#include "src/detect/inference.h"
#include "src/detect/work_frame.h"

namespace qm::detect {

/// Reads the speed limit off the signs that the forward network has found, with a second network.
/// Runs on the forward channel's worker thread.
class TrafficSignReader {
 public:
  explicit TrafficSignReader(Inference& inference) : m_Inference(inference) {}

  [[nodiscard]] bool Init() { return m_stTsrVFrame.Allocate({64, 64}); }
  void UnInit() { m_stTsrVFrame.Release(); }

  /// Lists the speed limits among `results` in the area's traffic-sign block, and gives their
  /// detections the sign's code as class. -1 for a null argument.
  int TsrRecognize(const _HD_VIDEO_FRAME* frame, PostDetectionSegmentResults* results,
                   DetectData* data);

 private:
  Tensor Classify(const _HD_VIDEO_FRAME& frame, const Detection& sign);

  Inference& m_Inference;
  WorkFrame m_stTsrVFrame;
};

}  // namespace qm::detect
