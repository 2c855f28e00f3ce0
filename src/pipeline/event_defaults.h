// Writers of the warning parameters that also keep the forward warning module in step. Any thread.
#pragma once

#include <functional>

#include "src/common/event_params.h"

namespace qm::pipeline {

/// Applies `change` to the store.
void QmSetEventWarnParam(const std::function<void(_QmEventWarnParamConfig&)>& change);

/// Resets the parameters of one data channel's warnings.
void QmSetEventWarnInitParam(int channel);

}  // namespace qm::pipeline
