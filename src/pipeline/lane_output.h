// The lane-line record that follows each result of the forward channel.
#pragma once

#include "src/common/detect_data.h"
#include "src/pipeline/result_output.h"

namespace qm::pipeline {

/// Any thread.
void SetLaneLineCallback(Callback<QmAlgLaneLineFunc> callback);

/// Forward worker only. A frame that was skipped repeats the last record, which is empty until
/// the channel's first processed frame. -1 without a callback.
int AlgOutPutLaneLine(const out_info& frame);

/// Before the forward worker starts: the lines of an earlier run are not repeated.
void ForgetLaneLines();

}  // namespace qm::pipeline
