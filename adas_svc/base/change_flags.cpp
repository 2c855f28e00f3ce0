#include "adas_svc/base/change_flags.h"

namespace zq::rpc {

std::recursive_mutex gAllParamLock;

std::atomic<bool> gAdasParamChanged{false};
std::atomic<bool> gDmsParamChanged{false};
std::atomic<bool> gAdasCamChanged{false};

std::atomic<bool> g_Speed66{false};

}  // namespace zq::rpc
