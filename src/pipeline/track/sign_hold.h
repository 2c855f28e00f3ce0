#pragma once

#include <cstdint>

#include "src/common/detect_data.h"

namespace qm::pipeline {

/// Keeps a speed-limit sign in the forward object list for `kHoldMs` of the channel's time after
/// it was last recognised, so that a display can show it, however many frames are analysed
/// meanwhile. Forward worker only.
class SpeedSignHold {
 public:
  /// 25 analysed frames at the tuned step.
  static constexpr int64_t kHoldMs = 3000;

  void QmTsrShowDelay(out_info* frame);

 private:
  int64_t m_nTsrTimeMs = 0;
  int16_t m_nTsrValue = 0;  // 0 before the first sign.
};

}  // namespace qm::pipeline
