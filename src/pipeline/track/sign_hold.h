#pragma once

#include <cstdint>

#include "src/common/detect_data.h"

namespace qm::pipeline {

/// Keeps a speed-limit sign in the forward object list for a second after it was last recognised,
/// so that a display can show it. Forward worker only.
class SpeedSignHold {
 public:
  void QmTsrShowDelay(out_info* frame);

 private:
  uint32_t m_nTsrFrameIndex = 0;
  int16_t m_nTsrValue = 0;  // 0 before the first sign.
};

}  // namespace qm::pipeline
