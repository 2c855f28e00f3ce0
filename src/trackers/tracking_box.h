#pragma once

#include <cstdint>
#include <opencv2/core/types.hpp>

namespace qm::trackers {

/// What goes into and comes out of the box trackers. A caller fills `class_id`, `score` and `box`.
struct TrackingBox {
  int32_t frame = 0;       ///< the tracker's frame count when it wrote the record
  int32_t id = 0;          ///< track id, 0 to 90
  int32_t hit_streak = 0;  ///< frames in a row in which the track got a box
  int32_t pair_state = 0;  ///< a PairState; only get_pair_state sets it
  int32_t class_id = 0;
  float score = 0.0f;
  cv::Rect2f box;  ///< image pixels
};

}  // namespace qm::trackers
