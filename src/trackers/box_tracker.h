// Gives the detection boxes of a channel ids that last from frame to frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "src/trackers/hungarian.h"
#include "src/trackers/tracking_box.h"

namespace qm::trackers {

class KalmanTracker;

/// Hands out the ids 0 to 90 in a ring, to any number of threads.
class TrackIdCounter {
 public:
  static constexpr int32_t kIds = 91;

  int32_t Next();

 private:
  std::atomic<int32_t> next_{0};
};

/// Each frame the tracks are predicted and matched to the boxes, first by overlap and then, what is
/// left of both, by distance. Boxes still unmatched start tracks; tracks unmatched for too long
/// end. One per channel, used on that channel's worker thread only.
class BoxTracker {
 public:
  BoxTracker(const BoxTracker&) = delete;
  BoxTracker& operator=(const BoxTracker&) = delete;

  /// The confirmed tracks of the latest frame, with their filtered boxes. Empty after a frame that
  /// found no track alive, even if its boxes have started some.
  std::vector<TrackingBox> tracked_boxes;

 protected:
  struct Settings {
    int32_t output_window;      ///< a track is given out while it has missed fewer frames than this
    int32_t min_hits;           ///< boxes in a row that confirm a track
    double distance_threshold;  ///< from which the second matching refuses a pair
    TrackIdCounter* kf_count;   ///< shared by all channels with these settings
  };
  using Distance = double (*)(cv::Rect2f predicted, cv::Rect2f detected);

  explicit BoxTracker(const Settings& settings);
  ~BoxTracker();

  void Step(std::vector<TrackingBox>& boxes, Distance distance);
  void Clear();

 private:
  void PredictTracks();
  void MatchByOverlap();
  void MatchByDistance(Distance distance);
  void StartTracks();
  void WriteOutput();
  void RemoveLostTracks();

  const Settings settings_;
  int32_t frame_count = 0;              ///< frames that found a track alive
  std::vector<KalmanTracker> trackers;  ///< oldest first

  // The work of one frame; members only so that their storage is reused.
  std::vector<TrackingBox*> open_boxes_;  ///< those without a track yet, in input order
  std::vector<KalmanTracker*> open_tracks_;
  CostMatrix costs_;
  std::vector<int> assignment_;
  HungarianAlgorithm solver_;
};

// In both trackers, `tracking` takes one frame's boxes and writes each one's track id into it.
// Boxes without a positive, finite size are passed over.

namespace trk {

/// For the blind-spot cameras.
class MultiObjTrack : public BoxTracker {
 public:
  MultiObjTrack();

  /// A nonzero `fisheye` measures distances along the curved paths of a fisheye image.
  void tracking(std::vector<TrackingBox>& boxes, int fisheye);
  /// Forgets all tracks.
  void InitMOT() { Clear(); }
};

}  // namespace trk

namespace trk_flow {

/// For passenger counting: confirms a track sooner, follows it further and bridges a missed frame.
class MultiObjTrack : public BoxTracker {
 public:
  MultiObjTrack();

  void tracking(std::vector<TrackingBox>& boxes);
};

}  // namespace trk_flow
}  // namespace qm::trackers
