#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "src/trackers/tracking_box.h"

namespace qm::pipeline {

/// Counts people through a door from their head tracks, in working pixels. The street is above the
/// counting line and the vehicle below it; a track counts by where it began and where it ended, so
/// somebody who turns back counts nothing. Used by one channel worker. The totals only grow.
class PAXCount {
 public:
  enum Position { kBesideDoor = -1, kOutside = 1, kInside = 2 };

  /// Heads count while their centre is strictly between the two x. One whose top reaches `y_deep`
  /// has boarded at once: it may stay in view for the whole ride.
  void set_region(float x_min, float y_line, float x_max, float y_deep);

  /// Takes the tracks of one frame.
  void update(const std::vector<trackers::TrackingBox>& tracks);

  [[nodiscard]] Position get_bbx_current_pos(float centre_x, float top) const;
  [[nodiscard]] bool key_in_map(int32_t id) const { return mymap.count(id) != 0; }
  [[nodiscard]] int32_t get_pass_on_num() const { return pass_on_num; }
  [[nodiscard]] int32_t get_pass_off_num() const { return pass_off_num; }
  [[nodiscard]] int32_t passenger_on_the_bus() const { return pass_on_num - pass_off_num; }

 private:
  struct Path {
    cv::Point2f first;
    cv::Point2f last;
    bool counted = false;
  };

  void Follow(int32_t id, cv::Point2f head);
  void update_mymap(const std::vector<trackers::TrackingBox>& tracks);
  void cnt_passenger(const Path& path);

  int32_t pass_on_num = 0;
  int32_t pass_off_num = 0;
  float x_min_ = 144;
  float x_max_ = 496;
  float y_line_ = 72;
  float y_deep_ = 200;
  std::map<int32_t, Path> mymap;  // By track id.
};

}  // namespace qm::pipeline
