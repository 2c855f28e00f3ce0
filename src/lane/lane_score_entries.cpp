// The lane score of "adas/lane_geometry.h" that the detector itself does not use, for a host.

#include "adas/lane_geometry.h"
#include "src/common/between_frames.h"
#include "src/lane/detector_state.h"
#include "src/lane/lines/line_score.h"

void QmAnalysisLaneScorefFromOptiLane() {
  qm::BetweenFrames(__func__, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    qm::lane::DetectorState& detector = qm::lane::Detector();
    qm::lane::QmAnalysisLaneScorefFromOptiLane(qm::lane::CurrentFrame(detector),
                                               detector.g_SecondRoadInfo);
  });
}
