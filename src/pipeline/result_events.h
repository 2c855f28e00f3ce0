#pragma once

#include "adas/layer_types.h"
#include "src/common/detect_data.h"

namespace qm::pipeline {

/// Translates the event stage's decision into the result record's event word and the fields that
/// explain it. One per channel, used by its worker.
class EventTranslator {
 public:
  void FillEvents(_DATA_CHANNEL_TYPE_ type, const out_info& frame, _ObjectTrackEventResult* result);

 private:
  void FillForward(const out_info& frame, _ObjectTrackEventResult* result);

  int32_t g_nfVelMainId = -1;  // The last main target seen to move relative to the vehicle.
};

}  // namespace qm::pipeline
