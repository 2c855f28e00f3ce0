#include "src/trackers/box_tracker.h"

#include <algorithm>
#include <cmath>

#include "src/trackers/box_metrics.h"
#include "src/trackers/kalman_tracker.h"

namespace qm::trackers {
namespace {

constexpr int32_t max_age = 20;  // missed frames that a track survives
constexpr double iou_threshold = 0.1;

TrackIdCounter blind_spot_ids;
TrackIdCounter passenger_ids;

/// The filter and both distances divide by a box's sides.
bool IsTrackable(const cv::Rect2f& box) {
  return box.width > 0 && box.height > 0 && std::isfinite(box.x + box.y + box.width * box.height);
}

template <typename T, typename Predicate>
void EraseIf(std::vector<T>& list, Predicate predicate) {
  list.erase(std::remove_if(list.begin(), list.end(), predicate), list.end());
}

/// Gives the box to the track and marks its entry in the open list as taken.
void Match(KalmanTracker& track, TrackingBox*& box) {
  box->id = track.track_id;
  track.update(box->box, box->class_id);
  box = nullptr;
}

bool IsTaken(const TrackingBox* box) { return box == nullptr; }

}  // namespace

int32_t TrackIdCounter::Next() {
  int32_t id = next_.load();
  while (!next_.compare_exchange_weak(id, (id + 1) % kIds)) {
  }
  return id;
}

BoxTracker::BoxTracker(const Settings& settings) : settings_(settings) {}

BoxTracker::~BoxTracker() = default;

void BoxTracker::Step(std::vector<TrackingBox>& boxes, Distance distance) {
  tracked_boxes.clear();
  open_boxes_.clear();
  for (TrackingBox& box : boxes) {
    if (IsTrackable(box.box)) open_boxes_.push_back(&box);
  }
  if (trackers.empty()) return StartTracks();

  PredictTracks();
  if (trackers.empty()) return;
  MatchByOverlap();
  MatchByDistance(distance);
  StartTracks();
  WriteOutput();
  RemoveLostTracks();
  ++frame_count;
}

void BoxTracker::Clear() {
  trackers.clear();
  tracked_boxes.clear();
  frame_count = 0;
}

/// Also ends the tracks that have left by the left or top edge, or have shrunk to nothing.
void BoxTracker::PredictTracks() {
  for (KalmanTracker& track : trackers) track.predict();
  EraseIf(trackers, [](const KalmanTracker& track) {
    const cv::Rect2f& box = track.history.back();
    return !(box.x >= 0 && box.y >= 0);
  });
}

void BoxTracker::MatchByOverlap() {
  costs_.Fill(trackers.size(), open_boxes_.size(), [&](int track, int box) {
    return 1.0 - GetIOU(trackers[track].history.back(), open_boxes_[box]->box);
  });
  solver_.Solve(costs_, assignment_);
  open_tracks_.clear();
  for (int track = 0; track < costs_.rows(); ++track) {
    const int box = assignment_[track];
    if (box != HungarianAlgorithm::kUnpaired && 1.0 - costs_(track, box) >= iou_threshold) {
      Match(trackers[track], open_boxes_[box]);
    } else {
      open_tracks_.push_back(&trackers[track]);
    }
  }
  EraseIf(open_boxes_, IsTaken);
}

void BoxTracker::MatchByDistance(Distance distance) {
  costs_.Fill(open_boxes_.size(), open_tracks_.size(), [&](int box, int track) {
    return distance(open_tracks_[track]->history.back(), open_boxes_[box]->box);
  });
  solver_.Solve(costs_, assignment_);
  for (int box = 0; box < costs_.rows(); ++box) {
    const int track = assignment_[box];
    if (track != HungarianAlgorithm::kUnpaired &&
        costs_(box, track) < settings_.distance_threshold) {
      Match(*open_tracks_[track], open_boxes_[box]);
    }
  }
  EraseIf(open_boxes_, IsTaken);
}

void BoxTracker::StartTracks() {
  for (TrackingBox* box : open_boxes_) {
    box->id = settings_.kf_count->Next();
    box->hit_streak = 0;
    box->frame = frame_count;
    trackers.emplace_back(box->box, box->class_id, box->id);
  }
}

void BoxTracker::WriteOutput() {
  // In the tracker's first frames no track has had the time to be confirmed.
  const bool starting_up = frame_count <= settings_.min_hits;
  for (const KalmanTracker& track : trackers) {
    if (track.frames_since_update >= settings_.output_window) continue;
    if (track.hit_streak < settings_.min_hits && !starting_up) continue;
    TrackingBox& record = tracked_boxes.emplace_back();
    record.frame = frame_count;
    record.id = track.track_id;
    record.hit_streak = track.hit_streak;
    record.class_id = std::max(track.class_id, 0);
    record.box = track.get_state();
  }
}

void BoxTracker::RemoveLostTracks() {
  EraseIf(trackers, [](const KalmanTracker& track) { return track.frames_since_update > max_age; });
}

trk::MultiObjTrack::MultiObjTrack()
    : BoxTracker(
          {/*output_window=*/1, /*min_hits=*/3, /*distance_threshold=*/2.0, &blind_spot_ids}) {}

void trk::MultiObjTrack::tracking(std::vector<TrackingBox>& boxes, int fisheye) {
  Step(boxes, fisheye != 0 ? GetDistFishEyePath : GetDistance);
}

trk_flow::MultiObjTrack::MultiObjTrack()
    : BoxTracker(
          {/*output_window=*/3, /*min_hits=*/1, /*distance_threshold=*/4.0, &passenger_ids}) {}

void trk_flow::MultiObjTrack::tracking(std::vector<TrackingBox>& boxes) {
  Step(boxes, GetDistance);
}

}  // namespace qm::trackers
