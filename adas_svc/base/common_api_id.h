#pragma once

#include "adas/common_api.h"

// The ids of the common API are defined in adas/common_api.h, which hosts compile against, with
// the direction and the record of each.

namespace zq::rpc {

using ::E_ASI_APP_ID;
using ::E_ASI_COMMON_API_ID;

}  // namespace zq::rpc
