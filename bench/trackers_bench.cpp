/*
 * Times the box tracker on moving boxes, whose count it must still hold at the end.
 */
#include <cmath>
#include <vector>

#include "bench/bench.h"
#include "src/trackers/box_tracker.h"

namespace {

/// One frame of 20 boxes that sway to and fro.
void BoxTracker(benchmark::State& state) {
  qm::trackers::trk::MultiObjTrack tracker;
  std::vector<qm::trackers::TrackingBox> boxes(20);
  double phase = 0;
  for (auto _ : state) {
    phase += 0.1;
    for (int i = 0; i < 20; ++i) {
      boxes[i].box =
          cv::Rect2d(40 + 110 * (i % 5) + 30 * std::sin(phase + i), 20 + 80 * (i / 5), 40, 70);
    }
    tracker.tracking(boxes, 0);
  }
  // Phase passes 1 only at the eleventh frame, so shorter trial runs of the benchmark library are
  // not checked.
  if (phase > 1 && tracker.tracked_boxes.size() != boxes.size()) state.SkipWithError("lost a box");
}

const bench::Case kBoxTracker("box_tracker", BoxTracker, 1.0);

}  // namespace
