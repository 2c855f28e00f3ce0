#pragma once

#include "src/common/detect_data.h"
#include "src/detect/inference.h"
#include "src/detect/work_frame.h"

namespace qm::detect {

/// Writes the nozzle network's layer to `SegData` as planes of 80 x 48; the first two mark the two
/// ends of the nozzle. False, with nothing written, for a layer of another shape.
bool GetPengtouResult(const Tensor& layer, DetectData& data);

/// Cuts the strip that the nozzle points at out of the camera's frame, and writes the boxes of the
/// nozzle (slot 0) and the strip (slot 1). -1, with nothing written, when the planes show no
/// nozzle.
int GetWaterImage(const _HD_VIDEO_FRAME* frame, _HD_VIDEO_FRAME* strip, DetectData* data);

/// Gives slot 1 the probability of the water network's second class.
void GetWaterResult(const Tensor& layer, DetectData& data);

/// Finds the water tank's nozzle and classifies the strip in front of it. While the nozzle is not
/// found, the last strip is classified again. Runs on its channel's worker thread.
class WaterTank {
 public:
  explicit WaterTank(Inference& inference) : m_Inference(inference) {}

  [[nodiscard]] bool Init();
  void UnInit();

  void Process(const _HD_VIDEO_FRAME& frame, DetectData& data);

 private:
  Inference& m_Inference;
  WorkFrame m_stPengtouVFrame;  ///< The nozzle network's input.
  WorkFrame m_stWaterVFrame;    ///< The strip.
};

}  // namespace qm::detect
