#pragma once

#include "src/pipeline/events/decision.h"
#include "src/pipeline/events/muck_params.h"

namespace qm::pipeline {

/// Warns of tracked objects that stand in one of three areas beside the vehicle. Nothing is carried
/// from frame to frame. It has no lock of its own.
class BlindSpotDecision {
 public:
  /// Takes the areas and the parameters from their INI files; without areas nothing is warned of.
  /// Areas in which no object can stand on a channel of `type` (`HoldsAnObject`) are not taken
  /// either. -1 for a null path.
  int QmSetBsdWarnRegionConfPathName(const char* region_path, const char* muck_path,
                                     _DATA_CHANNEL_TYPE_ type);

  /// -1, changing nothing, unless all 18 corners are given.
  int QmSetBsdWarnAreaPoints(const ImgCalibPt& corners);
  void QmSetBsdWarnAreaPointsClear() { m_tAlarmCtlArea = {}; }

  void QmSetBsdWarnMuckIni(const _MuckParaIni& params) { m_tMuckIni = params; }

  /// The level is 3, 4 or 5 by the innermost area that holds an object. The event's target is the
  /// object nearest to the vehicle, which may stand in an outer area.
  void QmBsdWarnEventDetect(_DATA_CHANNEL_TYPE_ type, const _QmEventWarnParamConfig& params,
                            out_info* frame);

 private:
  AlarmCtlArea m_tAlarmCtlArea{};
  _MuckParaIni m_tMuckIni;
};

}  // namespace qm::pipeline
