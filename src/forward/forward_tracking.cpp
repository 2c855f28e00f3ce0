/*
 * Owns the storage of the tracking core and takes each frame through a fixed chain of stages.
 * adInit allocates the storage and ties the caller's bus to it; then adMainProc tracks a frame and
 * qmSetGroupInfo reports it, and both do nothing on a bus that is not attached. The stages
 * communicate through the data behind the bus, so changing their order changes what they read.
 */
#include "src/forward/forward_tracking.h"

#include <memory>
#include <new>

#include "src/common/forward_state.h"
#include "src/common/print.h"
#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"
#include "src/forward/ego/ego_state.h"
#include "src/forward/matching/curb_filter.h"
#include "src/forward/matching/data_fusion.h"
#include "src/forward/matching/gap_carry.h"
#include "src/forward/matching/lifetime.h"
#include "src/forward/output/object_records.h"
#include "src/forward/output/output_condition.h"
#include "src/forward/points/flow_buffers.h"
#include "src/forward/points/group_motion.h"
#include "src/forward/points/track_pool.h"
#include "src/forward/road/crosswalk.h"
#include "src/forward/selection/attributes.h"
#include "src/forward/selection/main_target.h"
#include "src/forward/selection/reference_groups.h"
#include "src/forward/warn/warn_decisions.h"
#include "src/lane/lane_detector.h"

namespace qm::forward {

__AD_DATA_BUS gQmDataBus;

namespace {

// The parameter block is a plain member and outlives adUnInit, so the crosswalk numbering carries
// on even across a stop and a new start. Only the data block is allocated for each run.
struct Core {
  __INNER_PARA g_stInnerPara;
  std::unique_ptr<__INNER_DATA> g_stInnerData;
  __AD_DATA_BUS* g_BusPtr = nullptr;
} core ADAS_GUARDED_BY(g_forward_state_mutex);

// Both pointers of a bus are set and cleared together, so testing one is enough.
bool IsRunning(const __AD_DATA_BUS* bus) { return bus != nullptr && bus->pInnerData != nullptr; }

/// Empties every pool. Crosswalks keep their numbering, so that a new one is never taken for the
/// one before.
void InitInnerPara(__INNER_PARA& para) {
  const int32_t last_mark_id = para.g_nMarkGroupId;
  para = {};
  para.g_nMarkGroupId = last_mark_id;
  init_self_status();
}

bool DistributeStorage() ADAS_REQUIRES(g_forward_state_mutex) {
  try {
    core.g_stInnerData = std::make_unique<__INNER_DATA>();
    QmInitalTracker();
    return true;
  } catch (const std::bad_alloc&) {
    // The data block may already exist when the tracker runs out of memory; adInit then releases
    // it through adUnInit.
    return false;
  }
}

const uint8_t* Plane(_DaxSegDataPointer::Slot slot) ADAS_REQUIRES(g_forward_state_mutex) {
  const _DaxSegDataPointer* planes = lane::qmGetSegDataPointer();
  return planes != nullptr ? planes->pPlane[slot] : nullptr;
}

/// Opens the frame. No corners are sought, since no flow engine is attached.
void QmGetCornerPointFromGrayImage(__AD_DATA_BUS* bus) ADAS_REQUIRES(g_forward_state_mutex) {
  core.g_BusPtr = bus;
}

/// Each stage reads what the one before has written.
void adTrackObj(const Frame& frame, const __AD_DATA_BUS& bus, const _QM_PARAS& input) {
  refresh_self_staus(bus);
  trackGroup(frame, bus);
  dataFusion(frame, bus, input);
  QmDeleteTrackByGroupInfo(frame, bus);
  findAttribute(frame, bus);
  filterGroup(frame, bus);
  findRefGroup(frame, bus);
  findROIGroup(frame, bus);
  GenGroupOrder(frame, bus);
  QmDeleteGroupInTrack(bus);
}

}  // namespace

Mutex& ForwardStateMutex() { return g_forward_state_mutex; }

int adInit(__AD_DATA_BUS* bus) {
  if (bus == nullptr) return -1;
  // A repeated start thus becomes a restart: the old storage is freed before the new is allocated.
  adUnInit(bus);
  QM_PRINT("adInit nAllocMemSize=%d\n", static_cast<int>(sizeof(__INNER_DATA)));
  if (!DistributeStorage()) {
    QM_PRINT("pSettings->pMem == NULL\n");
    adUnInit(bus);
    return -1;
  }
  QM_PRINT("pSettings->pMem != NULL\n");
  *bus = {&core.g_stInnerPara, core.g_stInnerData.get()};
  InitInnerPara(core.g_stInnerPara);
  return 0;
}

void adUnInit(__AD_DATA_BUS* bus) {
  // Without a bus the storage is still released. Pass the bus given to adInit, since its empty
  // pointers are what stops later calls.
  if (bus != nullptr) *bus = {};
  core.g_BusPtr = nullptr;
  core.g_stInnerData.reset();
  QmUnInitalTracker();
}

void qmReInit(__AD_DATA_BUS* bus) {
  if (!IsRunning(bus)) return;
  InitInnerPara(*bus->pInnerPara);
  // Otherwise what is remembered of target 3 would be applied to an unrelated object that is given
  // number 3 after the restart.
  QmForgetTargets();  // The ids start again from 1.
}

__AD_DATA_BUS* QmGetBusDataPtr() { return core.g_BusPtr; }

void adMainProc(__AD_DATA_BUS* bus) {
  if (!IsRunning(bus)) return;
  const Frame frame = CurrentFrame();
  _QM_PARAS& input = *qmGetParas();
  // This comes first because the gap handling and the fusion work from the same input block.
  QmFilterObjectByCurbSeg(Plane(_DaxSegDataPointer::kCurb), input);
  // The own vehicle's state, the learned camera and the signs seen stay across a gap.
  if (frame.step_s >= kLongestBridgedStepS) {
    CarryTracksAcrossGap(frame, *bus, input);
  } else {
    ConfirmCarriedTracks(*bus);
  }
  QmGetCornerPointFromGrayImage(bus);
  adTrackObj(frame, *bus, input);
  qmTrackGroudMark(frame, *bus, Plane(_DaxSegDataPointer::kZebra));
}

int qmSetGroupInfo(__AD_DATA_BUS* bus, _AD_OBJECT_DETECT* objects) {
  if (!IsRunning(bus) || objects == nullptr) return 0;
  const Frame frame = CurrentFrame();
  // With 120 as the last index taken in, frame 119 yields nothing, while 120 itself is reported.
  if (frame.index < frame.ego.nLastFrameIndex) return 0;
  return qm_set_groupinfo_compensation(frame, *bus, objects, frame.ego.fTimeComp);
}

}  // namespace qm::forward
