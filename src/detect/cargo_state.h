#pragma once

#include "src/common/detect_data.h"
#include "src/detect/network/tensor.h"

/// The cargo channel has five fixed slots, each with the probability of one state of the box.
namespace qm::detect {

/// Marks all five states as not measured, with a score of -1.
void CleanCargoDetectObject(DetectData& data);

/// Takes the cargo network's class values, one per channel of `layer`.
void GetCargoResult(const Tensor& layer, DetectData& data);

}  // namespace qm::detect
