// The lane-line record that follows each result of the forward channel.
#pragma once

#include "src/common/detect_data.h"
#include "src/pipeline/result_output.h"

namespace qm::pipeline {

/// Any thread.
void SetLaneLineCallback(Callback<QmAlgLaneLineFunc> callback);

/// Forward worker only. A frame that was skipped repeats the last record. -1 without a callback.
int AlgOutPutLaneLine(const out_info& frame);

}  // namespace qm::pipeline
