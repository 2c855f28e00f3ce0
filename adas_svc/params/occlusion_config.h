#pragma once

#include <cstdint>

#include "adas/export.h"

// The camera-occlusion detector's settings as last read from its file by
// `zq_svc_param_mgr::ReadOccIni`. The host-API thread writes them; others read under
// `gAllParamLock`.
extern "C" {
ADAS_API extern int32_t g_SigmaGT;  ///< -1 when the file is missing or incomplete
ADAS_API extern int32_t g_SustainC;
ADAS_API extern float g_MaxR;
ADAS_API extern float g_ZoomR;
}

namespace zq::rpc {

/// The two sensitivities that `zq_svc_param_mgr::ConfigOccParam` takes.
inline constexpr int kOccNormal = 250;
inline constexpr int kOccHigh = 251;

/// The value that `g_SigmaGT` has when the file holds this sensitivity.
int OccSigmaOf(int sensitivity);

}  // namespace zq::rpc
