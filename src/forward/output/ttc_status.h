#pragma once

#include "src/forward/core/frame.h"

namespace qm::forward {

/// How far the main target's time to collision can be acted on.
enum TtcStatus : int32_t {
  kTtcUnusable = 0,  ///< It will pass by, or its measurement is not believable.
  kTtcUsable = 1,
  kTtcCertain = 3,  ///< Steadily dead ahead on a straight course.
};

/// `kTtcUnusable` for every group but the main target.
TtcStatus judge_group_ttc_status(const Frame& frame, const _AD_GROUP& group);

}  // namespace qm::forward
