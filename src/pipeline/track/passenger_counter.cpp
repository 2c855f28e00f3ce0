/*
 * Follows each head from where it first appears in the door's column to where it was last seen
 * there, and turns the finished path into one boarding, one exit or nothing. Each frame first
 * extends the paths and then settles those whose track id is gone, so a path is normally judged
 * only when its track ends. A head that gets deep into the vehicle is judged early.
 */
#include "src/pipeline/track/passenger_counter.h"

#include <algorithm>

namespace qm::pipeline {

using trackers::TrackingBox;

void PAXCount::set_region(float x_min, float y_line, float x_max, float y_deep) {
  x_min_ = x_min;
  y_line_ = y_line;
  x_max_ = x_max;
  y_deep_ = y_deep;
}

PAXCount::Position PAXCount::get_bbx_current_pos(float centre_x, float top) const {
  if (!(centre_x > x_min_ && centre_x < x_max_)) return kBesideDoor;
  return top < y_line_ ? kOutside : kInside;
}

void PAXCount::update(const std::vector<TrackingBox>& tracks) {
  for (const TrackingBox& track : tracks) {
    const cv::Point2f head(track.box.x + 0.5f * track.box.width, track.box.y);
    if (get_bbx_current_pos(head.x, head.y) != kBesideDoor) Follow(track.id, head);
  }
  update_mymap(tracks);
}

void PAXCount::Follow(int32_t id, cv::Point2f head) {
  const auto [entry, is_new] = mymap.try_emplace(id, Path{head, head});
  // The first sighting only sets the start; even a deep head is judged from its second sighting
  // on.
  if (is_new) return;

  Path& path = entry->second;
  const bool deep = head.y >= y_deep_;
  if (path.counted) {
    if (!deep) path = {head, head};  // Back at the door, perhaps to get off.
  } else if (deep) {
    // Marked even if the path began inside, so that the end of the track adds nothing more.
    path.counted = true;
    if (get_bbx_current_pos(path.first.x, path.first.y) == kOutside) ++pass_on_num;
  } else {
    path.last = head;
  }
}

// Counts and forgets the tracks that have ended.
void PAXCount::update_mymap(const std::vector<TrackingBox>& tracks) {
  for (auto entry = mymap.begin(); entry != mymap.end();) {
    const auto has_id = [id = entry->first](const TrackingBox& track) { return track.id == id; };
    if (std::any_of(tracks.begin(), tracks.end(), has_id)) {
      ++entry;
    } else {
      cnt_passenger(entry->second);
      entry = mymap.erase(entry);
    }
  }
}

void PAXCount::cnt_passenger(const Path& path) {
  if (path.counted) return;
  const Position from = get_bbx_current_pos(path.first.x, path.first.y);
  const Position to = get_bbx_current_pos(path.last.x, path.last.y);
  // With the line at 72, a path from y 60 to y 90 is one boarding; one from 60 down to 90 and back
  // to 65 is nothing.
  if (from == kOutside && to == kInside) ++pass_on_num;
  if (from == kInside && to == kOutside) ++pass_off_num;
}

}  // namespace qm::pipeline
