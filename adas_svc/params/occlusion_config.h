// The camera-occlusion detector's settings file. The host-API thread reads it into `g_SigmaGT` and
// its neighbours; other threads read those under `gAllParamLock`.

#pragma once

#include "adas/service_state.h"

namespace zq::rpc {

/// The two sensitivities that `zq_svc_param_mgr::ConfigOccParam` takes.
inline constexpr int kOccNormal = 250;
inline constexpr int kOccHigh = 251;

/// The value that `g_SigmaGT` has when the file holds this sensitivity.
int OccSigmaOf(int sensitivity);

}  // namespace zq::rpc
