#pragma once

#include <cstdint>
#include <opencv2/video/tracking.hpp>
#include <vector>

namespace qm::trackers {

/// One followed box: a Kalman filter on its centre, area and aspect ratio, of which the first three
/// change at a constant rate per frame. Boxes are in pixels and must have a positive size.
class KalmanTracker {
 public:
  KalmanTracker(cv::Rect2f box, int32_t box_class, int32_t id);

  /// Moves on by one frame and returns the box expected in it; NaN once the area has turned
  /// negative.
  cv::Rect2f predict();
  /// Corrects the current frame's estimate by a detection.
  void update(cv::Rect2f box, int32_t box_class);
  cv::Rect2f get_state() const;

  /// The box of a centre, an area and a ratio of width to height. A box that reaches over the left
  /// or top edge is moved inside for as long as its centre is.
  static cv::Rect2f get_rect_xysr(float cx, float cy, float area, float aspect);

  int32_t frames_since_update = 0;
  int32_t hit_count = 0;   ///< updates
  int32_t hit_streak = 0;  ///< updates in a row
  int32_t age = 0;         ///< predictions
  int32_t track_id;
  int32_t class_id;                 ///< of the latest box
  std::vector<cv::Rect2f> history;  ///< predictions since the last update

 private:
  /// Copies of a cv::KalmanFilter share their matrices; copies of this one do not.
  struct Filter : cv::KalmanFilter {
    Filter();
    Filter(const Filter& other);
    Filter& operator=(const Filter& other) { return *this = Filter(other); }
    Filter(Filter&&) noexcept = default;
    Filter& operator=(Filter&&) noexcept = default;
  };

  void init_kf(cv::Rect2f box);

  Filter filter;
};

}  // namespace qm::trackers
