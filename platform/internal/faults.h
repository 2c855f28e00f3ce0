#pragma once

#include "platform/testing.h"

namespace zq::platform {

/// Counts one such call; true when a test has asked for it to fail.
bool ShouldFail(testing::Call call);

}  // namespace zq::platform
