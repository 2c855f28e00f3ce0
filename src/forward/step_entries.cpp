// The forward tracking's steps of "adas/forward_steps.h", which its frame procedure leaves out,
// for a host.

#include "adas/forward_steps.h"
#include "src/common/between_frames.h"
#include "src/common/forward_state.h"
#include "src/forward/forward_tracking.h"
#include "src/forward/matching/curb_filter.h"
#include "src/forward/points/flow_buffers.h"

namespace fwd = qm::forward;
using qm::BetweenFrames;

void QmProcessObjectBox() {
  BetweenFrames(__func__, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    fwd::QmProcessObjectBox(*qm::qmGetParas());
  });
}

void QmGetMaskImage() {
  BetweenFrames(__func__, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    if (const fwd::__AD_DATA_BUS* bus = fwd::QmGetBusDataPtr()) fwd::QmGetMaskImage(*bus);
  });
}

void QmUnInitalTracker() { BetweenFrames(__func__, fwd::QmUnInitalTracker); }
