/*
 * Converts the forward channel's road result into a record kept in g_prePointInfo, then passes a
 * copy of it to the registered callback. The record has no lock, unlike the callback, so
 * ForgetLaneLines and AlgOutPutLaneLine must not run at the same time.
 */
#include "src/pipeline/lane_output.h"

#include <algorithm>

#include "src/pipeline/channel_table.h"

namespace qm::pipeline {
namespace {

Guarded<Callback<QmAlgLaneLineFunc>> g_lane_callback;
_DARW_POINT_INFO g_prePointInfo;

void Describe(const out_info& frame, _DARW_POINT_INFO* lanes) {
  const __QM_ROAD_INFO& road = frame.tRoadInfo;
  *lanes = {};
  for (int lane = 0; lane < kLaneSlots; ++lane) {
    lanes->nLaneId[lane] = road.line[lane].nLineId;
    lanes->nLaneFlag[lane] = road.line[lane].nLineType == kLineTypeCurb ? -1 : 0;
    // Capped before the points are copied, as this count also bounds the loop below.
    lanes->nPointCount[lane] = std::min<int>(road.nPointCount[lane], kMaxLanePoints);
    for (int i = 0; i < lanes->nPointCount[lane]; ++i) {
      lanes->nPointX[lane][i] = road.nPointX[lane][i] * kWorkingToCamera;
      lanes->nPointY[lane][i] = road.nPointY[lane][i] * kWorkingToCamera;
    }
  }
  lanes->nLanePosition = frame.nLanePosition;
  lanes->nLaneCount = frame.nLaneCount;
}

}  // namespace

void SetLaneLineCallback(Callback<QmAlgLaneLineFunc> callback) { g_lane_callback.Set(callback); }

void ForgetLaneLines() { g_prePointInfo = {}; }

int AlgOutPutLaneLine(const out_info& frame) {
  const auto callback = g_lane_callback.Get();
  // Leaves before the record is updated, so frames that come without a callback are not
  // remembered.
  if (callback.function == nullptr) return -1;
  if (frame.bValid == 1) Describe(frame, &g_prePointInfo);
  _DARW_POINT_INFO lanes = g_prePointInfo;  // The receiver may write to it.
  callback.function(&lanes, callback.user);
  return 0;
}

}  // namespace qm::pipeline
