#include "src/common/event_params.h"

#include "src/common/guarded.h"

namespace qm {
namespace {

Guarded<_QmEventWarnParamConfig> g_tEventWarnParamConfig;

}  // namespace

_QmEventWarnParamConfig QmGetEventWarnParam() { return g_tEventWarnParamConfig.Get(); }

void UpdateEventWarnParam(const std::function<void(_QmEventWarnParamConfig&)>& change) {
  g_tEventWarnParamConfig.Update(change);
}

}  // namespace qm
